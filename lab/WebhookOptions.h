#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace utlab {

// The lab's Discord-like webhook endpoint on 127.0.0.1.
struct WebhookOptions {
    std::uint16_t port = 0;  // TCP port; 0: any free port
    std::string log;         // file the request log is appended to; empty: standard output
    int retryAfterMs = 1000; // the wait a 429 asks for
};

// "28950" or "port=28950,log=FILE,retry_after_ms=500"; throws ConfigError.
[[nodiscard]] WebhookOptions parseWebhookOptions(std::string_view text,
                                                 WebhookOptions options = {});
void applyWebhookOption(WebhookOptions& options, std::string_view key, std::string_view value);
[[nodiscard]] std::string webhookKeysHelp();

} // namespace utlab
