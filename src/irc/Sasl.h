#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace irc {

// The AUTHENTICATE lines (without line ends) that carry a SASL PLAIN login:
// base64 of "account NUL account NUL password", in pieces of 400 bytes; a
// last piece of exactly 400 bytes is followed by "AUTHENTICATE +".
[[nodiscard]] std::vector<std::string> plainAuthenticateLines(std::string_view account,
                                                              std::string_view password);

} // namespace irc
