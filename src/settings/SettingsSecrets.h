#pragma once

#include "settings/SettingsBlock.h"
#include "toolkit/IniFile.h"

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tk {
class SecretStore;
}

namespace cfg {

// A setting that is a secret: where the desktop's keyring runs, it is kept
// there and its key in the settings file stays empty.
struct SecretField {
    std::string_view section;
    std::string_view key;
    std::string_view name; // for messages: "The SASL password"
};

// Every secret setting (each a text field of the settings table).
[[nodiscard]] std::span<const SecretField> secretFields();

// The key a secret has in the keyring: "IRC/SaslPassword".
[[nodiscard]] std::string secretKey(const SecretField& field);

// Keeps the secret settings in the keyring where one runs, and in the
// settings file (then readable by its owner only) where none does or it
// refuses a value. Secret values never go into a message.
class SecretKeeper {
public:
    explicit SecretKeeper(tk::SecretStore* store) : m_store(store) {}

    // Whether the keyring is in use; it is asked once, on the first call.
    [[nodiscard]] bool usesKeyring();

    // After the settings are read from the file: a secret whose key in the
    // file is empty takes the keyring's value. Returns a line for each
    // secret the keyring could not give, with its reason; such a secret is
    // left alone in the keyring until the user enters a new one.
    [[nodiscard]] std::vector<std::string> load(SettingsBlock& settings);

    struct Saved {
        // The settings file still holds a secret: make it owner-only.
        bool fileHoldsSecret = false;
        // One line for each secret the keyring refused, with its reason.
        std::vector<std::string> problems;
    };
    // After the settings are written into the document: every secret goes
    // to the keyring (an empty one is removed from it) and its key in the
    // document is emptied; a secret the keyring refuses stays in the
    // document. A value already there is not written again.
    [[nodiscard]] Saved save(const SettingsBlock& settings, tk::IniFile& document);

private:
    tk::SecretStore* m_store;
    int m_available = -1; // unknown until asked
    // What the keyring holds as far as this run knows, by keyring key.
    std::map<std::string, std::string> m_stored;
    // Keys the keyring could not be read for at load.
    std::set<std::string> m_unread;
};

} // namespace cfg
