/*
 * Stores each war night in a SQLite file as a wars row, one maps row per map and one players row
 * per player, with courses as SeriesBlob blobs, and reads them back. Every write runs inside
 * inTransaction. There a WarWriter prepares its statements once and replaces a war whole: it
 * deletes the war's maps and players, writes them again, and gives its league_queue entry a fresh
 * write number. queued and unqueue use that number, so a war rewritten while it is being sent
 * stays queued. open checks the file's identity and version, switches it to WAL and migrates it
 * before any read or write.
 */
#include "season/SqliteWarStore.h"

#include "season/SeriesBlob.h"
#include "season/SqliteSchema.h"
#include "toolkit/NativePath.h"
#include "toolkit/Utf8.h"

#include <unordered_map>
#include <utility>

namespace season {

namespace {

// Draw, and any value outside the listed cases, gives "draw"; all three results are values that
// the maps table's CHECK allows.
std::string winnerText(war::MapWinner winner) {
    switch (winner) {
    case war::MapWinner::TeamA:
        return "a";
    case war::MapWinner::TeamB:
        return "b";
    case war::MapWinner::Draw:
        break;
    }
    return "draw";
}

// The prepared statements of one transaction's writes.
class WarWriter {
public:
    // The queue upsert gives every write the next number above the largest in the table (1 for an
    // empty table; 8 when the largest is 7), whether the war was queued already or not.
    explicit WarWriter(sql::Database& db)
        : m_db(db), m_queue(db, R"(INSERT INTO league_queue (war_id, written)
                         VALUES (?1, (SELECT coalesce(max(written), 0) + 1 FROM league_queue))
                         ON CONFLICT (war_id) DO UPDATE SET written = excluded.written)"),
          m_clear(db, "DELETE FROM maps WHERE war_id = ?1"),
          m_war(db, R"(INSERT INTO wars (id, server_address, server_name, started_ms, stopped_ms,
                                          team_a, team_b, maps_a, maps_b)
                        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
                        ON CONFLICT (id) DO UPDATE SET
                          server_address = excluded.server_address,
                          server_name = excluded.server_name, started_ms = excluded.started_ms,
                          stopped_ms = excluded.stopped_ms, team_a = excluded.team_a,
                          team_b = excluded.team_b, maps_a = excluded.maps_a,
                          maps_b = excluded.maps_b)"),
          m_map(db, R"(INSERT INTO maps (war_id, seq, map, title, game_type, server_name, team_a,
                                         team_b, total_a, total_b, winner, level_seconds,
                                         seconds_played, time_limit, frag_limit, ended_ms,
                                         war_graph, player_graph, course)
                       VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,
                               ?16, ?17, ?18, ?19))"),
          m_player(db, R"(INSERT INTO players (war_id, map_seq, seq, name, team, frags, ping,
                                               seconds_played, series)
                          VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))"),
          m_import(db, R"(INSERT INTO imports (file, size, modified_ns, war_id)
                          VALUES (?1, ?2, ?3, ?4)
                          ON CONFLICT (file) DO UPDATE SET size = excluded.size,
                            modified_ns = excluded.modified_ns, war_id = excluded.war_id)") {}

    // A statement that failed to prepare fails the whole write with the connection's message;
    // m_queue is checked where it is run.
    [[nodiscard]] std::optional<std::string> put(const war::WarNight& night) {
        if (!m_clear.ok() || !m_war.ok() || !m_map.ok() || !m_player.ok()) {
            return m_db.error();
        }
        const std::string id = warIdOf(night);
        const auto text = [](std::string_view bytes) { return tk::utf8Of(bytes); };
        // Deleting the war's maps first also removes their players through ON DELETE CASCADE,
        // which open enables with foreign_keys. A night with fewer maps or players than its last
        // write therefore leaves no stale rows.
        m_clear.bind(1, id);
        if (!m_clear.run()) {
            return m_db.error();
        }
        // An upsert keeps the existing wars row in place, so the league_queue row that references
        // it is left alone.
        m_war.bind(1, id)
            .bind(2, text(night.serverAddress))
            .bind(3, text(night.hostname))
            .bind(4, night.startedAt)
            .bind(6, text(night.teamAName()))
            .bind(7, text(night.teamBName()))
            .bind(8, std::int64_t{night.mapsWonByA()})
            .bind(9, std::int64_t{night.mapsWonByB()});
        // A stop time of 0 is stored as NULL; read() turns NULL back into 0.
        if (night.stoppedAt != 0) {
            m_war.bind(5, night.stoppedAt);
        } else {
            m_war.bindNull(5);
        }
        if (!m_war.run()) {
            return m_db.error();
        }
        for (std::size_t m = 0; m < night.maps.size(); ++m) {
            const war::MapResult& map = night.maps[m];
            // seq is the map's index in night.maps; read() only accepts maps whose seqs run 0, 1,
            // 2 without gaps.
            const auto seq = static_cast<std::int64_t>(m);
            // Courses are stored only when they hold one series per player, because series p is
            // written beside player p; otherwise the map and its players get NULL blobs.
            const bool course =
                map.course != nullptr && map.course->players.size() == map.players.size();
            m_map.bind(1, id)
                .bind(2, seq)
                .bind(3, text(map.map))
                .bind(4, text(map.maptitle))
                .bind(5, text(map.gametype))
                .bind(6, text(map.hostname))
                .bind(7, text(map.teamAName))
                .bind(8, text(map.teamBName))
                .bind(9, map.teamATotal)
                .bind(10, map.teamBTotal)
                .bind(11, winnerText(map.winner()))
                .bind(12, std::int64_t{map.levelSeconds})
                .bind(13, std::int64_t{map.secondsPlayed})
                .bind(14, std::int64_t{map.timelimit})
                .bind(15, std::int64_t{map.fraglimit})
                .bind(16, map.endedAt);
            bindOptionalText(m_map, 17, map.warGraphFile);
            bindOptionalText(m_map, 18, map.playerGraphFile);
            if (course) {
                m_map.bindBlob(19, teamCourseBlob(*map.course));
            } else {
                m_map.bindNull(19);
            }
            if (!m_map.run()) {
                return m_db.error();
            }
            // Player seq is its index in map.players, so read() rebuilds the list in the same
            // order.
            for (std::size_t p = 0; p < map.players.size(); ++p) {
                const war::PlayerResult& player = map.players[p];
                m_player.bind(1, id)
                    .bind(2, seq)
                    .bind(3, static_cast<std::int64_t>(p))
                    .bind(4, text(player.name))
                    .bind(5, std::int64_t{player.team})
                    .bind(6, std::int64_t{player.frags})
                    .bind(7, std::int64_t{player.ping})
                    .bind(8, std::int64_t{player.secondsPlayed});
                if (course) {
                    m_player.bindBlob(9, seriesBlob(map.course->players[p]));
                } else {
                    m_player.bindNull(9);
                }
                if (!m_player.run()) {
                    return m_db.error();
                }
            }
        }
        // Not sent to a league yet (whether there is one or not: a
        // reporter that joins a league brings its season along).
        m_queue.bind(1, id);
        if (!m_queue.ok() || !m_queue.run()) {
            return m_db.error();
        }
        return std::nullopt;
    }

    [[nodiscard]] std::optional<std::string> noteImport(const FileStamp& file,
                                                        const std::string& id) {
        // An upsert, so a file read again after it changed replaces its size, time and war instead
        // of conflicting.
        m_import.bind(1, file.name).bind(2, file.size).bind(3, file.modified).bind(4, id);
        if (!m_import.ok() || !m_import.run()) {
            return m_db.error();
        }
        return std::nullopt;
    }

