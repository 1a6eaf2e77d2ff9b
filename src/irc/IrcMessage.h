#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// One line from the server, taken apart: ":prefix COMMAND param param :trailing".
struct IrcMessage {
    std::string prefix;              // without its colon; empty when there is none
    std::string command;             // upper case; a numeric reply is its three digits
    std::vector<std::string> params; // the trailing parameter last, without its colon

    // The parameter at index i; empty when there are fewer.
    [[nodiscard]] std::string_view param(std::size_t i) const {
        return i < params.size() ? std::string_view(params[i]) : std::string_view();
    }
    // The last parameter (usually the text); empty when there is none.
    [[nodiscard]] std::string_view last() const {
        return params.empty() ? std::string_view() : std::string_view(params.back());
    }
    [[nodiscard]] bool is(std::string_view name) const { return command == name; }
};

// Parses one line without its line end. Message tags ("@a=b ") are skipped.
// A line that is not a message gives an empty command.
[[nodiscard]] IrcMessage parseMessage(std::string_view line);

// The nickname of a prefix "nick!user@host"; empty for a server's prefix,
// which has no "!".
[[nodiscard]] std::string_view nickOf(std::string_view prefix);

} // namespace irc
