#include "war/War.h"

#include "settings/SettingsBlock.h"
#include "toolkit/Utf8.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace war {

War::War(tk::Platform& platform, const cfg::SettingsBlock& settings, query::ServerRecords& records,
         query::StatusQuery& statusQuery)
    : recordPtr(std::make_unique<WarRecord>()), warRecord(*recordPtr),
      timeblinktimer(platform, 1000), timerStatsSave(platform, 60000), m_settings(settings),
      m_records(records), m_statusQuery(statusQuery), m_platform(platform) {
    timeblinktimer.onTimer = [this] { timeblinktimerTimer(); };
    timerStatsSave.onTimer = [this] { timerStatsSaveTimer(); };
}

void War::applySettings(const cfg::SettingsBlock& settings) {
    timerStatsSave.setInterval(statsSaveIntervalMs(settings.SaveStatsInterval));
    timerStatsSave.setEnabled(false);
}

void War::toggle(const WarChange& change) {
    if (m_records.warRecording) {
        stopWar(change);
    } else {
        startWar(change);
    }
}

void War::setTeamNames(std::string a, std::string b) {
    // No more than the record keeps of a team name.
    a = std::string(tk::cutOnCharacter(a, decltype(WarRecord::teamAName)::kCapacity));
    b = std::string(tk::cutOnCharacter(b, decltype(WarRecord::teamBName)::kCapacity));
    if (a == m_teamA && b == m_teamB) {
        return;
    }
    m_teamA = std::move(a);
    m_teamB = std::move(b);
    namesChanged.notify();
}

void War::startWar(const WarChange& change) {
    if (m_records.warRecording) {
        return;
    }
    m_records.warRecording = true;
    const query::ServerEntry& server = m_records.currentServer;
    // Until the first update of the new war, the clock goes on from the
    // level's time instead of starting at zero.
    const std::int32_t clock = warRecord.clockSeconds;
    const std::int32_t timelimit = warRecord.timelimit;
    NewWarRecord(warRecord, "Red", "Blue", server.maptitle, server.gametype, server.hostname);
    warRecord.clockSeconds = clock;
    warRecord.timelimit = timelimit;
    warRecord.levelSeconds = server.TimeSeconds;
    night = WarNight{};
    night.serverAddress =
        std::string(server.address.view()) + ":" + std::string(server.hostport.view());
    night.hostname = server.hostname.str();
    night.startedAt = m_platform.wallClockMs();
    handOver();
    timerStatsSave.setEnabled(m_settings.AutoSaveStats);
    m_statusQuery.setWatching(true);
    started.notify(change);
}

void War::stopWar(const WarChange& change) {
    if (!m_records.warRecording) {
        return;
    }
    m_records.warRecording = false;
    finishMap();
    night.stoppedAt = m_platform.wallClockMs();
    // The result stays: graphs and exports show it until the next war.
    warRecord.active = false;
    warRecord.finished = true;
    // The reporter's copy stops with it: no more timed reports, and "!uwar"
    // says there is no war.
    handOver();
    timeblinktimer.setEnabled(false);
    // The automatic export saves the final result once and then rests.
    if (timerStatsSave.enabled()) {
        timerStatsSave.setEnabled(false);
        exportDue.notify();
    }
    stopped.notify(night, change);
}

void War::finishMap() {
    if (!warRecord.active || !hasPlayed(warRecord)) {
        return;
    }
    night.maps.push_back(mapResultOf(warRecord, m_platform.wallClockMs()));
    mapFinished.notify(night, night.maps.back());
}

WarNight War::nightSoFar() const {
    WarNight so = night;
    if (warRecord.active && hasPlayed(warRecord)) {
        so.maps.push_back(mapResultOf(warRecord, m_platform.wallClockMs()));
    }
    return so;
}

void War::CheckLevelRestart() {
    const query::ServerEntry& server = m_records.currentServer;
    if (warRecord.finished || !IsLevelRestart(warRecord, server)) {
        return;
    }
    const bool recording = warRecord.active;
    finishMap();
    NewWarRecord(warRecord, "red", "blue", server.maptitle, server.gametype, server.hostname);
    // Without a war nobody records the new level: it shows on the war page
    // but not in the graphs or a report.
    warRecord.active = recording;
}

void War::UpdateWar() {
    // A stopped war is its result: later replies go to the watch only.
    if (warRecord.finished) {
        handOver();
        return;
    }
    const WarFigures figures = FoldReply(warRecord, m_records, m_teamA, m_teamB);
    updated.notify(figures);
    handOver();
    // The clock goes on from the level's time.
    warRecord.clockSeconds = warRecord.levelSeconds;
    timeblinktimer.setEnabled(true);
}

void War::handOver() {
    recordChanged.notify(warRecord);
}

void War::timeblinktimerTimer() {
    if (warRecord.clockSeconds < std::numeric_limits<std::int32_t>::max()) {
        ++warRecord.clockSeconds;
    }
    clockTicked.notify();
}

void War::timerStatsSaveTimer() {
    // The web folder keeps the last map's graphs until the new level has
    // something to show.
    if (!night.maps.empty() && !hasFrags(warRecord)) {
        return;
    }
    exportDue.notify();
}

bool hasFrags(const WarRecord& record) {
    const auto anyFrags = [](const SampleSeries& series) {
        return std::ranges::any_of(series.view(),
                                   [](const WarSample& s) { return s.total() != 0; });
    };
    return anyFrags(record.redSeries) || anyFrags(record.blueSeries);
}

int statsSaveIntervalMs(std::int32_t seconds) {
    constexpr std::int32_t kLongest = std::numeric_limits<int>::max() / 1000;
    return std::clamp(seconds, 0, kLongest) * 1000;
}

} // namespace war