private:
    // Empty text is stored as NULL; Statement::text returns an empty string for NULL, so the value
    // reads back unchanged.
    static void bindOptionalText(sql::Statement& statement, int index, const std::string& text) {
        if (text.empty()) {
            statement.bindNull(index);
        } else {
            statement.bind(index, tk::utf8Of(text));
        }
    }

    sql::Database& m_db;
    sql::Statement m_queue;
    sql::Statement m_clear;
    sql::Statement m_war;
    sql::Statement m_map;
    sql::Statement m_player;
    sql::Statement m_import;
};

} // namespace

SqliteWarStore::SqliteWarStore(sql::Database db, std::filesystem::path file)
    : m_db(std::move(db)), m_file(std::move(file)) {}

std::unique_ptr<SqliteWarStore> SqliteWarStore::open(const std::filesystem::path& file,
                                                     std::string& error) {
    const std::string where = "The war database " + tk::utf8FromPath(file);
    sql::Database db;
    // SQLite takes UTF-8 file names on every system.
    if (!db.open(tk::utf8FromPath(file))) {
        error = where + " cannot be opened: " + db.error();
        return nullptr;
    }
    // The first read of the file: a file that is no database fails here.
    const auto application = db.integer("PRAGMA application_id");
    const auto version = db.integer("PRAGMA user_version");
    if (!application || !version) {
        error = where + " cannot be read: " + db.error();
        return nullptr;
    }
    // A different application id is accepted only for a brand-new file: id 0, version 0 and no
    // schema objects. migrate then stamps the id. Any other mismatch is refused instead of built
    // over.
    if (*application != kApplicationId) {
        const auto tables = db.integer("SELECT count(*) FROM sqlite_schema");
        if (*application != 0 || *version != 0 || !tables || *tables != 0) {
            error = where + " is not a war database of this program; move it away and it is "
                            "made anew (the wars come back from the archive files)";
            return nullptr;
        }
    }
    // A newer schema is refused rather than read, since this build has steps only up to its own
    // version.
    if (*version > kSchemaVersion) {
        error = where + " was written by a newer version of this program (schema " +
                std::to_string(*version) + ", this one knows up to " +
                std::to_string(kSchemaVersion) + ")";
        return nullptr;
    }
    // Setting journal_mode answers with the resulting mode as a row; any answer other than "wal"
    // means the switch did not happen.
    const auto journal = [&]() -> std::string {
        sql::Statement mode(db, "PRAGMA journal_mode = WAL");
        return mode.ok() && mode.step() ? mode.text(0) : std::string();
    }();
    // foreign_keys is per connection and off unless set, and the cascading deletes in
    // WarWriter::put depend on it.
    if (journal != "wal" || !db.exec("PRAGMA synchronous = FULL") ||
        !db.exec("PRAGMA foreign_keys = ON")) {
        error = where + " cannot be set up: " + db.error();
        return nullptr;
    }
    // Runs each missing step up to kSchemaVersion; a fresh file goes from 0 to 3 here.
    if (auto failed = migrate(db)) {
        error = where + " cannot be brought up to date: " + *failed;
        return nullptr;
    }
    return std::unique_ptr<SqliteWarStore>(new SqliteWarStore(std::move(db), file));
}

