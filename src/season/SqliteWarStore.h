#pragma once

#include "season/Sqlite.h"
#include "season/WarStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace season {

// The store's file, beside the settings file.
inline constexpr std::string_view kWarDatabase = "wars.db";

// The wars in one SQLite file. The database runs in WAL mode with
// synchronous=FULL: a war is written a few times a night, so the sync of
// every commit costs nothing worth saving, and a war whose write returned
// survives a crash of the program and a loss of power alike (NORMAL may lose
// the last commits to a power loss). Foreign keys are on: a war's maps and
// players go with it.
class SqliteWarStore final : public WarStore {
public:
    // Opens the file, creating it when missing, and brings its schema up to
    // date. nullptr and a message for the user when that fails: a file that
    // is no database, a database of another program or of a newer version
    // of this one, a file that cannot be read or written.
    [[nodiscard]] static std::unique_ptr<SqliteWarStore> open(const std::filesystem::path& file,
                                                              std::string& error);

    [[nodiscard]] std::optional<std::string> putWar(const war::WarNight& night) override;
    [[nodiscard]] std::optional<std::string>
    putImported(const std::vector<std::pair<war::WarNight, FileStamp>>& wars) override;
    [[nodiscard]] bool wasImported(const FileStamp& file) override;
    [[nodiscard]] StoredWars wars(bool withCourses) override;
    [[nodiscard]] std::optional<war::WarNight> war(const std::string& id,
                                                   std::string* error = nullptr) override;
    [[nodiscard]] std::int64_t warCount() override;

    // The wars a league's database has not got: every war written is noted
    // as waiting, in the same transaction (with a league or without one, so
    // that a reporter that joins a league brings its season along, the wars
    // of the command line's import among them); LeagueStore sends them.
    struct Queued {
        std::string id;
        std::int64_t written = 0; // the number of the war's latest write
    };
    // The waiting wars, the earliest start first; at most `limit`.
    [[nodiscard]] std::vector<Queued> queued(std::size_t limit, std::string* error = nullptr);
    [[nodiscard]] std::int64_t queuedCount();
    // The war has reached the league: off the queue, unless it was written
    // again since (then its newer version waits).
    [[nodiscard]] std::optional<std::string> unqueue(const Queued& war);

    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
    // The store's own connection, for a look at its settings.
    [[nodiscard]] sql::Database& connection() { return m_db; }

private:
    SqliteWarStore(sql::Database db, std::filesystem::path file);
    // Runs `write` in one transaction: committed when it returns nothing,
    // rolled back otherwise.
    template <typename Write> [[nodiscard]] std::optional<std::string> inTransaction(Write write);
    [[nodiscard]] StoredWars read(const std::string* onlyId, bool withCourses);

    sql::Database m_db;
    std::filesystem::path m_file;
};

} // namespace season
