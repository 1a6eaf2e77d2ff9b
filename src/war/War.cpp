#include "war/War.h"

#include "query/Vocabulary.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace war {

namespace {

// The last seconds of a time limit, when the clock turns red.
constexpr std::int64_t kFinalSeconds = 30;

} // namespace

War::War(tk::Platform& platform, const cfg::SettingsBlock& settings, query::ServerRecords& records,
         query::StatusQuery& statusQuery, tk::Timer& favouriteTimer, WarControls controls)
    : recordPtr(std::make_unique<WarRecord>()), warRecord(*recordPtr),
      timeblinktimer(platform, 1000), timerStatsSave(platform, 60000), m_settings(settings),
      m_records(records), m_statusQuery(statusQuery), m_platform(platform),
      m_favouriteTimer(favouriteTimer), m_controls(controls) {
    m_controls.lblwar_Time.setFontColor(kClockLime);
    // The edits take no more than the record keeps of a team name.
    m_controls.txtTeamA.setMaxLength(decltype(WarRecord::teamAName)::kCapacity);
    m_controls.txtTeamB.setMaxLength(decltype(WarRecord::teamBName)::kCapacity);
    showMaps();
}

void War::wire() {
    timeblinktimer.onTimer = [this] { timeblinktimerTimer(); };
    timerStatsSave.onTimer = [this] { timerStatsSaveTimer(); };
    m_controls.actWarRecord.onExecute = [this] { actWarRecordExecute(); };
    m_statusQuery.onCheckLevelRestart = [this] { CheckLevelRestart(); };
    m_statusQuery.onUpdateWar = [this] { UpdateWar(); };
}

void War::applySettings(const cfg::SettingsBlock& settings) {
    timerStatsSave.setInterval(statsSaveIntervalMs(settings.SaveStatsInterval));
    timerStatsSave.setEnabled(false);
}

void War::actWarRecordExecute() {
    if (m_records.warRecording) {
        stopWar();
    } else {
        startWar();
    }
}

void War::startWar() {
    m_records.warRecording = true;
    m_controls.actWarRecord.setChecked(true);
    if (m_controls.statusBar.panelCount() > kModePanel) {
        m_controls.statusBar.setPanelText(kModePanel, "Recording");
    }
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
    showMaps();
    handOver();
    timerStatsSave.setEnabled(m_settings.AutoSaveStats);
    if (!m_statusQuery.qrytimer.enabled()) {
        m_statusQuery.actQueryServerExecute();
    }
    if (m_settings.AutoPingFavs) {
        m_favouriteTimer.setEnabled(false);
    }
}

void War::stopWar() {
    m_records.warRecording = false;
    m_controls.actWarRecord.setChecked(false);
    finishMap();
    night.stoppedAt = m_platform.wallClockMs();
    // The result stays: graphs and exports show it until the next war.
    warRecord.active = false;
    warRecord.finished = true;
    // The reporter's copy stops with it: no more timed reports, and "!uwar"
    // says there is no war.
    handOver();
    if (m_controls.statusBar.panelCount() > kModePanel) {
        m_controls.statusBar.setPanelText(kModePanel,
                                          m_statusQuery.qrytimer.enabled() ? "Watching" : "Idle");
    }
    timeblinktimer.setEnabled(false);
    if (m_settings.AutoPingFavs) {
        m_favouriteTimer.setEnabled(true);
    }
    // The automatic export saves the final result once and then rests.
    if (timerStatsSave.enabled()) {
        timerStatsSave.setEnabled(false);
        if (onExportGraphs) {
            onExportGraphs();
        }
    }
    if (onWarStopped) {
        onWarStopped(night);
    }
}

void War::finishMap() {
    if (!warRecord.active || !hasPlayed(warRecord)) {
        return;
    }
    night.maps.push_back(mapResultOf(warRecord, m_platform.wallClockMs()));
    showMaps();
    if (onMapFinished) {
        onMapFinished(night, night.maps.back());
    }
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

void War::showMaps() {
    tk::StringGrid& grid = m_controls.gridWarMaps;
    grid.setRowCount(1 + static_cast<int>(night.maps.size()));
    grid.setRow(0, {"Map", "Team A", "Team B", "Winner"});
    int row = 1;
    for (const MapResult& m : night.maps) {
        const std::string winner = m.winner() == MapWinner::TeamA   ? m.teamAName
                                   : m.winner() == MapWinner::TeamB ? m.teamBName
                                                                    : "Draw";
        grid.setRow(row++,
                    {m.map, std::to_string(m.teamATotal), std::to_string(m.teamBTotal), winner});
    }
    m_controls.lblwar_Score.setCaption(night.maps.empty() ? "" : night.scoreText());
}

void War::UpdateWar() {
    // A stopped war is its result: later replies go to the watch only.
    if (warRecord.finished) {
        handOver();
        return;
    }
    const WarFigures figures =
        FoldReply(warRecord, m_records, m_controls.txtTeamA.text(), m_controls.txtTeamB.text());
    const std::int32_t fraglimit = m_records.currentServer.fraglimit;
    showTeam(m_controls.red, figures.red, fraglimit);
    showTeam(m_controls.blue, figures.blue, fraglimit);
    if (onRepaintGraphs) {
        onRepaintGraphs();
    }
    handOver();
    showAverages(figures);
    showClock();
}

void War::handOver() {
    if (TakeWarRecord) {
        TakeWarRecord(warRecord);
    }
}

void War::showTeam(const WarTeamLabels& labels, const TeamFigures& team, std::int32_t fraglimit) {
    labels.players.setCaption(tk::intText(team.players));
    labels.frags.setCaption(tk::intText(team.frags));
    labels.interpol.setCaption(tk::intText(team.total()));
    // Negative once the limit is passed.
    labels.spread.setCaption(fraglimit > 0 ? tk::intText(fraglimit - team.frags) : "-");
}

void War::showAverages(const WarFigures& figures) {
    // With a team empty the averages keep what they showed.
    if (figures.red.players == 0 || figures.blue.players == 0) {
        return;
    }
    for (const auto& [labels, team] :
         {std::pair{&m_controls.red, &figures.red}, std::pair{&m_controls.blue, &figures.blue}}) {
        labels->avgFrags.setCaption(tk::intText(team->frags / team->players));
        labels->avgPing.setCaption(tk::intText(team->pingSum / team->players));
    }
}

void War::showClock() {
    const std::int32_t seconds = warRecord.levelSeconds;
    const std::int32_t limit = warRecord.timelimit;
    m_controls.lblwar_Time.setCaption(query::ClockText(seconds, limit));
    warRecord.clockSeconds = seconds;
    timeblinktimer.setEnabled(true);
    if (limit > 0) {
        const std::int64_t left = std::int64_t{limit} * 60 - seconds;
        m_controls.lblwar_Time.setFontColor(left < kFinalSeconds ? kClockRed : kClockLime);
        m_controls.lblwar_TimeCaption.setCaption("remaining");
    } else {
        m_controls.lblwar_TimeCaption.setCaption("elapsed");
    }
}

void War::timeblinktimerTimer() {
    if (warRecord.clockSeconds < std::numeric_limits<std::int32_t>::max()) {
        ++warRecord.clockSeconds;
    }
    m_controls.lblwar_Time.setCaption(
        query::ClockText(warRecord.clockSeconds, warRecord.timelimit));
}

void War::timerStatsSaveTimer() {
    // The web folder keeps the last map's graphs until the new level has
    // something to show.
    if (!night.maps.empty() && !hasFrags(warRecord)) {
        return;
    }
    if (onExportGraphs) {
        onExportGraphs();
    }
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
