/*
 * Turns the lab's configuration text into options. parseIni reads an INI file section by section.
 * parseCommandLine walks the arguments: it reads each --config file through parseIni and each
 * --server at once, but holds the --master, --more-master, --many and --webhook flags until every
 * argument is read. Keys from a file and from a flag go to the same apply functions, so a key
 * means the same in both. Errors are thrown as ConfigError, with the line or the file's path put
 * in front of the message.
 */
#include "Config.h"

#include "OptionKeys.h"
#include "OptionValues.h"
#include "SectionKeys.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace utlab {

namespace {

// Which options the keys of the current INI section go to; Server means the server added last.
enum class Section { Server, Master, Many, Webhook };

} // namespace

ServerOptions parseServerOptions(std::string_view text) {
    // Starts from default ServerOptions, so each --server stands apart from the others and from
    // the file; forEachPair hands every comma-separated pair to applyOption.
    ServerOptions options;
    optionvalues::forEachPair(text, "--server", [&](std::string_view key, std::string_view value) {
        applyOption(options, key, value);
    });
    return options;
}

MasterOptions parseMasterOptions(std::string_view text, MasterOptions options) {
    // Applies the pairs over the options passed in rather than over defaults, so several --master
    // flags layer: parseCommandLine passes in the previous flag's result.
    optionvalues::forEachPair(text, "--master", [&](std::string_view key, std::string_view value) {
        applyMasterOption(options, key, value);
    });
    return options;
}

ManyOptions parseManyOptions(std::string_view text, ManyOptions options) {
    // Text without '=' is a bare count: "4000" is applied as count = 4000, and it is trimmed
    // first, so " 4000 " means the same.
    if (text.find('=') == std::string_view::npos) {
        applyManyOption(options, "count", trimmed(text));
        return options;
    }
    optionvalues::forEachPair(text, "--many", [&](std::string_view key, std::string_view value) {
        applyManyOption(options, key, value);
    });
    return options;
}

