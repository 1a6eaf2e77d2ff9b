/*
 * Moves the secret settings between the settings document and the desktop's keyring, through one
 * SecretKeeper kept from load to every save. load runs after the settings are read and fills empty
 * secret fields from the keyring. save runs after they are written: it sends changed values to the
 * keyring, empties their keys in the document and rewrites the KeptInKeyring list. Two shared
 * records decide what a later save writes, removes or leaves alone: m_stored (what the keyring is
 * known to hold) and m_unread (keys that could not be read).
 */
#include "settings/SettingsSecrets.h"

#include "settings/SettingsFields.h"
#include "toolkit/SecretStore.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace cfg {

namespace {

// A second secret is one more line here (its field in the settings table
// and the block as for any text setting).
constexpr std::array kSecretFields{
    SecretField{"IRC", "SaslPassword", "The SASL password"},
    SecretField{"Reporter", "DiscordWebhook", "The Discord webhook address"},
    SecretField{"Archive", "DatabasePassword", "The league database password"},
};

// Builds a line such as "The SASL password could not be read from the desktop's keyring
// (reason)."; an empty reason drops the parenthesis, and the secret's value never appears.
std::string refusal(const SecretField& secret, std::string_view what, const std::string& reason) {
    std::string line =
        std::string(secret.name) + " could not be " + std::string(what) + " the desktop's keyring";
    if (!reason.empty()) {
        line += " (" + reason + ")";
    }
    return line + ".";
}

} // namespace

std::span<const SecretField> secretFields() {
    return kSecretFields;
}

std::string secretKey(const SecretField& field) {
    return std::string(field.section) + "/" + std::string(field.key);
}

bool SecretKeeper::usesKeyring() {
    // The answer is cached as -1 before asking, then 1 or 0; a null store counts as no keyring
    // without asking anything.
    if (m_available < 0) {
        m_available = m_store != nullptr && m_store->available() ? 1 : 0;
    }
    return m_available == 1;
}

bool SecretKeeper::mayBeKept(const SecretField& secret, const tk::IniFile& document) {
    // A KeptInKeyring key that is present, even an empty one, is the whole answer: only the
    // blank-separated keys it lists may be in the keyring.
    if (const auto kept = document.value(kKeptInKeyringSection, kKeptInKeyringKey)) {
        std::istringstream keys(*kept);
        std::string key;
        while (keys >> key) {
            if (key == secretKey(secret)) {
                return true;
            }
        }
        return false;
    }
    // A file of an older version wrote the key empty where the keyring kept
    // the secret; a file without the key never had one.
    return document.value(secret.section, secret.key).has_value();
}

std::vector<std::string> SecretKeeper::load(SettingsBlock& settings, const tk::IniFile& document) {
    std::vector<std::string> problems;
    for (const SecretField& secret : secretFields()) {
        const SettingsField* field = findSettingsField(secret.section, secret.key);
        if (field == nullptr || !field->text(settings).empty()) {
            // A value in the file wins, and moves to the keyring on the
            // next save.
            continue;
        }
        if (!mayBeKept(secret, document)) {
            continue;
        }
        const std::string key = secretKey(secret);
        // Without a keyring the read counts as failed, so the key still goes into m_unread and
        // noteKept keeps listing it. usesKeyring has set m_available by the time the check below
        // reads it.
        const tk::SecretRead read =
            usesKeyring() ? m_store->read(key) : tk::SecretRead{false, false, {}, {}};
        if (!read.ok) {
            m_unread.insert(key);
            // A file of an older version says nothing for sure: without a
            // keyring, there is nothing to miss.
            if (m_available == 1 ||
                document.value(kKeptInKeyringSection, kKeptInKeyringKey).has_value()) {
                problems.push_back(
                    refusal(secret, "read from",
                            m_available == 1 ? read.reason : std::string("no keyring answers")));
            }
            continue;
        }
        if (read.found) {
            field->setText(settings, read.value);
        }
        // Recorded even when nothing was found (as empty), so a later save with an empty field
        // sees no change and removes nothing.
        m_stored[key] = std::string(field->text(settings));
    }
    return problems;
}

