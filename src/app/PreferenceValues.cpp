/*
 * Turns the text of preference boxes into the numbers that are stored, and into the text a box
 * keeps when it is left. Each function parses with tk::parseInt or tk::toIntDef, then falls back
 * or clamps within its limits.
 */
#include "app/PreferenceValues.h"

#include "settings/SettingsBlock.h"
#include "toolkit/Number.h"

#include <algorithm>

namespace app {

std::string checkedQueryInterval(std::string text) {
    const auto seconds = tk::parseInt(text);
    if (!seconds || *seconds < kShortestQueryInterval || *seconds > kLongestQueryInterval) {
        return kQueryIntervalFallback;
    }
    return text;
}

// E.g. "500" gives 1000, "3000" stays, and "abc" gives 2000.
std::int32_t queryTimeoutOf(std::string_view text) {
    const auto ms = tk::parseInt(text);
    return ms ? std::max(*ms, kShortestQueryTimeout) : kQueryTimeoutFallback;
}

std::int32_t pingIntervalOf(std::string_view text) {
    const auto ms = tk::parseInt(text);
    return ms ? std::max(*ms, 0) : kPingIntervalFallback;
}

// E.g. "500" with used 1000 becomes "1000"; text that parses to used is kept as typed.
std::string checkedNumberText(std::string text, std::int32_t used) {
    const auto typed = tk::parseInt(text);
    if (typed && *typed == used) {
        return text;
    }
    return std::to_string(used);
}

bool isFirstLocalPort(std::string_view text) {
    const auto first = tk::parseInt(text);
    // The same rule as at start-up: three consecutive ports must fit.
    return first && cfg::localUdpPorts(*first)[0] == *first;
}

std::int32_t firstLocalPort(std::string_view text) {
    // This parses twice; the second parse cannot fail once isFirstLocalPort has accepted the text.
    return isFirstLocalPort(text) ? *tk::parseInt(text) : cfg::kDefaultLocalPort;
}

std::string lastLocalPortText(std::string_view text) {
    return std::to_string(cfg::localUdpPorts(firstLocalPort(text))[2]);
}

std::int32_t discordIntervalOf(std::string_view text) {
    const std::int32_t minutes = tk::toIntDef(text, 0);
    // E.g. "1441" and "-3" give 0, and so does text that is no number.
    return minutes >= 0 && minutes <= kLongestDiscordInterval ? minutes : 0;
}

} // namespace app
