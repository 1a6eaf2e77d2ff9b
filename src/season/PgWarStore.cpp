/*
 * Stores league wars in PostgreSQL through the LibPq table, and each public call connects first
 * when no good connection is held. connect() opens the connection with a TCP user timeout and sets
 * the server's timeouts. It then brings the schema up to date in one transaction held under an
 * advisory lock. putWar() upserts a war's row and replaces its maps and players with multi-row
 * inserts inside one transaction. read() fetches wars, maps and players from one repeatable-read
 * snapshot and rebuilds the nights. PgConnection bounds every wait for an answer with a deadline,
 * and a broken connection is dropped so that the next call connects again.
 */
#include "season/PgWarStore.h"

#include "season/LibPq.h"
#include "season/SeriesBlob.h"
#include "toolkit/Ascii.h"
#include "toolkit/Utf8.h"

#ifdef SKARVELL_HAVE_LIBPQ
#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif
#endif

#include <cerrno>
#include <charconv>
#include <chrono>
#include <unordered_map>
#include <utility>

namespace season {

#ifdef SKARVELL_HAVE_LIBPQ

namespace {

// "Skrv", as the local file's application id: the advisory lock under which
// the schema is brought up to date.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(1399550582)";

// The league's schema: its version is the one row of skarvell_schema, and
// every version up to the last has a step that takes the one before it
// there.
//   1  wars, maps, players (with the courses), wars by their start
constexpr const char* kSteps[] = {R"(
CREATE TABLE wars (
    id             TEXT PRIMARY KEY,
    server_address TEXT NOT NULL,
    server_name    TEXT NOT NULL,
    started_ms     BIGINT NOT NULL,
    stopped_ms     BIGINT,
    team_a         TEXT NOT NULL,
    team_b         TEXT NOT NULL,
    maps_a         INTEGER NOT NULL,
    maps_b         INTEGER NOT NULL,
    written_at     TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX wars_by_start ON wars (started_ms);
CREATE TABLE maps (
    war_id         TEXT NOT NULL REFERENCES wars (id) ON DELETE CASCADE,
    seq            INTEGER NOT NULL,
    map            TEXT NOT NULL,
    title          TEXT NOT NULL,
    game_type      TEXT NOT NULL,
    server_name    TEXT NOT NULL,
    team_a         TEXT NOT NULL,
    team_b         TEXT NOT NULL,
    total_a        BIGINT NOT NULL,
    total_b        BIGINT NOT NULL,
    winner         TEXT NOT NULL CHECK (winner IN ('a', 'b', 'draw')),
    level_seconds  INTEGER NOT NULL,
    seconds_played INTEGER NOT NULL,
    time_limit     INTEGER NOT NULL,
    frag_limit     INTEGER NOT NULL,
    ended_ms       BIGINT NOT NULL,
    war_graph      TEXT,
    player_graph   TEXT,
    course         BYTEA,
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
    series         BYTEA,
    PRIMARY KEY (war_id, map_seq, seq),
    FOREIGN KEY (war_id, map_seq) REFERENCES maps (war_id, seq) ON DELETE CASCADE
);
)"};
// The version is the count of steps, so a new entry in kSteps raises it, and connect() runs the
// steps after the stored version in order.
constexpr int kPgSchemaVersion = static_cast<int>(std::size(kSteps));

// A statement's parameter: text, bytes, or NULL.
struct Param {
    // Unset means SQL NULL: exec passes a null pointer and a length of 0 for it.
    std::optional<std::string> value;
    // When true the value goes with format 1, so bytea is sent as raw bytes and not escaped.
    bool binary = false;
};

// The bytes go through tk::utf8Of first, because every text parameter is sent as text to a TEXT
// column.
Param text(std::string_view bytes) {
    // PostgreSQL's texts hold no NUL: a stray one from a server's reply goes.
    std::string utf8 = tk::utf8Of(bytes);
    std::erase(utf8, '\0');
    return {std::move(utf8), false};
}
Param optionalText(std::string_view bytes) {
    // An empty string becomes NULL, so a map with no graph file stores NULL, and read() gets it
    // back as empty text.
    return bytes.empty() ? Param{} : text(bytes);
}
Param number(std::int64_t value) {
    // Integers go as decimal text, and the server converts them to the column's type.
    return {std::to_string(value), false};
}
Param bytes(std::string value) {
    return {std::move(value), true};
}

// These three strings are the only ones the CHECK on maps.winner accepts.
std::string winnerText(war::MapWinner winner) {
    switch (winner) {
    case war::MapWinner::TeamA:
        return "a";
    case war::MapWinner::TeamB:
        return "b";
    case war::MapWinner::Draw:
        break;
    }
    // Reached for Draw and for any value outside the enum, so the winner column always gets an
    // accepted string.
    return "draw";
}

// libpq's message on one line: its lines, tabs and runs of blanks as one
// blank each.
std::string oneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (blank) {
            // A blank is added only after a non-blank character, so leading blanks are dropped and
            // runs of blanks become one. For example, "ERROR:  x\n  y" becomes "ERROR: x y".
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    // At most one blank can trail here, for example one left by a final newline.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// "($1, $2, ...), ($n, ...)": rows of placeholders from `first`.
std::string placeholders(std::size_t rows, std::size_t columns, std::size_t first = 1) {
    // For example, placeholders(2, 3) gives "($1, $2, $3), ($4, $5, $6)". n keeps counting across
    // rows, so the numbers line up with the flat Param vector that is built row by row.
    std::string out;
    std::size_t n = first;
    for (std::size_t r = 0; r < rows; ++r) {
        out += r == 0 ? "(" : ", (";
        for (std::size_t c = 0; c < columns; ++c) {
            out += (c == 0 ? "$" : ", $") + std::to_string(n++);
        }
        out += ")";
    }
    return out;
}

} // namespace

// The result of one statement, freed with the object.
class PgResult {
public:
    // Takes ownership of result, which may be nullptr for a statement that was never sent or never
    // answered. ok(), error() and rows() treat nullptr as a failure with no rows. The cell readers
    // need a non-null result and a row below rows().
    PgResult(const LibPq& pq, PGresult* result) : m_pq(pq), m_result(result) {}
    ~PgResult() {
        if (m_result != nullptr) {
            m_pq.PQclear(m_result);
        }
    }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    [[nodiscard]] bool ok() const {
        if (m_result == nullptr) {
            return false;
        }
        const ExecStatusType status = m_pq.PQresultStatus(m_result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    [[nodiscard]] std::string error() const {
        // Empty for nullptr, so why() falls back to the connection's message.
        return m_result != nullptr ? oneLine(m_pq.PQresultErrorMessage(m_result)) : std::string();
    }
    [[nodiscard]] int rows() const { return m_result != nullptr ? m_pq.PQntuples(m_result) : 0; }
    [[nodiscard]] bool isNull(int row, int column) const {
        return m_pq.PQgetisnull(m_result, row, column) != 0;
    }
    [[nodiscard]] std::string text(int row, int column) const {
        // libpq gives an empty string for a NULL cell, so a NULL text reads as "".
        return m_pq.PQgetvalue(m_result, row, column);
    }
    [[nodiscard]] std::int64_t integer(int row, int column) const {
        // If from_chars finds no number or the number overflows, it leaves out unchanged. So a
        // NULL, empty or non-numeric cell reads as 0.
        const char* value = m_pq.PQgetvalue(m_result, row, column);
        std::int64_t out = 0;
        (void)std::from_chars(value, value + std::char_traits<char>::length(value), out);
        return out;
    }
    // A bytea column, read in text form.
    [[nodiscard]] std::optional<std::string> bytes(int row, int column) const {
        if (isNull(row, column)) {
            return std::nullopt;
        }
        std::size_t length = 0;
        // Turns the text form of the bytea back into bytes. libpq allocates the buffer, so it is
        // copied and then freed with PQfreemem.
        unsigned char* raw = m_pq.PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(m_pq.PQgetvalue(m_result, row, column)),
            &length);
        // A failed unescape is reported the same way as a NULL cell.
        if (raw == nullptr) {
            return std::nullopt;
        }
        std::string out(reinterpret_cast<const char*>(raw), length);
        m_pq.PQfreemem(raw);
        return out;
    }

private:
    const LibPq& m_pq;
    PGresult* m_result;
};

// One connection to the server, closed with the object. Every statement is
// sent and then waited for at most kAnswerWaitMs: a server (or a way to it)
// that takes a statement and never answers does not hold the program up
// for longer; the connection is given up then.
class PgConnection {
public:
    // Two seconds beyond the server's statement timeout, so the server normally cancels a slow
    // statement and answers first. Only a server that goes silent reaches this limit.
    static constexpr int kAnswerWaitMs = PgWarStore::kStatementTimeoutMs + 2000;

    // Owns conn even when the connection failed, so the destructor's PQfinish also frees a
    // connection that never came up.
    PgConnection(const LibPq& pq, PGconn* conn) : m_pq(pq), m_conn(conn) {}
    ~PgConnection() { m_pq.PQfinish(m_conn); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    [[nodiscard]] bool ok() const {
        // Once m_silence is set the connection stays not ok, even if libpq still reports it open,
        // because an unanswered statement may still be pending on it.
        return m_silence.empty() && m_pq.PQstatus(m_conn) == CONNECTION_OK;
    }
    [[nodiscard]] std::string error() const {
        return m_silence.empty() ? oneLine(m_pq.PQerrorMessage(m_conn)) : m_silence;
    }
    // Statements without parameters (one or several).
    [[nodiscard]] std::unique_ptr<PgResult> exec(const std::string& sql) {
        // A given-up connection sends nothing. The returned result holds nullptr, so it reads as
        // failed, and why() then gives m_silence.
        if (!m_silence.empty() || m_pq.PQsendQuery(m_conn, sql.c_str()) == 0) {
            return std::make_unique<PgResult>(m_pq, nullptr);
        }
        return answer();
    }
    [[nodiscard]] std::unique_ptr<PgResult> exec(const std::string& sql,
                                                 const std::vector<Param>& params) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        // Three parallel arrays hold one entry per parameter. A NULL parameter is a null value
        // pointer, and libpq reads the lengths only for binary parameters.
        for (const Param& p : params) {
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
            formats.push_back(p.binary ? 1 : 0);
        }
        // The final 0 asks for every result column in text format, which is why PgResult::bytes
        // unescapes bytea.
        if (!m_silence.empty() ||
            m_pq.PQsendQueryParams(m_conn, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                   values.data(), lengths.data(), formats.data(), 0) == 0) {
            return std::make_unique<PgResult>(m_pq, nullptr);
        }
        return answer();
    }
    // The message of a failed result, or the connection's when it has none.
    [[nodiscard]] std::string why(const PgResult& result) const {
        std::string text = result.error();
        return text.empty() ? error() : text;
    }

private:
    // The results of what was sent: the first that failed, else the last.
    [[nodiscard]] std::unique_ptr<PgResult> answer() {
        using Clock = std::chrono::steady_clock;
        // One deadline covers the whole answer, not each read, so data that arrives in small
        // pieces cannot stretch the wait past kAnswerWaitMs.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
        PGresult* kept = nullptr;
        bool keptFailed = false;
        while (true) {
            // PQisBusy stays true while PQgetResult would block. Input is consumed only after the
            // socket becomes readable, so no single wait outlasts the time left.
            while (m_pq.PQisBusy(m_conn) != 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                if (left <= 0 || !readable(static_cast<int>(left))) {
                    // The message is kept, so ok() and error() report it from then on. With
                    // kAnswerWaitMs at 32000 it reads "no answer within 32 s", because the
                    // division truncates.
                    m_silence = "no answer within " + std::to_string(kAnswerWaitMs / 1000) + " s";
                    if (kept != nullptr) {
                        m_pq.PQclear(kept);
                    }
                    return std::make_unique<PgResult>(m_pq, nullptr);
                }
                if (m_pq.PQconsumeInput(m_conn) == 0) {
                    break; // the connection broke: its error comes as a result
                }
            }
            // nullptr marks the end of the results for everything that was sent.
            PGresult* result = m_pq.PQgetResult(m_conn);
            if (result == nullptr) {
                break;
            }
            const ExecStatusType status = m_pq.PQresultStatus(result);
            const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
            // After the first failure, later results are still read and freed. This drains the
            // connection for the next statement while the failure stays as the answer.
            if (keptFailed) {
                m_pq.PQclear(result);
                continue;
            }
            // Only one result is held at a time, and the one before it is freed.
            if (kept != nullptr) {
                m_pq.PQclear(kept);
            }
            kept = result;
            keptFailed = failed;
            // A failure on a lost connection ends the loop, since no further results can come.
            if (m_pq.PQstatus(m_conn) != CONNECTION_OK && failed) {
                break;
            }
        }
        return std::make_unique<PgResult>(m_pq, kept);
    }

    // Waits until the connection has something to read, at most `ms`.
    [[nodiscard]] bool readable(int ms) const {
        const int socket = m_pq.PQsocket(m_conn);
        if (socket < 0) {
            return true; // no socket: PQconsumeInput says what became of it
        }
#ifdef _WIN32
        WSAPOLLFD wait{static_cast<SOCKET>(socket), POLLRDNORM, 0};
        // A poll error (-1) also counts as readable, which leaves PQconsumeInput to report it.
        // Only a timeout (0) gives false.
        return ::WSAPoll(&wait, 1, ms) != 0;
#else
        pollfd wait{socket, POLLIN, 0};
        int ready = 0;
        // A signal that interrupts poll restarts the wait.
        do {
            ready = ::poll(&wait, 1, ms);
        } while (ready < 0 && errno == EINTR);
        return ready != 0;
#endif
    }

    const LibPq& m_pq;
    PGconn* m_conn;
    std::string m_silence; // why the connection was given up
};

PgWarStore::PgWarStore(LeagueConnection connection) : m_connection(std::move(connection)) {}

PgWarStore::~PgWarStore() = default;

// The whole message, libpq's part included, passes through maskPasswords with the connection's
// password before it leaves the store.
std::string PgWarStore::failure(const std::string& what, const std::string& why) const {
    return maskPasswords("The league database " + m_connection.describe() + " " + what + ": " + why,
                         m_connection.password);
}

bool PgWarStore::reachable() const {
    // Never connects: it is true only while a connection is held and still ok.
    return m_db != nullptr && m_db->ok();
}

std::optional<std::string> PgWarStore::connect() {
    // A held connection that is still ok is reused. A broken or given-up one is dropped and
    // replaced below.
    if (m_db != nullptr && m_db->ok()) {
        return std::nullopt;
    }
    m_db.reset();
    const LibPq* pq = libPq();
    if (pq == nullptr) {
        return failure("cannot be used", "libpq (Debian: libpq5) cannot be loaded");
    }
    std::vector<const char*> keys;
    std::vector<const char*> values;
    bool userTimeout = false;
    // Every configured option is passed as given. A tcp_user_timeout the user set is kept, and the
    // default below is skipped.
    for (const auto& [key, value] : m_connection.options) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
        userTimeout = userTimeout || key == "tcp_user_timeout";
    }
    // Sent data the server does not acknowledge in time breaks the
    // connection instead of blocking the program.
    const std::string userTimeoutMs = std::to_string(2 * kStatementTimeoutMs);
    // userTimeoutMs is declared outside the if so that the pointer pushed into values stays valid
    // until PQconnectdbParams runs.
    if (!userTimeout) {
        keys.push_back("tcp_user_timeout");
        values.push_back(userTimeoutMs.c_str());
    }
    // Both arrays end with nullptr, as PQconnectdbParams expects. The final 0 stops dbname from
    // being read as a connection string.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The connection is wrapped at once, so PQfinish runs on every return below, including after a
    // failed connect.
    auto db =
        std::make_unique<PgConnection>(*pq, pq->PQconnectdbParams(keys.data(), values.data(), 0));
    if (!db->ok()) {
        return failure("cannot be reached", db->error());
    }
    // The server's notices (a table that exists already, a shutdown) are
    // no news: libpq would print them on stderr.
    const std::string timeouts = "SET statement_timeout = " + std::to_string(kStatementTimeoutMs) +
                                 "; SET lock_timeout = " + std::to_string(kStatementTimeoutMs) +
                                 "; SET client_min_messages = error";
    // All three SETs go in one exec, and answer() returns the first of them that failed.
    if (auto set = db->exec(timeouts); !set->ok()) {
        return failure("cannot be set up", db->why(*set));
    }
    // The schema, by the first program to get the lock.
    if (auto begin = db->exec(std::string("BEGIN; ") + kSchemaLock +
                              "; CREATE TABLE IF NOT EXISTS skarvell_schema "
                              "(version INTEGER NOT NULL)");
        !begin->ok()) {
        return failure("cannot be set up", db->why(*begin));
    }
    // The advisory lock is scoped to the transaction. A second program connecting now waits at
    // that BEGIN batch until this one commits or rolls back, and then finds the version already
    // raised.
    auto version = db->exec("SELECT coalesce(max(version), 0) FROM skarvell_schema");
    if (!version->ok() || version->rows() != 1) {
        const std::string why = db->why(*version);
        (void)db->exec("ROLLBACK");
        return failure("cannot be set up", why);
    }
    // coalesce makes an empty table read as 0, so a fresh database runs every step.
    const std::int64_t current = version->integer(0, 0);
    // A database with a newer schema is rolled back untouched and not altered.
    if (current > kPgSchemaVersion) {
        (void)db->exec("ROLLBACK");
        return failure("cannot be used", "it was made by a newer version of this program (schema " +
                                             std::to_string(current) + ", this one knows up to " +
                                             std::to_string(kPgSchemaVersion) + ")");
    }
    // When current is 0 and there is one step, only kSteps[0] runs. When current equals
    // kPgSchemaVersion, no step runs.
    for (std::int64_t step = current + 1; step <= kPgSchemaVersion; ++step) {
        if (auto done = db->exec(kSteps[step - 1]); !done->ok()) {
            const std::string why = db->why(*done);
            (void)db->exec("ROLLBACK");
            return failure("cannot be brought up to date",
                           "step to version " + std::to_string(step) + ": " + why);
        }
    }
    // The table is rewritten to its one row and the transaction is committed in the same batch,
    // which releases the advisory lock. This happens even when no step ran.
    auto noted = db->exec("DELETE FROM skarvell_schema; INSERT INTO skarvell_schema VALUES (" +
                          std::to_string(kPgSchemaVersion) + "); COMMIT");
    if (!noted->ok()) {
        const std::string why = db->why(*noted);
        (void)db->exec("ROLLBACK");
        return failure("cannot be set up", why);
    }
    // Only a connection that passed every setup step is kept, so a held m_db always has the schema
    // at this program's version.
    m_db = std::move(db);
    return std::nullopt;
}

std::optional<std::string> PgWarStore::putWar(const war::WarNight& night) {
    if (auto failed = connect()) {
        return failed;
    }
    PgConnection& db = *m_db;
    // The id is the key of the upsert below, so a night whose id is already stored replaces that
    // war's rows.
    const std::string id = warIdOf(night);
    // why() is read first, because the rollback or the reset would change what it reports. A live
    // connection is rolled back so it can be reused, and a broken one is dropped.
    const auto fail = [&](const PgResult& result) -> std::optional<std::string> {
        const std::string why = db.why(result);
        if (db.ok()) {
            (void)db.exec("ROLLBACK");
        } else {
            m_db.reset(); // connected again at the next call
        }
        return failure("cannot be written", why);
    };
    if (auto begin = db.exec("BEGIN"); !begin->ok()) {
        return fail(*begin);
    }
    // The war's row first: its lock makes a second writer of the same war
    // wait for this transaction's end.
    auto warRow = db.exec(
        R"(INSERT INTO wars (id, server_address, server_name, started_ms, stopped_ms, team_a,
                             team_b, maps_a, maps_b)
           VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)
           ON CONFLICT (id) DO UPDATE SET
             server_address = excluded.server_address, server_name = excluded.server_name,
             started_ms = excluded.started_ms, stopped_ms = excluded.stopped_ms,
             team_a = excluded.team_a, team_b = excluded.team_b, maps_a = excluded.maps_a,
             maps_b = excluded.maps_b, written_at = now())",
        {text(id), text(night.serverAddress), text(night.hostname), number(night.startedAt),
         night.stoppedAt != 0 ? number(night.stoppedAt) : Param{}, text(night.teamAName()),
         text(night.teamBName()), number(night.mapsWonByA()), number(night.mapsWonByB())});
    if (!warRow->ok()) {
        return fail(*warRow);
    }
    // Deleting the maps cascades to their players, so the rows inserted next replace the old ones
    // instead of adding to them.
    if (auto clear = db.exec("DELETE FROM maps WHERE war_id = $1", {text(id)}); !clear->ok()) {
        return fail(*clear);
    }
    // These counts must match the number of Params pushed per map and per player, or the
    // placeholders and the values fall out of step.
    constexpr std::size_t kMapColumns = 19;
    constexpr std::size_t kPlayerColumns = 9;
    std::vector<Param> maps;
    for (std::size_t m = 0; m < night.maps.size(); ++m) {
        const war::MapResult& map = night.maps[m];
        // A course is stored only when it has one series per player, because players and series
        // are paired by index.
        const bool course =
            map.course != nullptr && map.course->players.size() == map.players.size();
        // m, the map's position in the night, is stored as seq, and read() relies on it to rebuild
        // the maps in order.
        maps.insert(maps.end(), {text(id), number(static_cast<std::int64_t>(m)), text(map.map),
                                 text(map.maptitle), text(map.gametype), text(map.hostname),
                                 text(map.teamAName), text(map.teamBName), number(map.teamATotal),
                                 number(map.teamBTotal), text(winnerText(map.winner())),
                                 number(map.levelSeconds), number(map.secondsPlayed),
                                 number(map.timelimit), number(map.fraglimit), number(map.endedAt),
                                 optionalText(map.warGraphFile), optionalText(map.playerGraphFile),
                                 course ? bytes(teamCourseBlob(*map.course)) : Param{}});
    }
    // A night with no maps skips the insert, because placeholders() would give an empty VALUES
    // list.
    if (!night.maps.empty()) {
        auto inserted = db.exec(
            "INSERT INTO maps (war_id, seq, map, title, game_type, server_name, team_a, team_b, "
            "total_a, total_b, winner, level_seconds, seconds_played, time_limit, frag_limit, "
            "ended_ms, war_graph, player_graph, course) VALUES " +
                placeholders(night.maps.size(), kMapColumns),
            maps);
        if (!inserted->ok()) {
            return fail(*inserted);
        }
    }
    for (std::size_t m = 0; m < night.maps.size(); ++m) {
        const war::MapResult& map = night.maps[m];
        // For the same reason, a map with no players inserts nothing.
        if (map.players.empty()) {
            continue;
        }
        const bool course =
            map.course != nullptr && map.course->players.size() == map.players.size();
        std::vector<Param> players;
        for (std::size_t p = 0; p < map.players.size(); ++p) {
            const war::PlayerResult& player = map.players[p];
            players.insert(players.end(),
                           {text(id), number(static_cast<std::int64_t>(m)),
                            number(static_cast<std::int64_t>(p)), text(player.name),
                            number(player.team), number(player.frags), number(player.ping),
                            number(player.secondsPlayed),
                            course ? bytes(seriesBlob(map.course->players[p])) : Param{}});
        }
        // Each map's players go in one insert, and the parameter numbers start again at $1 for
        // each insert.
        auto inserted = db.exec("INSERT INTO players (war_id, map_seq, seq, name, team, frags, "
                                "ping, seconds_played, series) VALUES " +
                                    placeholders(map.players.size(), kPlayerColumns),
                                players);
        if (!inserted->ok()) {
            return fail(*inserted);
        }
    }
    // Only the commit makes the upsert, the delete and the inserts visible together.
    if (auto commit = db.exec("COMMIT"); !commit->ok()) {
        return fail(*commit);
    }
    return std::nullopt;
}