template <typename Write> std::optional<std::string> SqliteWarStore::inTransaction(Write write) {
    // IMMEDIATE takes the write lock at BEGIN, so a competing writer waits out the busy timeout
    // here instead of failing partway through the writes.
    if (!m_db.exec("BEGIN IMMEDIATE")) {
        return "The war database " + tk::utf8FromPath(m_file) +
               " cannot be written: " + m_db.error();
    }
    std::optional<std::string> failed = write();
    // A failed COMMIT is handled like a failed write and rolled back.
    if (!failed && !m_db.exec("COMMIT")) {
        failed = m_db.error();
    }
    if (failed) {
        (void)m_db.exec("ROLLBACK");
        return "The war database " + tk::utf8FromPath(m_file) + " cannot be written: " + *failed;
    }
    return std::nullopt;
}

std::optional<std::string> SqliteWarStore::putWar(const war::WarNight& night) {
    // The writer is a temporary inside the lambda, so its statements are finalized before COMMIT
    // runs.
    return inTransaction([&] { return WarWriter(m_db).put(night); });
}

std::optional<std::string>
SqliteWarStore::putImported(const std::vector<std::pair<war::WarNight, FileStamp>>& wars) {
    // All wars and their import notes share one transaction: one failure rolls back every war and
    // every note, so no file is marked imported without its war.
    return inTransaction([&]() -> std::optional<std::string> {
        WarWriter writer(m_db);
        for (const auto& [night, file] : wars) {
            if (auto failed = writer.put(night)) {
                return failed;
            }
            if (auto failed = writer.noteImport(file, warIdOf(night))) {
                return failed;
            }
        }
        return std::nullopt;
    });
}

bool SqliteWarStore::wasImported(const FileStamp& file) {
    // A file counts as imported only when its row matches both size and modification time; a
    // missing row or any change gives false, so the file is read again.
    sql::Statement seen(m_db, "SELECT size, modified_ns FROM imports WHERE file = ?1");
    seen.bind(1, file.name);
    return seen.ok() && seen.step() && seen.integer(0) == file.size &&
           seen.integer(1) == file.modified;
}

