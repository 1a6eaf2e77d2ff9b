#pragma once

#include "season/SqliteWarStore.h"
#include "season/WarStore.h"
#include "toolkit/Timer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tk {
class Platform;
}

namespace season {

// The store of a reporter in a league: every war goes into the local
// wars.db first, in the same transaction noted as waiting for the league
// (see SqliteWarStore::queued: wars written before the league was set up
// wait as well), and from there into the league's database, oldest first. A war leaves the queue
// only once the league has committed it; the league's upsert by war id makes a war sent twice (its
// answer lost on the way) one war all the same.
//
// Waiting wars are sent at the start, after each war written, and on a
// timer whose wait doubles from kFirstRetryMs to kLastRetryMs while the
// league cannot be reached. A war the league refuses (while it can be
// reached) stays queued and is tried again at the timer's next round; the
// others go on. Reads (the figures, the page, the chat) come from the
// league: every reporter's wars; while it is known to be unreachable they
// fail at once instead of waiting for its timeouts again.
class LeagueStore final : public WarStore {
public:
    using Log = std::function<void(const std::string&)>;

    static constexpr int kSoonMs = 50;
    static constexpr int kFirstRetryMs = 5000;
    static constexpr int kLastRetryMs = 5 * 60 * 1000;
    // Wars sent in one round: the program's loop runs between rounds.
    static constexpr std::size_t kRoundWars = 20;

    LeagueStore(tk::Platform& platform, std::unique_ptr<SqliteWarStore> local,
                std::unique_ptr<WarStore> league, Log log);
    LeagueStore(const LeagueStore&) = delete;
    LeagueStore& operator=(const LeagueStore&) = delete;

    // Written into wars.db (the message when that fails: the war is lost
    // to the league as well), then sent with whatever waits.
    [[nodiscard]] std::optional<std::string> putWar(const war::WarNight& night) override;
    // Into wars.db, queued; sent in rounds from the next pass of the loop.
    [[nodiscard]] std::optional<std::string>
    putImported(const std::vector<std::pair<war::WarNight, FileStamp>>& wars) override;
    [[nodiscard]] bool wasImported(const FileStamp& file) override;
    [[nodiscard]] StoredWars wars(bool withCourses) override;
    [[nodiscard]] std::optional<war::WarNight> war(const std::string& id,
                                                   std::string* error = nullptr) override;
    [[nodiscard]] std::int64_t warCount() override;
    [[nodiscard]] bool reachable() const override { return !m_offline; }
    [[nodiscard]] bool sharedWithOthers() const override { return true; }

    // One round: up to kRoundWars waiting wars, oldest first.
    void sendWaiting();
    // Logs why a war was not taken, unless that was the last said of it.
    void sayRefusal(const std::string& id, const std::string& line);
    [[nodiscard]] std::int64_t waiting() { return m_local->queuedCount(); }
    [[nodiscard]] bool offline() const { return m_offline; }
    // The wait before the next round while the league cannot be reached.
    [[nodiscard]] int retryMs() const { return m_retryMs; }

    [[nodiscard]] SqliteWarStore& local() { return *m_local; }
    [[nodiscard]] WarStore& league() { return *m_league; }

private:
    void schedule(int ms);
    void goOffline(const std::string& reason);
    // After a failure: the timer's next round, later at each failed round.
    void retryLater();
    [[nodiscard]] std::string unreachable() const;

    std::unique_ptr<SqliteWarStore> m_local;
    std::unique_ptr<WarStore> m_league;
    Log m_log;
    tk::Timer m_timer;
    bool m_offline = false;
    bool m_inTimerRound = false;
    bool m_backlog = false;  // wars waited: the catch-up gets a line
    std::int64_t m_sent = 0; // sent since the backlog began
    int m_retryMs = kFirstRetryMs;
    std::string m_reason;            // why the league was last unreachable
    std::set<std::string> m_refused; // refused this round of retries
    // The refusal last logged for each war still refused.
    std::map<std::string, std::string> m_refusalSaid;
};

} // namespace season