LabConfig parseIni(std::string_view text) {
    LabConfig config;
    std::optional<Section> section;
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        // Splits at each newline; a last line without one ends at the text's end, and start = end
        // + 1 then passes the size and ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // Blank and comment lines are counted too, so the number in an error is the line's place
        // in the file.
        ++lineNumber;
        const auto where = [&] { return "line " + std::to_string(lineNumber) + ": "; };
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // Needs the closing bracket and at least three characters, so "[]" is refused; the
            // title is what lies between the brackets, trimmed.
            if (line.back() != ']' || line.size() < 3) {
                throw ConfigError(where() + "a section header looks like [Server name]");
            }
            const std::string_view title = trimmed(line.substr(1, line.size() - 2));
            // The first [Master] section fills master; each further one appends a default
            // MasterOptions to moreMasters, and its keys go there (see the Master case below).
            if (equalsIgnoreCase(title, "Master")) {
                section = Section::Master;
                if (config.master) {
                    config.moreMasters.emplace_back();
                } else {
                    config.master.emplace();
                }
            } else if (equalsIgnoreCase(title, "Many")) {
                // [Many] has no optional: every [Many] section applies its keys to the same
                // config.many, so a later section adds to or overrides an earlier one.
                section = Section::Many;
            } else if (equalsIgnoreCase(title, "Webhook")) {
                section = Section::Webhook;
                // emplace on an engaged optional builds a new WebhookOptions, so a second
                // [Webhook] section starts again from the defaults and drops the first one's keys.
                config.webhook.emplace();
            } else {
                section = Section::Server;
                // Any other title starts a server named by the title; a name key later in the
                // section can replace that name.
                config.servers.emplace_back().name = title;
            }
            continue;
        }
        // A line is split at its first '=', so a value may itself contain '='. The '=' check comes
        // before the section check, so a stray word before any section is reported as a missing
        // '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            throw ConfigError(where() + "expected key = value");
        }
        if (!section) {
            throw ConfigError(where() + "key before the first [server] section");
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        // Only the apply functions' errors are caught here, to put the line in front; the header
        // and '=' errors above already carry it.
        try {
            switch (*section) {
            case Section::Server:
                applyOption(config.servers.back(), key, value);
                break;
            case Section::Master:
                // Keys go to the master that their section started: the last of moreMasters once
                // there is one, else the first master, which a [Master] section has already
                // engaged.
                applyMasterOption(config.moreMasters.empty() ? *config.master
                                                             : config.moreMasters.back(),
                                  key, value);
                break;
            case Section::Many:
                applyManyOption(config.many, key, value);
                break;
            case Section::Webhook:
                applyWebhookOption(*config.webhook, key, value);
                break;
            }
        } catch (const ConfigError& error) {
            throw ConfigError(where() + error.what());
        }
    }
    return config;
}

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    CommandLine result;
    std::vector<ServerOptions> fromFlags;
    std::vector<std::string_view> masterFlags;
    std::vector<std::string_view> manyFlags;
    std::vector<std::string_view> moreMasterFlags;
    std::vector<std::string_view> webhookFlags;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view inlineValue;
        bool hasInlineValue = false;
        // Only arguments beginning with "--" split at their first '=':
        // "--server=name=Foo,port=7777" gives the flag --server and the value
        // "name=Foo,port=7777", while "-s=..." stays whole and is refused as unknown.
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos) {
            inlineValue = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
            hasInlineValue = true;
        }
        // Yields the inline value, or else takes the next argument by advancing i, so the loop
        // skips it; a flag last on the line with no value throws.
        const auto value = [&]() -> std::string_view {
            if (hasInlineValue) {
                return inlineValue;
            }
            if (i + 1 >= arguments.size()) {
                throw ConfigError(std::string(argument) + " needs a value");
            }
            return arguments[++i];
        };
        // --help takes no value; an inline one is ignored.
        if (argument == "--help" || argument == "-h") {
            result.help = true;
        } else if (argument == "--config" || argument == "-c") {
            const std::string path(value());
            // The file is read whole, in binary, and parsed at once, at its place among the
            // arguments.
            std::ifstream file(path, std::ios::binary);
            std::ostringstream content;
            if (!file || !(content << file.rdbuf())) {
                throw ConfigError("cannot read the config file \"" + path + "\"");
            }
            try {
                LabConfig fromFile = parseIni(content.str());
                // Servers from every --config file accumulate in argument order. A later file
                // replaces master and moreMasters together when it has a [Master] section,
                // replaces many only when it sets a count above zero, and replaces webhook when it
                // has a [Webhook] section.
                std::ranges::move(fromFile.servers, std::back_inserter(result.servers));
                if (fromFile.master) {
                    result.master = fromFile.master;
                    result.moreMasters = std::move(fromFile.moreMasters);
                }
                if (fromFile.many.count > 0) {
                    result.many = fromFile.many;
                }
                if (fromFile.webhook) {
                    result.webhook = fromFile.webhook;
                }
            } catch (const ConfigError& error) {
                throw ConfigError(path + ": " + error.what());
            }
        } else if (argument == "--server" || argument == "-s") {
            // Parsed at once, so a bad --server fails at its place on the line, but it is held in
            // fromFlags until every argument is read.
            fromFlags.push_back(parseServerOptions(value()));
        } else if (argument == "--master" || argument == "-m") {
            masterFlags.emplace_back(value());
        } else if (argument == "--more-master" || argument == "-M") {
            moreMasterFlags.emplace_back(value());
        } else if (argument == "--many" || argument == "-n") {
            manyFlags.emplace_back(value());
        } else if (argument == "--webhook" || argument == "-w") {
            webhookFlags.emplace_back(value());
        } else {
            throw ConfigError("unknown argument \"" + std::string(argument) + "\"");
        }
    }
    // Servers from --server flags go after those of every file, even when a --server precedes the
    // --config.
    std::ranges::move(fromFlags, std::back_inserter(result.servers));
    // The flags apply over the file's sections, whatever their order on the command line.
    for (const std::string_view flag : masterFlags) {
        // Each --master layers over the file's [Master] keys and over the previous --master; with
        // no master yet, it starts from defaults and so also turns the master server on.
        result.master = parseMasterOptions(flag, result.master.value_or(MasterOptions{}));
    }
    for (const std::string_view flag : moreMasterFlags) {
        // Each --more-master starts from defaults and is appended after the file's further
        // masters.
        result.moreMasters.push_back(parseMasterOptions(flag));
    }
    for (const std::string_view flag : manyFlags) {
        // Each --many layers over the file's [Many] keys and over the previous --many.
        result.many = parseManyOptions(flag, result.many);
    }
    for (const std::string_view flag : webhookFlags) {
        // A --webhook without a [Webhook] section starts the endpoint from defaults, which also
        // turns it on.
        result.webhook = parseWebhookOptions(flag, result.webhook.value_or(WebhookOptions{}));
    }
    return result;
}

