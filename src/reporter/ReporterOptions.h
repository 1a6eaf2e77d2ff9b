#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reporter {

inline constexpr const char* kProgramName = "skarvell-reporter";

// The command line of the reporter.
struct ReporterOptions {
    std::string config = "./skarvell.ini"; // --config FILE
    std::string watch;                     // --watch HOST:PORT; empty: the settings' Watch
    bool once = false;                     // --once: one report on standard output, then exit
    bool importWars = false;               // --import-wars: the archive into the season, then exit
    bool version = false;
    bool help = false;
};

struct ParsedArguments {
    ReporterOptions options;
    std::string error; // empty when the command line is good
};

// The arguments after the program's name; "--config FILE" and
// "--config=FILE" alike.
[[nodiscard]] ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The text of --help.
[[nodiscard]] std::string usageText();

// A server's address "host:port" (the game port, the query port one above).
struct WatchAddress {
    std::string host;
    std::uint16_t port = 0;
};

// The address, or nullopt with the reason in `error`. The host is at most
// `maxHostLength` bytes, without blanks or control characters.
[[nodiscard]] std::optional<WatchAddress>
parseWatchAddress(std::string_view text, std::size_t maxHostLength, std::string& error);

} // namespace reporter
