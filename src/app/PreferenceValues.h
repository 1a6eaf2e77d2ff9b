#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// How the preferences dialog reads its boxes back.

// The query interval a box may hold, in seconds.
inline constexpr std::int32_t kShortestQueryInterval = 1;
inline constexpr std::int32_t kLongestQueryInterval = 600;
// What an unusable query interval is set to when its box is left.
inline constexpr const char* kQueryIntervalFallback = "2";

// The query interval box as it stays when left: a whole number from 1 to
// 600 stays as typed, anything else becomes "2".
[[nodiscard]] std::string checkedQueryInterval(std::string text);

// The shortest status query timeout: a shorter one (0 would never fire)
// waits this long.
inline constexpr std::int32_t kShortestQueryTimeout = 1000;
inline constexpr std::int32_t kQueryTimeoutFallback = 2000;
// The ping interval for text that is no number; a negative one is 0.
inline constexpr std::int32_t kPingIntervalFallback = 20;

// The status query timeout in ms that the text of its box stands for.
[[nodiscard]] std::int32_t queryTimeoutOf(std::string_view text);
// The ping interval in ms that the text of its box stands for.
[[nodiscard]] std::int32_t pingIntervalOf(std::string_view text);
// The text of a box as it stays when left: a number as typed when it is
// used as typed, else the number that will be used.
[[nodiscard]] std::string checkedNumberText(std::string text, std::int32_t used);

// Whether the text is a first local UDP port: a number from which all three
// ports fit in 1..65535.
[[nodiscard]] bool isFirstLocalPort(std::string_view text);
// The first local UDP port as it is stored: the number typed when it is a
// first local port, else the default first port.
[[nodiscard]] std::int32_t firstLocalPort(std::string_view text);
// What the preferences say when the first local port is none.
inline constexpr const char* kFirstLocalPortRefused =
    "The first local port must be a whole number from 1 to 65533: Skarvell uses it and the two "
    "ports after it.";
// The last of the three local ports that will be used for that text.
[[nodiscard]] std::string lastLocalPortText(std::string_view text);

// The minutes between two Discord reports that the text of its box stands
// for: a whole number from 0 to 1440; anything else is 0 (no timed reports).
inline constexpr std::int32_t kLongestDiscordInterval = 1440;
[[nodiscard]] std::int32_t discordIntervalOf(std::string_view text);

} // namespace app