// Fixed text around the key lists from the four help functions, in the order server, master, many,
// webhook.
std::string usageText() {
    std::ostringstream out;
    out << "Usage: utlab [--config FILE] [--server KEY=VALUE,...]... [--many N]\n"
           "             [--master KEY=VALUE,...] [--more-master KEY=VALUE,...]...\n"
           "             [--webhook PORT|KEY=VALUE,...]\n"
           "\n"
           "Runs emulated Unreal Tournament servers on 127.0.0.1 that answer the UDP query\n"
           "protocol (query port = game port + 1), and a master server listing them over TCP.\n"
           "Prints \"server GAMEPORT QUERYPORT NAME\" per configured server, \"many STARTED\n"
           "REQUESTED\" for generated servers, \"master PORT\" for the master server, then\n"
           "\"ready\"; runs until SIGTERM or SIGINT.\n"
           "\n"
           "  -c, --config FILE   INI file, one [Server name] section per server, KEY = VALUE "
           "lines,\n"
           "                      '#' or ';' comments; a [Master] section starts the master\n"
           "                      server (each further one one more), a [Many] section\n"
           "                      generated servers\n"
           "  -s, --server OPTIONS   one more server, e.g. --server "
           "\"name=Foo,port=7777,players=16,\n"
           "                      version=469,gametype=CTFGame,loss=0.2,seed=5\"\n"
           "  -n, --many N        N generated servers (up to 10000) beside the others, or\n"
           "                      --many \"count=4000,latency=25-250,seed=2\"\n"
           "  -m, --master OPTIONS   start the master server, e.g. --master "
           "\"port=28900,chunks=5\"\n"
           "                      (over the file's [Master] keys)\n"
           "  -M, --more-master OPTIONS   one more master server on a port of its own, e.g.\n"
           "                      --more-master \"skip=2,entries=6\" or \"behaviour=silent\";\n"
           "                      in FILE, each [Master] section after the first\n"
           "  -w, --webhook PORT  a Discord-like webhook endpoint on 127.0.0.1:PORT, or\n"
           "                      --webhook \"port=28950,log=webhook.log,retry_after_ms=500\"\n"
           "                      (over the file's [Webhook] keys): POST\n"
           "                      /api/webhooks/ID/TOKEN with JSON or multipart (payload_json,\n"
           "                      files[n]) is checked against Discord's limits and answered\n"
           "                      204 (200 with ?wait=true) or 400; a TOKEN containing\n"
           "                      limited-once is answered 429 the first time, limited\n"
           "                      always, gone 404, unauthorized 401. Each request is\n"
           "                      logged as one JSON line; prints \"webhook PORT\"\n"
           "  -h, --help          this text\n"
           "\n"
           "Keys of a server (the same in OPTIONS and FILE; in OPTIONS values cannot contain "
           "commas):\n";
    out << optionKeysHelp();
    out << "\nKeys of the master server ([Master], --master):\n";
    out << masterKeysHelp();
    out << "\nKeys of the generated servers ([Many], --many):\n";
    out << manyKeysHelp();
    out << "\nKeys of the webhook endpoint ([Webhook], --webhook):\n";
    out << webhookKeysHelp();
    out << "\n"
           "Example lab.ini:\n"
           "  [Capture Lab]\n"
           "  port = 7777\n"
           "  gametype = CTFGame\n"
           "  players = 12\n"
           "  live = true\n"
           "\n"
           "  [Master]\n"
           "  port = 28900\n"
           "  greeting = secure\n"
           "\n"
           "The master server greets with \\basic\\\\secure\\XXXXXX (a seeded challenge), wants\n"
           "\\gamename\\ut\\location\\0\\validate\\VVVVVVVV\\final\\ computed with the game key\n"
           "and closes the connection on a wrong one; then \\list\\\\gamename\\ut\\final\\ gets\n"
           "\\ip\\127.0.0.1:QUERYPORT per server and \\final\\.\n"
           "\n"
           "Faults met on real servers, reproduced:\n"
           "  hostport=7777      behind port forwarding: reports game port 7777 while it\n"
           "                     listens on its own port + 1\n"
           "  names=echo;echo_replay;hostname;final\n"
           "                     players named like the words of the protocol\n"
           "  spectators=2       the status lists the newest player pawns first and stops\n"
           "                     after numplayers of them: the spectators, who came last,\n"
           "                     take places and the oldest players are left out; player\n"
           "                     properties answer for every player pawn, oldest first\n"
           "  order=reverse      every reply's datagrams arrive last first (order=shuffle:\n"
           "                     in a seeded random order)\n"
           "  version=469,gametype=CTFGame,players=64,maxplayers=64,spectators=2,longnames=1\n"
           "                     asked for all four player properties, answers about 22 KB\n"
           "                     in 25 datagrams, beyond a 16000-byte reply buffer\n"
           "\n"
           "Exit status: 0 after a signal, 1 when a port cannot be bound, 2 on a bad "
           "configuration.\n";
    return out.str();
}

} // namespace utlab
