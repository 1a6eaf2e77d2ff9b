/*
 * Writes each event as one flushed line on standard error, with a local-time stamp in front unless
 * systemd's journal is the stream. logText does the control-character blanking alone.
 */
#include "posix/LogLine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace posix {

std::string logText(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return line;
}

void logLine(std::string_view text) {
    // systemd names the journal's stream in JOURNAL_STREAM.
    static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    std::string line;
    if (!journal) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[32];
        // If the time cannot be formatted, the line goes out without a stamp.
        if (::localtime_r(&now, &local) != nullptr &&
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local) > 0) {
            line = stamp;
        }
    }
    line += logText(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace posix
