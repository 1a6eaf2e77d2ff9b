#pragma once

#include "toolkit/SecretStore.h"

#include <map>
#include <string>

namespace fake {

// A keyring in memory: running or not, and refusing every change with a
// reason when told to. Counts how often it was probed and written.
class FakeSecretStore final : public tk::SecretStore {
public:
    bool running = true;
    std::string refuseWith;      // non-empty: writes and removals fail so
    std::string refuseReadsWith; // non-empty: reads fail so
    std::map<std::string, std::string> values;
    int probes = 0;
    int writes = 0;

    [[nodiscard]] bool available() override {
        ++probes;
        return running;
    }
    [[nodiscard]] tk::SecretRead read(const std::string& key) override {
        if (!running || !refuseReadsWith.empty()) {
            return {false, false, {}, running ? refuseReadsWith : "no keyring"};
        }
        const auto found = values.find(key);
        if (found == values.end()) {
            return {true, false, {}, {}};
        }
        return {true, true, found->second, {}};
    }
    [[nodiscard]] tk::SecretOutcome write(const std::string& key,
                                          const std::string& value) override {
        if (!running || !refuseWith.empty()) {
            return {false, running ? refuseWith : "no keyring"};
        }
        ++writes;
        values[key] = value;
        return {true, {}};
    }
    [[nodiscard]] tk::SecretOutcome remove(const std::string& key) override {
        if (!running || !refuseWith.empty()) {
            return {false, running ? refuseWith : "no keyring"};
        }
        values.erase(key);
        return {true, {}};
    }
};

} // namespace fake
