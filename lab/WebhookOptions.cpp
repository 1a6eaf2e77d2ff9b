/*
 * Turns --webhook option text into WebhookOptions. Text without any = is taken as the port alone.
 * Otherwise each key=value pair goes through applyWebhookOption, which matches keys
 * case-insensitively, range-checks numbers and throws ConfigError for an unknown key.
 */
#include "WebhookOptions.h"

#include "OptionValues.h"
#include "Text.h"

#include <algorithm>

namespace utlab {

void applyWebhookOption(WebhookOptions& options, std::string_view key, std::string_view value) {
    if (equalsIgnoreCase(key, "port")) {
        // Ranges: port 0 to 65535, where 0 asks for any free port; retry_after_ms 0 to 600000.
        options.port = static_cast<std::uint16_t>(optionvalues::numberIn(key, value, 0, 65535));
    } else if (equalsIgnoreCase(key, "log")) {
        options.log = std::string(value);
    } else if (equalsIgnoreCase(key, "retry_after_ms")) {
        options.retryAfterMs = optionvalues::numberIn(key, value, 0, 600000);
    } else {
        throw ConfigError("unknown webhook key \"" + std::string(key) + "\"");
    }
}

// options arrives by value as the defaults, and each applied pair overwrites its field.
WebhookOptions parseWebhookOptions(std::string_view text, WebhookOptions options) {
    if (text.find('=') == std::string_view::npos) {
        applyWebhookOption(options, "port", trimmed(text));
        return options;
    }
    optionvalues::forEachPair(text, "--webhook", [&](std::string_view key, std::string_view value) {
        applyWebhookOption(options, key, value);
    });
    return options;
}

std::string webhookKeysHelp() {
    return "  port              TCP port on 127.0.0.1 (0: any free port)\n"
           "  log               file each request is appended to as one JSON line\n"
           "                    (default: standard output)\n"
           "  retry_after_ms    the wait a 429 answer asks for (default 1000)\n";
}

} // namespace utlab
