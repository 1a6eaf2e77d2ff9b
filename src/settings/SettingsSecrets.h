#pragma once

#include "settings/SettingsBlock.h"
#include "toolkit/IniFile.h"

#include <map>
#include <optional>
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

// Where the settings file notes the secrets the keyring keeps: their keyring
// keys (secretKey), separated by blanks; empty when it keeps none.
inline constexpr std::string_view kKeptInKeyringSection = "Settings";
inline constexpr std::string_view kKeptInKeyringKey = "KeptInKeyring";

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
    // Where the secrets of these settings go at the next save: the keyring
    // (true) or the file (false). The keyring is asked only when a secret is
    // set or kept (asking may make a desktop ask the user to unlock one);
    // nullopt while none is.
    [[nodiscard]] std::optional<bool> secretsPlace(const SettingsBlock& settings);

    // After the settings are read from the file: a secret whose key in the
    // file is empty takes the keyring's value, when the file says the
    // keyring keeps it (see kKeptInKeyringKey; a file of a version before
    // that says nothing, and then every secret with an empty key is looked
    // for). No keyring is asked when none keeps a secret: asking may make the
    // desktop want it unlocked. Returns a line for each secret the keyring
    // could not give, with its reason; such a secret is left alone in the
    // keyring until the user enters a new one.
    [[nodiscard]] std::vector<std::string> load(SettingsBlock& settings,
                                                const tk::IniFile& document);

    struct Saved {
        // The settings file still holds a secret: make it owner-only.
        bool fileHoldsSecret = false;
        // One line for each secret the keyring refused, with its reason.
        std::vector<std::string> problems;
    };
    // After the settings are written into the document: every secret goes
    // to the keyring (an empty one is removed from it) and its key in the
    // document is emptied; a secret the keyring refuses stays in the
    // document. A value already there is not written again. The document
    // notes which secrets the keyring keeps. Without a secret to keep or to
    // remove, the keyring is not asked.
    [[nodiscard]] Saved save(const SettingsBlock& settings, tk::IniFile& document);

private:
    tk::SecretStore* m_store;
    int m_available = -1; // unknown until asked
    // What the keyring holds as far as this run knows, by keyring key.
    std::map<std::string, std::string> m_stored;
    // Keys the keyring may hold but could not be read for at load.
    std::set<std::string> m_unread;

    // Whether the secret may be in the keyring, as far as the file tells.
    [[nodiscard]] static bool mayBeKept(const SecretField& secret, const tk::IniFile& document);
    // Whether saving has anything for the keyring to do.
    [[nodiscard]] bool keyringNeeded(const SettingsBlock& settings) const;
    void noteKept(tk::IniFile& document) const;
};

} // namespace cfg
