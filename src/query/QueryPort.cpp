/*
 * Turns a server's game port text into the UDP query port one above it.
 */
#include "query/QueryPort.h"

#include "toolkit/Number.h"

namespace query {

namespace {
constexpr std::int32_t kMaxPort = 65535;
} // namespace

std::uint16_t queryPort(std::string_view hostport) {
    std::int32_t game = tk::toIntDef(hostport, kDefaultGamePort);
    // 65535 is excluded because plus one would not fit 16 bits.
    if (game < 0 || game >= kMaxPort) {
        game = kDefaultGamePort;
    }
    return static_cast<std::uint16_t>(game + 1);
}

} // namespace query
