/*
 * Validates and fills in a ServerOptions and derives its wire Dialect. completed checks each
 * field's range and throws a ConfigError naming the server. It then replaces zero, negative or
 * empty placeholders with values from the game type table, the name's hash or the map table.
 * dialectOf turns the version and the echo and charset choices into the flags the status blocks
 * consult.
 */
#include "ServerOptions.h"

#include <algorithm>
#include <array>

namespace utlab {
namespace {

// Per game type: whether it is a team game, its usual goal team score, and the map used when none
// is set.
struct GameTypeInfo {
    std::string_view className;
    bool team;
    int goalTeamScore;
    std::string_view mapName;
};

constexpr std::array<GameTypeInfo, 6> kGameTypes = {{
    {"DeathMatchPlus", false, 0, "DM-Deck16]["},
    {"LastManStanding", false, 0, "DM-Morpheus"},
    {"TeamGamePlus", true, 60, "DM-Curse]["},
    {"CTFGame", true, 3, "CTF-Face"},
    {"Domination", true, 100, "DOM-Sesmar"},
    {"Assault", true, 0, "AS-Frigate"},
}};

const GameTypeInfo* findGameType(std::string_view className) {
    // An exact, case-sensitive match on the class name; returns nullptr when none matches.
    const auto it = std::ranges::find(kGameTypes, className, &GameTypeInfo::className);
    return it == kGameTypes.end() ? nullptr : &*it;
}

struct StockMap {
    std::string_view name;
    std::string_view title;
};

constexpr std::array<StockMap, 8> kStockMaps = {{
    {"CTF-Face", "Facing Worlds"},
    {"CTF-LavaGiant", "Lava Giant"},
    {"DM-Deck16][", "Deck16]["},
    {"DM-Morpheus", "Morpheus"},
    {"DM-Tempest", "Tempest"},
    {"DM-Turbine", "Turbine"},
    {"DM-Curse][", "Curse]["},
    {"AS-Frigate", "Frigate"},
}};

// The stock title, or for other maps the part after the prefix ("CTF-Coret" -> "Coret").
std::string titleFromMap(std::string_view mapName) {
    const auto stock = std::ranges::find(kStockMaps, mapName, &StockMap::name);
    if (stock != kStockMaps.end()) {
        return std::string(stock->title);
    }
    const std::size_t dash = mapName.find('-');
    // A name without a dash is used whole, and only the first dash splits, so "DM-A-B" gives
    // "A-B".
    return std::string(dash == std::string_view::npos ? mapName : mapName.substr(dash + 1));
}

std::uint64_t seedFromName(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ULL; // FNV-1a
    for (const char c : name) {
        // The arithmetic is unsigned, so the multiplication wraps modulo 2^64.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return hash;
}

void require(bool condition, const ServerOptions& options, const std::string& what) {
    if (!condition) {
        throw ConfigError("server \"" + options.name + "\": " + what);
    }
}

} // namespace

Dialect dialectOf(const ServerOptions& options) {
    Dialect dialect;
    dialect.gameRevision = options.version >= 469;
    dialect.listsBots = options.version >= 469;
    dialect.stripBackslashes = options.version >= 451;
    // Auto follows the version, and an explicit choice overrides it. A 436 server on auto answers
    // with plain echo and Latin-1; a 469 one answers with echo_replay and UTF-8.
    dialect.echoReplay = options.echo == EchoStyle::Auto ? options.version >= 451
                                                         : options.echo == EchoStyle::Replay;
    dialect.finalFirst = options.oldOrder;
    const bool utf8 = options.charset == NameCharset::Auto ? options.version >= 469
                                                           : options.charset == NameCharset::Utf8;
    dialect.charset = utf8 ? Charset::Utf8 : Charset::Latin1;
    return dialect;
}

bool isTeamGame(std::string_view gameType) {
    const GameTypeInfo* info = findGameType(gameType);
    return info != nullptr && info->team;
}

ServerOptions completed(ServerOptions options) {
    const GameTypeInfo* info = findGameType(options.gameType);
    require(info != nullptr, options,
            "unknown game type \"" + options.gameType +
                "\" (DeathMatchPlus, LastManStanding, TeamGamePlus, CTFGame, Domination, Assault)");
    require(options.version == 436 || options.version == 451 || options.version == 469, options,
            "version must be 436, 451 or 469");
    // The query port is the game port plus one, so 65535 would leave it no room in 16 bits.
    require(options.gamePort < 65535, options, "the game port must be below 65535");
    // Raised to the name count before the check, so five names with players=2 give 5.
    options.players = std::max(options.players, static_cast<int>(options.playerNames.size()));
    require(options.players >= 0 && options.players <= kMaxPlayers, options,
            "players must be 0 to 64");
    require(options.bots >= 0 && options.bots <= kMaxListed, options, "bots must be 0 to 32");
    require(options.spectators >= 0 && options.spectators <= kMaxListed, options,
            "spectators must be 0 to 32");
    if (options.maxPlayers == 0) {
        // Filled only after players and bots pass their checks: 20 players and 4 bots give 24,
        // while 3 and 2 give 16. Spectators are not counted against the slots.
        options.maxPlayers = std::max(16, options.players + options.bots);
    }
    require(options.maxPlayers >= options.players + options.bots && options.maxPlayers <= 64,
            options, "maxplayers must hold the players and bots (and be at most 64)");
    require(options.pace >= 1 && options.pace <= 100, options, "pace must be 1 to 100");
    require(options.timeLimit >= 0 && options.fragLimit >= 0, options,
            "timelimit and fraglimit must not be negative");
    require(options.latencyMs >= 0 && options.latencyMs <= 10000, options,
            "latency must be 0 to 10000 ms");
    require(options.loss >= 0.0 && options.loss <= 1.0, options, "loss must be 0 to 1");
    require(options.reorder >= 0.0 && options.reorder <= 1.0, options, "reorder must be 0 to 1");
    if (options.seed == 0) {
        options.seed = seedFromName(options.name);
    }
    if (options.goalTeamScore < 0) {
        // info is non-null here, because require threw otherwise.
        options.goalTeamScore = info->goalTeamScore;
    }
    if (options.mapName.empty()) {
        options.mapName = info->mapName;
    }
    if (options.mapTitle.empty()) {
        // Comes after the map default, so the title follows the stock map chosen for the game
        // type.
        options.mapTitle = titleFromMap(options.mapName);
    }
    return options;
}

} // namespace utlab