std::optional<std::string>
PgWarStore::putImported(const std::vector<std::pair<war::WarNight, FileStamp>>& wars) {
    // Stops at the first war that fails. The wars before it stay written, each in its own
    // transaction.
    for (const auto& [night, file] : wars) {
        if (auto failed = putWar(night)) {
            return failed;
        }
    }
    return std::nullopt;
}

bool PgWarStore::wasImported(const FileStamp&) {
    // Nothing here records imported files, so every file reads as not yet imported.
    return false;
}

std::int64_t PgWarStore::warCount() {
    // A failure to connect or to count reads as 0 wars, the same as an empty league. A broken
    // connection is dropped so the next call connects again.
    if (connect()) {
        return 0;
    }
    auto count = m_db->exec("SELECT count(*) FROM wars");
    if (!count->ok() || count->rows() != 1) {
        if (!m_db->ok()) {
            m_db.reset();
        }
        return 0;
    }
    return count->integer(0, 0);
}

StoredWars PgWarStore::wars(bool withCourses) {
    return read(nullptr, withCourses);
}

std::optional<war::WarNight> PgWarStore::war(const std::string& id, std::string* error) {
    // Reads with courses and returns the first war found. error receives read's error text in
    // every case.
    StoredWars found = read(&id, true);
    if (error != nullptr) {
        *error = found.error;
    }
    if (found.wars.empty()) {
        return std::nullopt;
    }
    return std::move(found.wars.front().night);
}

