#include "season/LeagueStore.h"
#include "toolkit/NativePath.h"

#include <algorithm>
#include <utility>

namespace season {

namespace {

std::string warsText(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " war" : " wars");
}

} // namespace

LeagueStore::LeagueStore(tk::Platform& platform, std::unique_ptr<SqliteWarStore> local,
                         std::unique_ptr<WarStore> league, Log log)
    : m_local(std::move(local)), m_league(std::move(league)), m_log(std::move(log)),
      m_timer(platform, kSoonMs) {
    m_timer.onTimer = [this] {
        m_timer.setEnabled(false);
        m_refused.clear();
        m_inTimerRound = true;
        sendWaiting();
        m_inTimerRound = false;
    };
    // Wars left waiting by the last run go at the start.
    if (m_local->queuedCount() > 0) {
        m_backlog = true;
        schedule(kSoonMs);
    }
}

void LeagueStore::schedule(int ms) {
    m_timer.setEnabled(false);
    m_timer.setInterval(ms);
    m_timer.setEnabled(true);
}

std::string LeagueStore::unreachable() const {
    return m_reason.empty() ? "The league database cannot be reached just now" : m_reason;
}

void LeagueStore::retryLater() {
    if (m_inTimerRound) {
        // The timer's round failed again: a longer wait.
        m_retryMs = std::min(2 * m_retryMs, kLastRetryMs);
        schedule(m_retryMs);
    } else if (!m_timer.enabled()) {
        schedule(m_retryMs);
    }
    // A try at a war leaves the timer's wait as it is.
}

void LeagueStore::goOffline(const std::string& reason) {
    m_reason = reason;
    if (m_offline) {
        retryLater();
        return;
    }
    m_offline = true;
    m_backlog = true;
    m_retryMs = kFirstRetryMs;
    schedule(m_retryMs);
    if (m_log) {
        const std::int64_t count = waiting();
        m_log(reason + "; " + warsText(count) + (count == 1 ? " waits" : " wait") + " in " +
              tk::utf8FromPath(m_local->file()) + " and go when it is back");
    }
}

void LeagueStore::sayRefusal(const std::string& id, const std::string& line) {
    // Tried again every few minutes for as long as it runs: said once, and
    // again only when the reason changes.
    std::string& said = m_refusalSaid[id];
    if (said == line) {
        return;
    }
    said = line;
    if (m_log) {
        m_log(line);
    }
}

void LeagueStore::sendWaiting() {
    std::string error;
    const std::vector<SqliteWarStore::Queued> queued =
        m_local->queued(kRoundWars + m_refused.size(), &error);
    if (!error.empty()) {
        if (m_log) {
            m_log(error);
        }
        retryLater();
        return;
    }
    std::size_t tried = 0;
    for (const SqliteWarStore::Queued& entry : queued) {
        if (m_refused.contains(entry.id)) {
            continue;
        }
        ++tried;
        std::string readError;
        const std::optional<war::WarNight> night = m_local->war(entry.id, &readError);
        if (!night) {
            // Unreadable here: tried again at the next round.
            m_refused.insert(entry.id);
            sayRefusal(entry.id, readError.empty() ? "The war " + entry.id + " is gone from " +
                                                         tk::utf8FromPath(m_local->file())
                                                   : readError);
            continue;
        }
        if (auto failed = m_league->putWar(*night)) {
            if (!m_league->reachable()) {
                goOffline(*failed);
                return;
            }
            // The league is there but will not take this war: the others go
            // on, this one waits for the next round.
            m_refused.insert(entry.id);
            m_backlog = true;
            sayRefusal(entry.id, *failed + "; the war " + entry.id + " stays in " +
                                     tk::utf8FromPath(m_local->file()) +
                                     " and is sent again later");
            continue;
        }
        m_refusalSaid.erase(entry.id);
        if (auto failed = m_local->unqueue(entry)) {
            if (m_log) {
                m_log(*failed);
            }
        }
        ++m_sent;
    }
    m_offline = false;
    m_reason.clear();
    if (tried == kRoundWars) {
        // More may wait: the next round after a pass of the loop.
        m_backlog = true;
        schedule(kSoonMs);
        return;
    }
    if (!m_refused.empty()) {
        retryLater();
        return;
    }
    m_retryMs = kFirstRetryMs;
    if (m_backlog && m_sent > 0 && m_log) {
        m_log(warsText(m_sent) + " sent to the league database");
    }
    m_backlog = false;
    m_sent = 0;
}

std::optional<std::string> LeagueStore::putWar(const war::WarNight& night) {
    if (auto failed = m_local->putWar(night)) {
        return failed;
    }
    m_refused.erase(warIdOf(night));
    sendWaiting();
    return std::nullopt;
}

std::optional<std::string>
LeagueStore::putImported(const std::vector<std::pair<war::WarNight, FileStamp>>& wars) {
    if (auto failed = m_local->putImported(wars)) {
        return failed;
    }
    if (!wars.empty()) {
        m_backlog = true;
        if (!m_offline) {
            schedule(kSoonMs);
        }
    }
    return std::nullopt;
}

bool LeagueStore::wasImported(const FileStamp& file) {
    return m_local->wasImported(file);
}

StoredWars LeagueStore::wars(bool withCourses) {
    if (m_offline) {
        return StoredWars{{}, unreachable()};
    }
    StoredWars read = m_league->wars(withCourses);
    if (!read.error.empty() && !m_league->reachable()) {
        goOffline(read.error);
    }
    return read;
}

std::optional<war::WarNight> LeagueStore::war(const std::string& id, std::string* error) {
    if (m_offline) {
        if (error != nullptr) {
            *error = unreachable();
        }
        return std::nullopt;
    }
    std::string why;
    std::optional<war::WarNight> found = m_league->war(id, &why);
    if (!why.empty() && !m_league->reachable()) {
        goOffline(why);
    }
    if (error != nullptr) {
        *error = why;
    }
    return found;
}

std::int64_t LeagueStore::warCount() {
    return m_offline ? 0 : m_league->warCount();
}

} // namespace season
