/*
 * Writes one log line to standard error. Control characters become spaces, so a message cannot
 * break the line. A local timestamp is added unless the journal stamps lines itself.
 */
#include "qtcore/LogLine.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>

namespace qtcore {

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
        line = QDateTime::currentDateTime()
                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
                   .toStdString();
    }
    line += logText(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace qtcore
