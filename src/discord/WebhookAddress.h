#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace discord {

// A Discord webhook: where reports are posted. Its token is a secret: the
// address is shown only masked.
struct WebhookAddress {
    std::string url;   // as entered, without blanks around it
    std::string id;    // the webhook's number
    std::string token; // the secret part

    // "…/webhooks/<id>/****": the address as logs and messages show it.
    [[nodiscard]] std::string masked() const;
};

// What the preferences and the log say about an address that is none.
inline constexpr const char* kWebhookAddressHelp =
    "A Discord webhook address looks like https://discord.com/api/webhooks/<number>/<token> "
    "(copy it from the channel's settings, Integrations, Webhooks).";

// Reads a webhook address: https://discord.com/api/webhooks/<id>/<token>
// (also discordapp.com and the ptb. and canary. hosts, and an API version
// such as /api/v10/), or for the lab http://127.0.0.1:<port>/.../webhooks/
// <id>/<token>. The id is digits, the token letters, digits, '-' and '_'.
// Nothing may follow the token but one '/'. Anything else is no address:
// the reason comes in `why`.
[[nodiscard]] std::optional<WebhookAddress> parseWebhookAddress(std::string_view text,
                                                                std::string* why = nullptr);

// The text masked for a log, whether or not it is a valid address: never
// more of it than "…/webhooks/<id>/****".
[[nodiscard]] std::string maskedWebhookText(std::string_view text);

} // namespace discord
