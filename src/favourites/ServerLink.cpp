#include "favourites/ServerLink.h"

#include "query/QueryPort.h"
#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>

namespace favourites {

namespace {

constexpr std::string_view kScheme = "unreal://";
constexpr std::string_view kBlanks = " \t";
constexpr std::size_t kMaxHostName = 253;
constexpr std::size_t kMaxLabel = 63;
constexpr std::int32_t kMaxPort = 65535;

// Splits at every dot; empty parts stay.
template <typename Check> bool everyPart(std::string_view text, Check check) {
    for (;;) {
        const std::size_t dot = text.find('.');
        if (!check(text.substr(0, dot))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(dot + 1);
    }
}

bool isIPv4(std::string_view text) {
    if (std::count(text.begin(), text.end(), '.') != 3) {
        return false;
    }
    return everyPart(text, [](std::string_view part) {
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), tk::isAsciiDigit)) {
            return false;
        }
        return tk::toIntDef(part, 256) <= 255;
    });
}

bool isLabel(std::string_view label) {
    if (label.empty() || label.size() > kMaxLabel || label.front() == '-' || label.back() == '-') {
        return false;
    }
    return std::all_of(label.begin(), label.end(), [](char c) {
        return tk::isAsciiLetter(c) || tk::isAsciiDigit(c) || c == '-';
    });
}

// A host name of two or more labels whose last one is no number, so that
// neither a word nor a broken IPv4 address passes.
bool isHostName(std::string_view text) {
    if (text.size() > kMaxHostName || text.find('.') == std::string_view::npos) {
        return false;
    }
    const std::string_view last = text.substr(text.rfind('.') + 1);
    return everyPart(text, isLabel) && std::any_of(last.begin(), last.end(), tk::isAsciiLetter);
}

// A host name of one label, as on a LAN, that is no number.
bool isLocalHostName(std::string_view text) {
    constexpr std::size_t kAddressField = decltype(query::ServerEntry::address)::kCapacity;
    return text.size() <= kAddressField && isLabel(text) &&
           std::any_of(text.begin(), text.end(), tk::isAsciiLetter);
}

bool isAddress(std::string_view text) {
    constexpr std::size_t kAddressField = decltype(query::ServerEntry::address)::kCapacity;
    if (text.empty() || text.size() > kAddressField) {
        return false;
    }
    return isIPv4(text) || tk::equalsIgnoreAsciiCase(text, "localhost") || isHostName(text);
}

// The length of the run at the start of text that holds none of the stops.
std::size_t runUntil(std::string_view text, std::string_view stops) {
    return std::min(text.find_first_of(stops), text.size());
}

// The port in decimal, or the default game port for a text that is no port
// number.
std::string portText(std::string_view text) {
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), tk::isAsciiDigit);
    const std::int32_t port = digits ? tk::toIntDef(text, 0) : 0;
    return std::to_string(port >= 1 && port <= kMaxPort ? port : query::kDefaultGamePort);
}

} // namespace

std::string serverLinkText(const query::ServerEntry& entry) {
    return std::string(kScheme) + entry.address.str() + ":" + entry.hostport.str() + " " +
           entry.hostname.str();
}

std::optional<ServerLink> parseServerLink(std::string_view text) {
    text = tk::trimmed(text, " \t\r\n");
    text = tk::trimmed(text.substr(0, runUntil(text, "\r\n")), kBlanks);
    const bool isLink = text.size() >= kScheme.size() &&
                        tk::equalsIgnoreAsciiCase(text.substr(0, kScheme.size()), kScheme);
    if (isLink) {
        text.remove_prefix(kScheme.size());
    }

    ServerLink link;
    const std::size_t addressEnd = runUntil(text, ":/? \t");
    const std::string_view address = text.substr(0, addressEnd);
    // A name of one label ("utserver" on a LAN) is a host only with a port
    // or as a link: a word alone is just a word.
    const bool withPort = addressEnd + 1 < text.size() && text[addressEnd] == ':' &&
                          tk::isAsciiDigit(text[addressEnd + 1]);
    if (!isAddress(address) && !((isLink || withPort) && isLocalHostName(address))) {
        return std::nullopt;
    }
    link.address = address;
    text.remove_prefix(addressEnd);

    std::string_view port;
    if (!text.empty() && text.front() == ':') {
        text.remove_prefix(1);
        port = text.substr(0, runUntil(text, "/? \t"));
        text.remove_prefix(port.size());
    }
    link.port = portText(port);
    // A path or options of the URL ("/", "?password=...") up to the name.
    text.remove_prefix(runUntil(text, kBlanks));
    link.name = tk::trimmed(text, kBlanks);
    return link;
}

} // namespace favourites