std::vector<SqliteWarStore::Queued> SqliteWarStore::queued(std::size_t limit, std::string* error) {
    std::vector<Queued> out;
    // Oldest wars first by start time, with id breaking ties, at most limit rows.
    sql::Statement waiting(m_db, "SELECT q.war_id, q.written FROM league_queue q JOIN wars w ON "
                                 "w.id = q.war_id ORDER BY w.started_ms, w.id LIMIT ?1");
    waiting.bind(1, static_cast<std::int64_t>(limit));
    while (waiting.ok() && waiting.step()) {
        out.push_back({waiting.text(0), waiting.integer(1)});
    }
    // After a step error the rows read so far are still returned; the message is stored only when
    // the caller passed a place for it.
    if ((!waiting.ok() || !waiting.done()) && error != nullptr) {
        *error =
            "The war database " + tk::utf8FromPath(m_file) + " cannot be read: " + m_db.error();
    }
    return out;
}

std::int64_t SqliteWarStore::queuedCount() {
    // A failed query reads as 0.
    return m_db.integer("SELECT count(*) FROM league_queue").value_or(0);
}

std::optional<std::string> SqliteWarStore::unqueue(const Queued& war) {
    // Matching written as well as id deletes the entry only if no write came after queued() read
    // it. If queued gave written 7 and put has since set 8, this deletes nothing, and the war
    // stays queued.
    sql::Statement remove(m_db, "DELETE FROM league_queue WHERE war_id = ?1 AND written = ?2");
    remove.bind(1, war.id).bind(2, war.written);
    if (!remove.ok() || !remove.run()) {
        return "The war database " + tk::utf8FromPath(m_file) +
               " cannot be written: " + m_db.error();
    }
    return std::nullopt;
}

std::int64_t SqliteWarStore::warCount() {
    return m_db.integer("SELECT count(*) FROM wars").value_or(0);
}

StoredWars SqliteWarStore::wars(bool withCourses) {
    return read(nullptr, withCourses);
}

std::optional<war::WarNight> SqliteWarStore::war(const std::string& id, std::string* error) {
    // Reads with courses. An unknown id gives nullopt with an empty error; a failed read gives
    // nullopt with the error set.
    StoredWars found = read(&id, true);
    if (error != nullptr) {
        *error = found.error;
    }
    if (found.wars.empty()) {
        return std::nullopt;
    }
    return std::move(found.wars.front().night);
}

