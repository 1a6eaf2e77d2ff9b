#pragma once

#include "toolkit/SecretStore.h"

#include <QString>

namespace gui {

// The desktop's keyring through QtKeychain (the Secret Service on Linux).
// Each call waits for its job in a nested event loop, for a bounded time: the
// probe of available() briefly (a keyring that does not answer counts as
// none), a read or write longer, as the keyring may ask the user to unlock
// it. Values and keys are UTF-8.
class QtSecretStore final : public tk::SecretStore {
public:
    // service: the keyring's folder for this program's keys.
    explicit QtSecretStore(QString service, int probeTimeoutMs = 5000, int timeoutMs = 60000)
        : m_service(std::move(service)), m_probeTimeoutMs(probeTimeoutMs), m_timeoutMs(timeoutMs) {}

    [[nodiscard]] bool available() override;
    [[nodiscard]] tk::SecretRead read(const std::string& key) override;
    [[nodiscard]] tk::SecretOutcome write(const std::string& key,
                                          const std::string& value) override;
    [[nodiscard]] tk::SecretOutcome remove(const std::string& key) override;

private:
    QString m_service;
    int m_probeTimeoutMs;
    int m_timeoutMs;
    int m_available = -1; // unknown until asked
};

} // namespace gui
