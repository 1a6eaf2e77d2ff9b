/*
 * Encodes a SASL PLAIN login as AUTHENTICATE lines, with the account as both the authorization and
 * the authentication identity.
 */
#include "irc/Sasl.h"

#include "toolkit/Base64.h"

namespace irc {

std::vector<std::string> plainAuthenticateLines(std::string_view account,
                                                std::string_view password) {
    constexpr std::size_t kPiece = 400;
    std::string login(account);
    login.push_back('\0');
    login.append(account);
    login.push_back('\0');
    login.append(password);
    const std::string encoded = tk::base64(login);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < encoded.size(); i += kPiece) {
        lines.push_back("AUTHENTICATE " + encoded.substr(i, kPiece));
    }
    // For example, 800 encoded bytes give two full pieces and then "AUTHENTICATE +", which tells
    // the server nothing more follows.
    if (encoded.size() % kPiece == 0) {
        lines.push_back("AUTHENTICATE +");
    }
    return lines;
}

} // namespace irc