StoredWars PgWarStore::read(const std::string* onlyId, bool withCourses) {
    StoredWars out;
    if (auto failed = connect()) {
        out.error = *failed;
        return out;
    }
    PgConnection& db = *m_db;
    // Clears any wars already parsed, so a failed read returns only the error. It then rolls back
    // or drops the connection, as putWar's lambda does.
    const auto fail = [&](const PgResult& result) {
        out.error = failure("cannot be read", db.why(result));
        out.wars.clear();
        if (db.ok()) {
            (void)db.exec("ROLLBACK");
        } else {
            m_db.reset();
        }
        return std::move(out);
    };
    // Reads of one snapshot: a war written between them is not half seen.
    if (auto begin = db.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); !begin->ok()) {
        return fail(*begin);
    }
    // The one parameter serves all three selects: each filtered query uses $1, and unfiltered ones
    // get no parameters.
    std::vector<Param> params;
    if (onlyId != nullptr) {
        params.push_back(text(*onlyId));
    }
    // maps and players call the war column war_id, while wars calls it id, so two filters are
    // needed.
    const std::string where = onlyId != nullptr ? " WHERE war_id = $1" : "";
    auto wars =
        db.exec(std::string("SELECT id, server_address, server_name, started_ms, "
                            "stopped_ms FROM wars") +
                    (onlyId != nullptr ? " WHERE id = $1" : "") + " ORDER BY started_ms, id",
                params);
    if (!wars->ok()) {
        return fail(*wars);
    }
    // Without courses the column is NULL::bytea. This keeps column 17 in place, so the parsing
    // below works both ways.
    auto maps = db.exec(
        std::string("SELECT war_id, seq, map, title, game_type, server_name, team_a, team_b, "
                    "total_a, total_b, level_seconds, seconds_played, time_limit, frag_limit, "
                    "ended_ms, war_graph, player_graph, ") +
            (withCourses ? "course" : "NULL::bytea") + " FROM maps" + where +
            " ORDER BY war_id, seq",
        params);
    if (!maps->ok()) {
        return fail(*maps);
    }
    auto players = db.exec(std::string("SELECT war_id, map_seq, name, team, frags, ping, "
                                       "seconds_played, ") +
                               (withCourses ? "series" : "NULL::bytea") + " FROM players" + where +
                               " ORDER BY war_id, map_seq, seq",
                           params);
    if (!players->ok()) {
        return fail(*players);
    }
    // Committed before parsing, because the rows are already held in the PgResult objects.
    if (auto commit = db.exec("COMMIT"); !commit->ok()) {
        return fail(*commit);
    }
    // Maps each war id to its position in out.wars, so that map and player rows can find their
    // war.
    std::unordered_map<std::string, std::size_t> index;
    for (int r = 0; r < wars->rows(); ++r) {
        StoredWar w;
        w.id = wars->text(r, 0);
        w.night.serverAddress = wars->text(r, 1);
        w.night.hostname = wars->text(r, 2);
        w.night.startedAt = wars->integer(r, 3);
        // A NULL stopped_ms reads as 0, the value that putWar writes as NULL.
        w.night.stoppedAt = wars->isNull(r, 4) ? 0 : wars->integer(r, 4);
        index.emplace(w.id, out.wars.size());
        out.wars.push_back(std::move(w));
    }
    // Courses being read, by war and map; a map whose bytes are not all
    // whole is read without its course.
    std::vector<std::vector<std::shared_ptr<war::MapCourse>>> courses(out.wars.size());
    std::vector<std::vector<bool>> broken(out.wars.size());
    for (int r = 0; r < maps->rows(); ++r) {
        // A map is taken only if its seq is the next one expected. For example, seqs 0, 1 and 3
        // keep maps 0 and 1 and skip 3, because players find their map by position.
        const auto found = index.find(maps->text(r, 0));
        if (found == index.end() ||
            maps->integer(r, 1) !=
                static_cast<std::int64_t>(out.wars[found->second].night.maps.size())) {
            continue;
        }
        war::MapResult map;
        map.map = maps->text(r, 2);
        map.maptitle = maps->text(r, 3);
        map.gametype = maps->text(r, 4);
        map.hostname = maps->text(r, 5);
        map.teamAName = maps->text(r, 6);
        map.teamBName = maps->text(r, 7);
        map.teamATotal = maps->integer(r, 8);
        map.teamBTotal = maps->integer(r, 9);
        map.levelSeconds = static_cast<std::int32_t>(maps->integer(r, 10));
        map.secondsPlayed = static_cast<std::int32_t>(maps->integer(r, 11));
        map.timelimit = static_cast<std::int32_t>(maps->integer(r, 12));
        map.fraglimit = static_cast<std::int32_t>(maps->integer(r, 13));
        map.endedAt = maps->integer(r, 14);
        map.warGraphFile = maps->text(r, 15);
        map.playerGraphFile = maps->text(r, 16);
        // A course whose bytes do not decode is dropped, and the map is kept without it.
        std::shared_ptr<war::MapCourse> course;
        if (auto blob = maps->bytes(r, 17)) {
            course = std::make_shared<war::MapCourse>();
            if (!readTeamCourseBlob(*blob, *course)) {
                course.reset();
            }
        }
        // courses and broken get one entry per map kept, so they stay index-aligned with
        // night.maps.
        out.wars[found->second].night.maps.push_back(std::move(map));
        courses[found->second].push_back(std::move(course));
        broken[found->second].push_back(false);
    }
    for (int r = 0; r < players->rows(); ++r) {
        const auto found = index.find(players->text(r, 0));
        if (found == index.end()) {
            continue;
        }
        auto& night = out.wars[found->second].night;
        const std::int64_t seq = players->integer(r, 1);
        // A player whose map was skipped, or whose map_seq is out of range, is dropped.
        if (seq < 0 || seq >= static_cast<std::int64_t>(night.maps.size())) {
            continue;
        }
        const auto m = static_cast<std::size_t>(seq);
        war::PlayerResult player;
        player.name = players->text(r, 2);
        player.team = static_cast<std::int32_t>(players->integer(r, 3));
        player.frags = static_cast<std::int32_t>(players->integer(r, 4));
        player.ping = static_cast<std::int32_t>(players->integer(r, 5));
        player.secondsPlayed = static_cast<std::int32_t>(players->integer(r, 6));
        night.maps[m].players.push_back(std::move(player));
        // Series are appended in the players' seq order, so each one pairs with the player pushed
        // just before it.
        if (auto& course = courses[found->second][m]) {
            const auto blob = players->bytes(r, 7);
            auto series = blob ? seriesOfBlob(*blob) : std::nullopt;
            if (series) {
                course->players.push_back(std::move(*series));
            } else {
                // One series that does not decode marks the whole map's course as broken. The map
                // keeps its players but gets no course.
                broken[found->second][m] = true;
            }
        }
    }
    for (std::size_t w = 0; w < out.wars.size(); ++w) {
        auto& night = out.wars[w].night;
        for (std::size_t m = 0; m < night.maps.size(); ++m) {
            auto& course = courses[w][m];
            // A course is attached only if nothing in it was broken and it has exactly one series
            // per player, the same pairing that putWar requires.
            if (course && !broken[w][m] && course->players.size() == night.maps[m].players.size()) {
                night.maps[m].course = std::move(course);
            }
        }
    }
    return out;
}

