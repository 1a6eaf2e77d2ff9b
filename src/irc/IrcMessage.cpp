/*
 * Takes one raw server line apart into an IrcMessage. It trims blanks, drops any message tags,
 * then reads an optional prefix, an upper-cased command and the parameters; a colon starts a
 * trailing parameter that keeps its blanks. nextWord peels one blank-separated word off a view
 * that the caller keeps advancing. nickOf cuts the nickname out of a user prefix.
 */
#include "irc/IrcMessage.h"

#include "toolkit/Ascii.h"

namespace irc {

namespace {

// The next word of rest, up to a blank; rest moves past it and the blanks
// after it.
std::string_view nextWord(std::string_view& rest) {
    const std::size_t end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    const std::size_t next = rest.find_first_not_of(' ');
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    return word;
}

} // namespace

IrcMessage parseMessage(std::string_view line) {
    IrcMessage message;
    std::string_view rest = tk::trimmed(line, " ");
    if (!rest.empty() && rest.front() == '@') {
        nextWord(rest);
    }
    if (!rest.empty() && rest.front() == ':') {
        rest.remove_prefix(1);
        message.prefix = std::string(nextWord(rest));
    }
    // Only ASCII letters are raised, so a numeric reply keeps its digits as they are.
    for (const char c : nextWord(rest)) {
        message.command.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    while (!rest.empty()) {
        if (rest.front() == ':') {
            message.params.emplace_back(rest.substr(1));
            break;
        }
        message.params.emplace_back(nextWord(rest));
    }
    return message;
}

std::string_view nickOf(std::string_view prefix) {
    const std::size_t bang = prefix.find('!');
    return bang == std::string_view::npos ? std::string_view() : prefix.substr(0, bang);
}

} // namespace irc
