#include "discord/WebhookAddress.h"

#include "toolkit/Ascii.h"

#include <array>

namespace discord {

namespace {

constexpr std::array<std::string_view, 6> kDiscordHosts = {
    "discord.com",        "discordapp.com",     "ptb.discord.com",
    "canary.discord.com", "ptb.discordapp.com", "canary.discordapp.com"};
constexpr std::string_view kLabHost = "127.0.0.1";
constexpr std::string_view kWebhooks = "/webhooks/";
// Upper bounds on the token and id lengths; longer ones are refused.
constexpr std::size_t kLongestToken = 100;
constexpr std::size_t kLongestId = 20;

// An empty text is not a number, so "/api/v" without digits and an empty port both fail.
bool allDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!tk::isAsciiDigit(c)) {
            return false;
        }
    }
    return true;
}

bool isTokenChar(char c) {
    return tk::isAsciiDigit(c) || tk::isAsciiLetter(c) || c == '-' || c == '_';
}

// Always returns nullopt, so callers can write `return refuse(...)`; the help text follows every
// reason.
std::optional<WebhookAddress> refuse(std::string* why, std::string reason) {
    if (why != nullptr) {
        *why = std::move(reason) + " " + kWebhookAddressHelp;
    }
    return std::nullopt;
}

// The path's API part before "/webhooks/" on Discord's hosts: "/api" or
// "/api/v<number>".
bool isApiPath(std::string_view path) {
    if (path == "/api") {
        return true;
    }
    // substr(6) is what follows "/api/v"; for example "/api/v10" passes, while "/api/v" and
    // "/api/vx" do not.
    return path.starts_with("/api/v") && allDigits(path.substr(6));
}

// A port number, 1 to 65535, in at most five digits.
bool isPort(std::string_view text) {
    // The five-digit cap keeps the sum well within int before the range check; "0" and "65536" are
    // refused.
    if (!allDigits(text) || text.size() > 5) {
        return false;
    }
    int port = 0;
    for (char c : text) {
        port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535;
}

// A path of the lab before "/webhooks/": segments of letters, digits and
// "-._~" only, so that the HTTP layer reads the address's path as it is
// written (a '?' or '#' would end the path there, '%' would escape, a
// blank or a control character would break the request line).
bool isPlainPath(std::string_view path) {
    for (char c : path) {
        if (!tk::isAsciiDigit(c) && !tk::isAsciiLetter(c) &&
            std::string_view("/-._~").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string WebhookAddress::masked() const {
    return "\u2026/webhooks/" + id + "/****";
}

std::optional<WebhookAddress> parseWebhookAddress(std::string_view text, std::string* why) {
    // Blanks around the text are ignored, and the stored url is the trimmed form.
    const std::string_view url = tk::trimmed(text);
    bool lab = false;
    std::string_view rest;
    if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
        lab = true;
    } else {
        return refuse(why, "The webhook address must start with https://.");
    }
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return refuse(why, "The webhook address has no path.");
    }
    const std::string_view authority = rest.substr(0, slash);
    const std::string_view path = rest.substr(slash);
    if (lab) {
        // Plain HTTP only to the lab on this machine: the token must never
        // cross a network unencrypted.
        const std::size_t colon = authority.find(':');
        if (authority.substr(0, colon) != kLabHost || colon == std::string_view::npos ||
            !isPort(authority.substr(colon + 1))) {
            return refuse(why, "The webhook address must start with https:// (plain http:// "
                               "only to 127.0.0.1:<port>, the lab).");
        }
    } else {
        bool known = false;
        for (std::string_view host : kDiscordHosts) {
            // Hosts compare regardless of ASCII case. An authority with a port or a user part
            // matches none of them.
            known = known || tk::equalsIgnoreAsciiCase(authority, host);
        }
        if (!known) {
            return refuse(why, "The webhook address is not one of Discord's (discord.com).");
        }
    }
    // rfind takes the last /webhooks/, so everything before it must be the API path, or the lab's
    // plain path.
    const std::size_t webhooks = path.rfind(kWebhooks);
    if (webhooks == std::string_view::npos ||
        !(lab ? isPlainPath(path.substr(0, webhooks)) : isApiPath(path.substr(0, webhooks)))) {
        return refuse(why, "The webhook address has no /api/webhooks/ path.");
    }
    std::string_view tail = path.substr(webhooks + kWebhooks.size());
    // One trailing slash is dropped. After two, the token ends in '/' or is empty, and is refused.
    if (tail.ends_with('/')) {
        tail.remove_suffix(1);
    }
    const std::size_t idEnd = tail.find('/');
    const std::string_view id = tail.substr(0, idEnd);
    const std::string_view token =
        idEnd == std::string_view::npos ? std::string_view{} : tail.substr(idEnd + 1);
    if (!allDigits(id) || id.size() > kLongestId) {
        return refuse(why, "The webhook address has no webhook number after /webhooks/.");
    }
    // Token characters exclude '/', so nothing but the one trailing slash can follow the token.
    bool tokenOk = !token.empty() && token.size() <= kLongestToken;
    for (char c : token) {
        tokenOk = tokenOk && isTokenChar(c);
    }
    if (!tokenOk) {
        return refuse(why, "The webhook address has no valid token after its number.");
    }
    WebhookAddress address;
    address.url = std::string(url);
    address.id = std::string(id);
    address.token = std::string(token);
    return address;
}

std::string maskedWebhookText(std::string_view text) {
    // A valid address shows only its id.
    if (auto address = parseWebhookAddress(text)) {
        return address->masked();
    }
    // Not an address: whatever follows a webhook number may be a token.
    const std::size_t webhooks = text.rfind(kWebhooks);
    if (webhooks == std::string_view::npos) {
        // Without /webhooks/ the whole text is hidden, and an empty text stays empty.
        return text.empty() ? std::string() : std::string("****");
    }
    std::string_view tail = text.substr(webhooks + kWebhooks.size());
    std::string id;
    for (char c : tail) {
        // Only the leading digits are kept, at most kLongestId of them; everything from the first
        // other character on is dropped.
        if (!tk::isAsciiDigit(c) || id.size() >= kLongestId) {
            break;
        }
        id += c;
    }
    return "\u2026/webhooks/" + id + "/****";
}

} // namespace discord
