#pragma once

#include "season/LeagueAddress.h"
#include "season/WarStore.h"

#include <memory>
#include <string>

namespace season {

class PgConnection;

// The wars of a league in one PostgreSQL database, which several reporters
// write into at once. The schema follows the local one (wars, maps, players
// with their courses) and has a version of its own with migrations, which
// the first program to connect carries out under an advisory lock.
//
// A war is written in one transaction: the wars row first, with INSERT ...
// ON CONFLICT (id) DO UPDATE, which locks it, so two reporters sending the
// same war at once are taken one after the other and leave one war; then
// its maps and players are replaced.
//
// The connection is made at the first call (and again after it broke),
// within connect_timeout. Every statement has a statement_timeout and a
// lock_timeout of kStatementTimeoutMs on the server, and the program waits
// for its answer at most two seconds longer before it gives the connection
// up (a server, or a way to it, that takes a statement and says nothing);
// sent data the server does not acknowledge breaks the connection after
// tcp_user_timeout. A call therefore blocks for at most the connect timeout
// (per address of the host) or about seven seconds for a statement without
// an answer.
class PgWarStore final : public WarStore {
public:
    static constexpr int kStatementTimeoutMs = 5000;

    explicit PgWarStore(LeagueConnection connection);
    ~PgWarStore() override;
    PgWarStore(const PgWarStore&) = delete;
    PgWarStore& operator=(const PgWarStore&) = delete;

    [[nodiscard]] std::optional<std::string> putWar(const war::WarNight& night) override;
    // The league keeps no notes of archive files: the wars alone.
    [[nodiscard]] std::optional<std::string>
    putImported(const std::vector<std::pair<war::WarNight, FileStamp>>& wars) override;
    [[nodiscard]] bool wasImported(const FileStamp& file) override;
    [[nodiscard]] StoredWars wars(bool withCourses) override;
    [[nodiscard]] std::optional<war::WarNight> war(const std::string& id,
                                                   std::string* error = nullptr) override;
    [[nodiscard]] std::int64_t warCount() override;
    [[nodiscard]] bool reachable() const override;
    [[nodiscard]] bool sharedWithOthers() const override { return true; }

    // Connects (and brings the schema up to date) when not connected; the
    // reason, password masked, when that fails.
    [[nodiscard]] std::optional<std::string> connect();
    [[nodiscard]] const LeagueConnection& connection() const { return m_connection; }

private:
    [[nodiscard]] std::string failure(const std::string& what, const std::string& why) const;
    [[nodiscard]] StoredWars read(const std::string* onlyId, bool withCourses);

    LeagueConnection m_connection;
    std::unique_ptr<PgConnection> m_db;
};

} // namespace season
