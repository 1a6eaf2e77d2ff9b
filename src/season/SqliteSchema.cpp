#include "season/SqliteSchema.h"

#include <string_view>

namespace season {

namespace {

// Texts are UTF-8; frags, times and counts whole numbers; times in ms since
// 1970 (UTC) or in seconds of level time. A war's maps and their players go
// with it.
constexpr std::string_view kStep1 = R"(
CREATE TABLE wars (
    id             TEXT PRIMARY KEY,
    server_address TEXT NOT NULL,
    server_name    TEXT NOT NULL,
    started_ms     INTEGER NOT NULL,
    stopped_ms     INTEGER,
    team_a         TEXT NOT NULL,
    team_b         TEXT NOT NULL,
    maps_a         INTEGER NOT NULL,
    maps_b         INTEGER NOT NULL
);
CREATE TABLE maps (
    war_id         TEXT NOT NULL REFERENCES wars(id) ON DELETE CASCADE,
    seq            INTEGER NOT NULL,
    map            TEXT NOT NULL,
    title          TEXT NOT NULL,
    game_type      TEXT NOT NULL,
    server_name    TEXT NOT NULL,
    team_a         TEXT NOT NULL,
    team_b         TEXT NOT NULL,
    total_a        INTEGER NOT NULL,
    total_b        INTEGER NOT NULL,
    winner         TEXT NOT NULL CHECK (winner IN ('a', 'b', 'draw')),
    level_seconds  INTEGER NOT NULL,
    seconds_played INTEGER NOT NULL,
    time_limit     INTEGER NOT NULL,
    frag_limit     INTEGER NOT NULL,
    ended_ms       INTEGER NOT NULL,
    war_graph      TEXT,
    player_graph   TEXT,
    course         BLOB,
    PRIMARY KEY (war_id, seq)
);
CREATE TABLE players (
    war_id         TEXT NOT NULL,
    map_seq        INTEGER NOT NULL,
    seq            INTEGER NOT NULL,
    name           TEXT NOT NULL,
    team           INTEGER NOT NULL,
    frags          INTEGER NOT NULL,
    ping           INTEGER NOT NULL,
    seconds_played INTEGER NOT NULL,
    series         BLOB,
    PRIMARY KEY (war_id, map_seq, seq),
    FOREIGN KEY (war_id, map_seq) REFERENCES maps(war_id, seq) ON DELETE CASCADE
);
)";

// The import keeps what it took, so each archive file is read once (and
// again when it changed).
constexpr std::string_view kStep2 = R"(
CREATE TABLE imports (
    file        TEXT PRIMARY KEY,
    size        INTEGER NOT NULL,
    modified_ns INTEGER NOT NULL,
    war_id      TEXT NOT NULL
);
CREATE INDEX wars_by_start ON wars(started_ms);
)";

// The wars a league's database has not got yet: each with the number of
// its latest write, so that a war written again while it was being sent
// stays queued. The wars written before this step wait as well.
constexpr std::string_view kStep3 = R"(
CREATE TABLE league_queue (
    war_id  TEXT PRIMARY KEY REFERENCES wars(id) ON DELETE CASCADE,
    written INTEGER NOT NULL
);
INSERT INTO league_queue (war_id, written) SELECT id, rowid FROM wars;
)";

constexpr std::string_view kSteps[] = {kStep1, kStep2, kStep3};
static_assert(std::size(kSteps) == kSchemaVersion);

} // namespace

std::optional<std::string> migrate(sql::Database& db, int target) {
    const auto current = db.integer("PRAGMA user_version");
    if (!current) {
        return db.error();
    }
    for (int version = static_cast<int>(*current) + 1;
         version <= target && version <= kSchemaVersion; ++version) {
        if (!db.exec("BEGIN IMMEDIATE")) {
            return db.error();
        }
        const bool done = db.exec(kSteps[version - 1]) &&
                          db.exec("PRAGMA application_id = " + std::to_string(kApplicationId)) &&
                          db.exec("PRAGMA user_version = " + std::to_string(version)) &&
                          db.exec("COMMIT");
        if (!done) {
            std::string error = "step to version " + std::to_string(version) + ": " + db.error();
            (void)db.exec("ROLLBACK");
            return error;
        }
    }
    return std::nullopt;
}

} // namespace season
