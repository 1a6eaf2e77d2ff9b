#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace irc {

// Whether a sender's whole mask ("nick!user@host", as the server sends it)
// matches a pattern with * (any run of characters, none included) and ?
// (one character), compared without regard to ASCII case.
[[nodiscard]] bool maskMatches(std::string_view pattern, std::string_view mask);

// The masks of a list separated by blanks or commas; empty entries go.
[[nodiscard]] std::vector<std::string> operatorMasks(std::string_view list);

// Whether the sender's mask matches one of the list's masks. A mask without
// "!" and "@" (a server, or nobody) is never an operator.
[[nodiscard]] bool isOperator(std::string_view list, std::string_view senderMask);

} // namespace irc
