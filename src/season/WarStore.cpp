/*
 * Builds a war's store id from its start time and watched server address.
 */
#include "season/WarStore.h"

namespace season {

std::string warIdOf(const war::WarNight& night) {
    return std::to_string(night.startedAt) + "@" + night.serverAddress;
}

} // namespace season
