#include "settings/SettingsSecrets.h"

#include "settings/SettingsFields.h"
#include "toolkit/SecretStore.h"

#include <array>

namespace cfg {

namespace {

// A second secret is one more line here (its field in the settings table
// and the block as for any text setting).
constexpr std::array kSecretFields{
    SecretField{"IRC", "SaslPassword", "The SASL password"},
    SecretField{"Reporter", "DiscordWebhook", "The Discord webhook address"},
};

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
    if (m_available < 0) {
        m_available = m_store != nullptr && m_store->available() ? 1 : 0;
    }
    return m_available == 1;
}

std::vector<std::string> SecretKeeper::load(SettingsBlock& settings) {
    std::vector<std::string> problems;
    if (!usesKeyring()) {
        return problems;
    }
    for (const SecretField& secret : secretFields()) {
        const SettingsField* field = findSettingsField(secret.section, secret.key);
        if (field == nullptr || !field->text(settings).empty()) {
            // A value in the file wins, and moves to the keyring on the
            // next save.
            continue;
        }
        const std::string key = secretKey(secret);
        const tk::SecretRead read = m_store->read(key);
        if (!read.ok) {
            m_unread.insert(key);
            problems.push_back(refusal(secret, "read from", read.reason));
            continue;
        }
        if (read.found) {
            field->setText(settings, read.value);
        }
        m_stored[key] = std::string(field->text(settings));
    }
    return problems;
}

SecretKeeper::Saved SecretKeeper::save(const SettingsBlock& settings, tk::IniFile& document) {
    Saved saved;
    const bool keyring = usesKeyring();
    for (const SecretField& secret : secretFields()) {
        const SettingsField* field = findSettingsField(secret.section, secret.key);
        if (field == nullptr) {
            continue;
        }
        const std::string value(field->text(settings));
        if (!keyring) {
            saved.fileHoldsSecret = saved.fileHoldsSecret || !value.empty();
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
        if (change) {
            const tk::SecretOutcome outcome =
                value.empty() ? m_store->remove(key) : m_store->write(key, value);
            if (!outcome.ok) {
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
    return saved;
}

} // namespace cfg
