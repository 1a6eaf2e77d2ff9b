#pragma once

#include "war/WarNight.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace season {

// The id of a war in the store: the start of the war in ms since 1970 and
// the watched server, "1765566845000@10.0.0.5:7777". The war archive tells
// wars apart by the same two, so a war written while it is played and the
// same war read back from its archive file are one war.
[[nodiscard]] std::string warIdOf(const war::WarNight& night);

// An archive file as the import saw it: imported again only when it changed.
struct FileStamp {
    std::string name;          // the file name in the archive folder
    std::int64_t size = 0;     // bytes
    std::int64_t modified = 0; // the file's modification time, ns since the clock's epoch
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A war read back from the store.
struct StoredWar {
    std::string id;
    war::WarNight night;
};

// Wars read back, or why they could not be.
struct StoredWars {
    std::vector<StoredWar> wars; // oldest start first
    std::string error;           // empty when they were read
};

// Every war of the season, each kept whole: its maps with their teams,
// totals and winners, and the players of each map with their courses.
// Writing the war of an id that is stored already replaces it.
//
// The store is SQLite (SqliteWarStore) or, for a league of reporters,
// PostgreSQL (PgWarStore) behind a local queue (LeagueStore); the figures
// and the page read it through this interface only.
class WarStore {
public:
    virtual ~WarStore() = default;

    // Writes the war in one transaction: all of it or, on failure, nothing
    // (the stored version stays). A message on failure.
    [[nodiscard]] virtual std::optional<std::string> putWar(const war::WarNight& night) = 0;
    // Writes wars read from archive files and notes each file as imported,
    // all in one transaction.
    [[nodiscard]] virtual std::optional<std::string>
    putImported(const std::vector<std::pair<war::WarNight, FileStamp>>& wars) = 0;
    // Whether that file, as it is now, was imported before.
    [[nodiscard]] virtual bool wasImported(const FileStamp& file) = 0;

    // Every war; with courses, each map also gets its courses back (the
    // figures need none).
    [[nodiscard]] virtual StoredWars wars(bool withCourses) = 0;
    // One war with its courses; nullopt when there is none of that id (or
    // it cannot be read: error says why).
    [[nodiscard]] virtual std::optional<war::WarNight> war(const std::string& id,
                                                           std::string* error = nullptr) = 0;
    [[nodiscard]] virtual std::int64_t warCount() = 0;

    // After a failed call: whether the store is still there, so that the
    // failure was the war's or the statement's own; false when the store
    // could not be reached (a database server that is down or cut off).
    [[nodiscard]] virtual bool reachable() const { return true; }
    // Whether others write into the store too (a league's database): what
    // was read from it may be out of date by the next call.
    [[nodiscard]] virtual bool sharedWithOthers() const { return false; }
};

} // namespace season
