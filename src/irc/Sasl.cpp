#include "irc/Sasl.h"

#include <cstdint>

namespace irc {

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t block = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            block <<= 8;
            if (k < n) {
                block |= static_cast<unsigned char>(bytes[i + k]);
            }
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out.push_back(k <= n ? kAlphabet[(block >> (18 - 6 * k)) & 0x3F] : '=');
        }
    }
    return out;
}

std::vector<std::string> plainAuthenticateLines(std::string_view account,
                                                std::string_view password) {
    constexpr std::size_t kPiece = 400;
    std::string login(account);
    login.push_back('\0');
    login.append(account);
    login.push_back('\0');
    login.append(password);
    const std::string encoded = base64(login);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < encoded.size(); i += kPiece) {
        lines.push_back("AUTHENTICATE " + encoded.substr(i, kPiece));
    }
    if (encoded.size() % kPiece == 0) {
        lines.push_back("AUTHENTICATE +");
    }
    return lines;
}

} // namespace irc
