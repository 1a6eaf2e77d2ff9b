#pragma once

#include "query/Records.h"

#include <optional>
#include <string>
#include <string_view>

namespace favourites {

// A server as the clipboard carries it: "unreal://" + address + ":" + game
// port + " " + name, or just an address with or without a port.
struct ServerLink {
    std::string address;
    std::string port; // the game port in decimal
    std::string name; // empty when the text names none
};

// The link "Copy to clipboard" writes for a server.
[[nodiscard]] std::string serverLinkText(const query::ServerEntry& entry);

// Reads a server from the first line of a text: an optional "unreal://", an
// address (an IPv4 address, "localhost" or a host name with a dot, short
// enough for the address field; a host name of one label, such as a LAN's
// "utserver", with a port or after "unreal://"), optionally ":" and a port,
// then optionally
// a blank and the server's name. A URL's path or options after the port are
// passed over. A port that is not a port number gives 7777, as does a text
// without one. nullopt when the text holds no such address.
[[nodiscard]] std::optional<ServerLink> parseServerLink(std::string_view text);

} // namespace favourites
