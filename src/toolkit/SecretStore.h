#pragma once

#include <string>

namespace tk {

// How a change in the store went, and if it failed, the store's reason
// (never the secret itself).
struct SecretOutcome {
    bool ok = false;
    std::string reason;
};

// What a read found: whether the keyring could be read at all, and if so
// whether the key holds a value.
struct SecretRead {
    bool ok = false;
    bool found = false;
    std::string value;
    std::string reason; // when not ok
};

// Secrets kept apart from the settings file, in the desktop's keyring: a
// value per key, in a place of the program's own. Every call returns within
// a bounded time, also when the keyring does not answer.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Whether a keyring answers here. The first call asks it; the answer is
    // kept for the rest of the run.
    [[nodiscard]] virtual bool available() = 0;
    [[nodiscard]] virtual SecretRead read(const std::string& key) = 0;
    [[nodiscard]] virtual SecretOutcome write(const std::string& key, const std::string& value) = 0;
    // Removing a key that holds nothing succeeds.
    [[nodiscard]] virtual SecretOutcome remove(const std::string& key) = 0;
};

} // namespace tk
