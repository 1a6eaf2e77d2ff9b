#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

// "host:port": how a server is named as a key and in texts.
[[nodiscard]] inline std::string hostPortKey(std::string_view host, std::uint16_t port) {
    return std::string(host) + ":" + std::to_string(port);
}

} // namespace tk