#else // without libpq: every call says so

// Defined, though empty, so that the defaulted destructor below can destroy m_db.
class PgConnection {};

PgWarStore::PgWarStore(LeagueConnection connection) : m_connection(std::move(connection)) {}
PgWarStore::~PgWarStore() = default;
// With no connection to describe, the message has no address and nothing to mask.
std::string PgWarStore::failure(const std::string& what, const std::string& why) const {
    return "The league database " + what + ": " + why;
}
bool PgWarStore::reachable() const {
    return false;
}
std::optional<std::string> PgWarStore::connect() {
    // Always returns a message, which wars() and war() below dereference.
    return failure("cannot be used", "this build has no PostgreSQL support");
}
std::optional<std::string> PgWarStore::putWar(const war::WarNight&) {
    return connect();
}
std::optional<std::string>
PgWarStore::putImported(const std::vector<std::pair<war::WarNight, FileStamp>>&) {
    return connect();
}
bool PgWarStore::wasImported(const FileStamp&) {
    return false;
}
std::int64_t PgWarStore::warCount() {
    return 0;
}
StoredWars PgWarStore::wars(bool) {
    return StoredWars{{}, *connect()};
}
std::optional<war::WarNight> PgWarStore::war(const std::string&, std::string* error) {
    if (error != nullptr) {
        *error = *connect();
    }
    return std::nullopt;
}
StoredWars PgWarStore::read(const std::string*, bool) {
    // Ignores the filter and returns the same error that wars() gives.
    return wars(false);
}

#endif

} // namespace season
