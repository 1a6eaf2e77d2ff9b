// The webhook address reader: an address it takes is one the HTTP layer
// reads the same way (a port that exists, a path that ends nowhere before
// the token), reads again as itself, and its masked form shows its number
// and never the token; no text's masked form shows more than a number.

#include "FuzzCheck.h"
#include "discord/WebhookAddress.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzcheck::bytes(data, size);
    std::string why;
    const auto address = discord::parseWebhookAddress(text, &why);
    fuzzcheck::check(address.has_value() == why.empty(), "a refused address says why, only then");
    // Nothing but "…/webhooks/<number>/****" or the mask alone.
    const std::string masked = discord::maskedWebhookText(text);
    const std::string_view prefix = "\u2026/webhooks/";
    const bool shape = masked.starts_with(prefix) && masked.ends_with("/****") &&
                       masked.size() >= prefix.size() + 5 &&
                       std::ranges::all_of(masked.substr(prefix.size(),
                                                         masked.size() - prefix.size() - 5),
                                           [](char c) { return c >= '0' && c <= '9'; });
    fuzzcheck::check(masked.empty() || masked == "****" || shape,
                     "a masked text shows no more than a webhook number");
    if (!address) {
        return 0;
    }
    const std::string& url = address->url;
    fuzzcheck::check(url.find_first_of("?#% \t\r\n") == std::string::npos,
                     "the HTTP layer reads the path as it is written");
    if (url.starts_with("http://")) {
        const std::size_t colon = url.find(':', 7);
        const std::size_t slash = url.find('/', 7);
        fuzzcheck::check(colon != std::string::npos && colon < slash,
                         "the lab's address has a port");
        const std::string port = url.substr(colon + 1, slash - colon - 1);
        fuzzcheck::check(!port.empty() && port.size() <= 5 && std::stoi(port) >= 1 &&
                             std::stoi(port) <= 65535,
                         "the lab's port exists");
    }
    const auto again = discord::parseWebhookAddress(url);
    fuzzcheck::check(again && again->id == address->id && again->token == address->token,
                     "an address read reads again as itself");
    const std::string expected = "\u2026/webhooks/" + address->id + "/****";
    fuzzcheck::check(address->masked() == expected && masked == expected,
                     "the masked address shows its number and never the token");
    return 0;
}
