/*
 * Reads the reporter's command line into ReporterOptions and checks a HOST:PORT address.
 * parseArguments walks the arguments once. It tries the two value options through takeValue before
 * the flags and stops at the first error, which it leaves in ParsedArguments. parseWatchAddress is
 * separate, and its caller gives it the host length limit.
 */
#include "reporter/ReporterOptions.h"

#include "toolkit/Ascii.h"

#include <charconv>

namespace reporter {

namespace {

// An option with its value: "--name VALUE" or "--name=VALUE". Moves `i`
// past what it took; false with an error when the value is missing.
bool takeValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
               std::string& value, std::string& error, bool& matched) {
    const std::string& argument = arguments[i];
    // Cleared first, so a match from the caller's previous option does not carry over.
    matched = false;
    if (argument == name) {
        matched = true;
        // The next argument is taken as it stands, even one that starts with "--": "--config
        // --once" names the file "--once". An empty next argument counts as missing.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = std::string(name) + " needs a value";
            return false;
        }
        // Advances i, so the caller's loop skips the value.
        value = arguments[++i];
        return true;
    }
    // Needs more than the name, with '=' right after it: "--configure" is not "--config", and
    // "--config=a.ini" gives "a.ini".
    if (argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=') {
        matched = true;
        value = argument.substr(name.size() + 1);
        if (value.empty()) {
            error = std::string(name) + " needs a value";
            return false;
        }
    }
    // Either this option was not named (matched false) or the "=" form was good; in both cases the
    // caller goes on.
    return true;
}

} // namespace

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    ReporterOptions& o = parsed.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool matched = false;
        // A value option given twice keeps the last value; a flag given twice is simply set again.
        if (!takeValue(arguments, i, "--config", o.config, parsed.error, matched)) {
            return parsed;
        }
        // Matched and taken: the argument is used up, and the flags are not tried on it.
        if (matched) {
            continue;
        }
        if (!takeValue(arguments, i, "--watch", o.watch, parsed.error, matched)) {
            return parsed;
        }
        if (matched) {
            continue;
        }
        if (argument == "--once") {
            o.once = true;
        } else if (argument == "--import-wars") {
            o.importWars = true;
        } else if (argument == "--version") {
            o.version = true;
        } else if (argument == "--help" || argument == "-h") {
            o.help = true;
        } else {
            // The first unknown argument ends the parse; later arguments are not looked at.
            parsed.error = "unknown argument \"" + argument + "\"";
            return parsed;
        }
    }
    // Checked after the loop, so the order of the two flags does not matter; the parsed options
    // stay in the result beside the error.
    if (o.once && o.importWars) {
        parsed.error = "--once and --import-wars cannot be used together";
    }
    return parsed;
}

std::string usageText() {
    return std::string("Usage: ") + kProgramName +
           " [--config FILE] [--watch HOST:PORT] [--once | --import-wars]\n"
           "Watches one Unreal Tournament server without a window: records its wars,\n"
           "exports the graphs and war.html, keeps the war archive and reports to IRC.\n"
           "\n"
           "  --config FILE      the settings file (default ./skarvell.ini); the war\n"
           "                     archive is kept in the folder beside it\n"
           "  --watch HOST:PORT  the server to watch (its game port); default: Watch=\n"
           "                     in the [Reporter] section of the settings\n"
           "  --once             query the server once, print the report, exit\n"
           "  --import-wars      import the war archive into the season's database\n"
           "                     (wars.db beside the settings file), print what was\n"
           "                     imported and each file that could not be read, exit\n"
           "  --version          print the version and exit\n"
           "  --help             print this text and exit\n"
           "\n"
           "Exit status: 0 done, 1 bad argument or setting, or the database could not be\n"
           "written (--import-wars), 2 the server did not answer (--once). Events are\n"
           "logged to standard error, one line each.\n";
}

std::optional<WatchAddress> parseWatchAddress(std::string_view text, std::size_t maxHostLength,
                                              std::string& error) {
    // Blanks around the whole text are dropped first, so " host:7777 " reads as "host:7777".
    text = tk::trimmed(text);
    // The last colon splits host from port; a host with colons of its own is then refused by the
    // byte check below. A colon at 0 leaves no host.
    const std::size_t colon = text.rfind(':');
    if (text.empty() || colon == std::string_view::npos || colon == 0) {
        error = "\"" + std::string(text) + "\" is not HOST:PORT";
        return std::nullopt;
    }
    const std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    for (const char c : host) {
        // Any byte up to space, DEL or ':' refuses the whole address.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == ':') {
            error = "\"" + std::string(text) + "\" is not HOST:PORT";
            return std::nullopt;
        }
    }
    // Counted in bytes, after the byte check.
    if (host.size() > maxHostLength) {
        error = "the host \"" + std::string(host) + "\" is longer than " +
                std::to_string(maxHostLength) + " characters";
        return std::nullopt;
    }
    unsigned port = 0;
    // from_chars reads digits only, so "+80" and " 80" fail, and the end check refuses "80x".
    // Example: "host:7777" gives port 7777, while "host:65535" is refused.
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The query port is one above the game port: both must be ports.
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
        port < 1 || port > 65534) {
        error = "\"" + std::string(portText) + "\" is not a game port (1 to 65534)";
        return std::nullopt;
    }
    // The cast cannot lose bits: the port is at most 65534 here.
    return WatchAddress{std::string(host), static_cast<std::uint16_t>(port)};
}

} // namespace reporter