std::optional<bool> SecretKeeper::secretsPlace(const SettingsBlock& settings) {
    // While the keyring was never asked and nothing needs it, the answer stays open rather than
    // risk an unlock prompt.
    if (m_available < 0 && !keyringNeeded(settings)) {
        return std::nullopt;
    }
    return usesKeyring();
}

bool SecretKeeper::keyringNeeded(const SettingsBlock& settings) const {
    // Once the keyring was asked or a read failed, only a keyring known to be absent makes it
    // unneeded; before that, a known stored secret or a set field is needed.
    if (m_available >= 0 || !m_unread.empty()) {
        return m_available != 0;
    }
    const bool storedAny =
        std::ranges::any_of(m_stored, [](const auto& stored) { return !stored.second.empty(); });
    const bool setAny = std::ranges::any_of(secretFields(), [&](const SecretField& secret) {
        const SettingsField* field = findSettingsField(secret.section, secret.key);
        return field != nullptr && !field->text(settings).empty();
    });
    return storedAny || setAny;
}

void SecretKeeper::noteKept(tk::IniFile& document) const {
    std::string keys;
    for (const SecretField& secret : secretFields()) {
        const std::string key = secretKey(secret);
        const auto stored = m_stored.find(key);
        // Lists secrets with a known non-empty keyring value or an unread one, so an unread secret
        // stays noted until replaced; with none listed the key is written empty.
        if ((stored != m_stored.end() && !stored->second.empty()) || m_unread.count(key) != 0) {
            keys += (keys.empty() ? "" : " ") + key;
        }
    }
    document.writeString(kKeptInKeyringSection, kKeptInKeyringKey, keys);
}

SecretKeeper::Saved SecretKeeper::save(const SettingsBlock& settings, tk::IniFile& document) {
    Saved saved;
    // keyringNeeded comes first, so usesKeyring, and any unlock prompt, is skipped when nothing
    // needs the keyring.
    const bool keyring = keyringNeeded(settings) && usesKeyring();
    for (const SecretField& secret : secretFields()) {
        const SettingsField* field = findSettingsField(secret.section, secret.key);
        if (field == nullptr) {
            continue;
        }
        const std::string value(field->text(settings));
        if (!keyring) {
            saved.fileHoldsSecret = saved.fileHoldsSecret || !value.empty();
            if (!value.empty()) {
                m_unread.erase(secretKey(secret)); // the file's value wins from now on
            }
            continue;
        }
        const std::string key = secretKey(secret);
        if (value.empty() && m_unread.count(key) != 0) {
            // Unknown, not cleared: what the keyring holds stays there.
            document.writeString(secret.section, secret.key, "");
            continue;
        }
        m_unread.erase(key);
        const auto known = m_stored.find(key);
        // Nothing is removed that the keyring was never known to hold.
        const bool change = known == m_stored.end() ? !value.empty() : known->second != value;
        // Stored "abc" with an emptied field: remove runs, m_stored becomes empty and noteKept
        // drops the key.
        if (change) {
            const tk::SecretOutcome outcome =
                value.empty() ? m_store->remove(key) : m_store->write(key, value);
            if (!outcome.ok) {
                // Forgetting the value leaves the key out of KeptInKeyring and makes the next save
                // try again.
                m_stored.erase(key);
                saved.problems.push_back(value.empty()
                                             ? refusal(secret, "removed from", outcome.reason)
                                             : refusal(secret, "stored in", outcome.reason));
                // The document keeps what writeSettings put there.
                saved.fileHoldsSecret = saved.fileHoldsSecret || !value.empty();
                continue;
            }
            m_stored[key] = value;
        }
        document.writeString(secret.section, secret.key, "");
    }
    noteKept(document);
    return saved;
}

} // namespace cfg