StoredWars SqliteWarStore::read(const std::string* onlyId, bool withCourses) {
    StoredWars out;
    // Maps and players are filtered by war_id and wars by id, all bound to the same value below.
    const std::string where = onlyId != nullptr ? " WHERE war_id = ?1" : "";
    sql::Statement wars(m_db, std::string("SELECT id, server_address, server_name, started_ms, "
                                          "stopped_ms FROM wars") +
                                  (onlyId != nullptr ? " WHERE id = ?1" : "") +
                                  " ORDER BY started_ms, id");
    sql::Statement maps(
        m_db, std::string("SELECT war_id, seq, map, title, game_type, server_name, team_a, "
                          "team_b, total_a, total_b, level_seconds, seconds_played, time_limit, "
                          "frag_limit, ended_ms, war_graph, player_graph, ") +
                  (withCourses ? "course" : "NULL") + " FROM maps" + where +
                  " ORDER BY war_id, seq");
    sql::Statement players(m_db, std::string("SELECT war_id, map_seq, name, team, frags, ping, "
                                             "seconds_played, ") +
                                     (withCourses ? "series" : "NULL") + " FROM players" + where +
                                     " ORDER BY war_id, map_seq, seq");
    if (!wars.ok() || !maps.ok() || !players.ok()) {
        out.error =
            "The war database " + tk::utf8FromPath(m_file) + " cannot be read: " + m_db.error();
        return out;
    }
    if (onlyId != nullptr) {
        wars.bind(1, *onlyId);
        maps.bind(1, *onlyId);
        players.bind(1, *onlyId);
    }
    // Reads of one snapshot: a write between them is not half seen.
    (void)m_db.exec("BEGIN");
    std::unordered_map<std::string, std::size_t> index;
    // Wars are read first so index can map each id to its slot; maps and players rows whose war is
    // not in the result are skipped.
    while (wars.step()) {
        StoredWar w;
        w.id = wars.text(0);
        w.night.serverAddress = wars.text(1);
        w.night.hostname = wars.text(2);
        w.night.startedAt = wars.integer(3);
        w.night.stoppedAt = wars.isNull(4) ? 0 : wars.integer(4);
        index.emplace(w.id, out.wars.size());
        out.wars.push_back(std::move(w));
    }
    // Courses being read, by war and map; a map whose blobs are not all
    // whole is read without its course.
    std::vector<std::vector<std::shared_ptr<war::MapCourse>>> courses(out.wars.size());
    std::vector<std::vector<bool>> broken(out.wars.size());
    while (maps.step()) {
        const auto found = index.find(maps.text(0));
        // Maps arrive ordered by seq, and each is accepted only when its seq equals the number
        // already read for its war. Seqs 0, 1, 3 keep maps 0 and 1 and drop 3.
        if (found == index.end() ||
            maps.integer(1) !=
                static_cast<std::int64_t>(out.wars[found->second].night.maps.size())) {
            continue;
        }
        war::MapResult map;
        map.map = maps.text(2);
        map.maptitle = maps.text(3);
        map.gametype = maps.text(4);
        map.hostname = maps.text(5);
        map.teamAName = maps.text(6);
        map.teamBName = maps.text(7);
        map.teamATotal = maps.integer(8);
        map.teamBTotal = maps.integer(9);
        map.levelSeconds = static_cast<std::int32_t>(maps.integer(10));
        map.secondsPlayed = static_cast<std::int32_t>(maps.integer(11));
        map.timelimit = static_cast<std::int32_t>(maps.integer(12));
        map.fraglimit = static_cast<std::int32_t>(maps.integer(13));
        map.endedAt = maps.integer(14);
        map.warGraphFile = maps.text(15);
        map.playerGraphFile = maps.text(16);
        std::shared_ptr<war::MapCourse> course;
        // With withCourses false the column was selected as NULL, so no course is built; a blob
        // that fails to decode leaves the map without a course.
        if (!maps.isNull(17)) {
            course = std::make_shared<war::MapCourse>();
            if (!readTeamCourseBlob(maps.blob(17), *course)) {
                course.reset();
            }
        }
        out.wars[found->second].night.maps.push_back(std::move(map));
        courses[found->second].push_back(std::move(course));
        // courses and broken stay parallel to night.maps, one slot for each map accepted.
        broken[found->second].push_back(false);
    }
    while (players.step()) {
        const auto found = index.find(players.text(0));
        if (found == index.end()) {
            continue;
        }
        auto& night = out.wars[found->second].night;
        const std::int64_t seq = players.integer(1);
        // Players of a map that was not accepted are dropped.
        if (seq < 0 || seq >= static_cast<std::int64_t>(night.maps.size())) {
            continue;
        }
        const auto m = static_cast<std::size_t>(seq);
        war::PlayerResult player;
        player.name = players.text(2);
        player.team = static_cast<std::int32_t>(players.integer(3));
        player.frags = static_cast<std::int32_t>(players.integer(4));
        player.ping = static_cast<std::int32_t>(players.integer(5));
        player.secondsPlayed = static_cast<std::int32_t>(players.integer(6));
        night.maps[m].players.push_back(std::move(player));
        // A NULL or undecodable series marks the map broken, because the series after it would no
        // longer line up with their players.
        if (auto& course = courses[found->second][m]) {
            auto series = players.isNull(7) ? std::nullopt : seriesOfBlob(players.blob(7));
            if (series) {
                course->players.push_back(std::move(*series));
            } else {
                broken[found->second][m] = true;
            }
        }
    }
    // done() is false for a statement whose last step was an error, so any failed read discards
    // every war.
    const bool failed = !wars.done() || !maps.done() || !players.done();
    (void)m_db.exec("COMMIT");
    if (failed) {
        out.error =
            "The war database " + tk::utf8FromPath(m_file) + " cannot be read: " + m_db.error();
        out.wars.clear();
        return out;
    }
    for (std::size_t w = 0; w < out.wars.size(); ++w) {
        auto& night = out.wars[w].night;
        for (std::size_t m = 0; m < night.maps.size(); ++m) {
            auto& course = courses[w][m];
            // A course is attached only when whole: not broken and holding one series per player,
            // the same rule put() applied when storing it.
            if (course && !broken[w][m] && course->players.size() == night.maps[m].players.size()) {
                night.maps[m].course = std::move(course);
            }
        }
    }
    return out;
}

} // namespace season
