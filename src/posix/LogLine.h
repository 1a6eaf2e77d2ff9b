#pragma once

#include <string>
#include <string_view>

namespace posix {

// One event as one line on standard error: the journal takes it from there
// under systemd (which stamps the time itself), a terminal or a log file
// gets the local time in front ("yyyy-MM-dd HH:mm:ss "). Control characters
// (a line break in a server's name) become blanks, so an event never spans
// two lines.
void logLine(std::string_view text);

// The line as written, without its time: for the tests.
[[nodiscard]] std::string logText(std::string_view text);

} // namespace posix
