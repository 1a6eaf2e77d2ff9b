#pragma once

#include "query/Records.h"
#include "query/StatusQuery.h"
#include "toolkit/Action.h"
#include "toolkit/Color.h"
#include "toolkit/Controls.h"
#include "toolkit/Platform.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Timer.h"
#include "war/WarNight.h"
#include "war/WarRecord.h"
#include "war/WarUpdate.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace cfg {
struct SettingsBlock;
}

namespace war {

// The clock's digits: lime while time is left, red in the last 30 seconds.
inline constexpr tk::Color kClockLime = tk::rgb(0, 255, 0);
inline constexpr tk::Color kClockRed = tk::rgb(255, 0, 0);

// The labels of one team's column on the war page.
struct WarTeamLabels {
    tk::Label& players;  // present now
    tk::Label& frags;    // of the present players
    tk::Label& interpol; // frags with those of departed players
    tk::Label& spread;   // frags still needed to reach the frag limit
    tk::Label& avgFrags;
    tk::Label& avgPing;
};

// The controls of the main window that the war record reads and writes.
struct WarControls {
    WarTeamLabels red;
    WarTeamLabels blue;
    tk::Label& lblwar_Time;        // the match clock
    tk::Label& lblwar_TimeCaption; // "remaining" or "elapsed"
    tk::Edit& txtTeamA;            // the red team's name
    tk::Edit& txtTeamB;            // the blue team's name
    tk::Action& actWarRecord;
    tk::StatusBar& statusBar; // panel 4: "Recording", or "Watching" / "Idle" after a war
    // The maps of the war: map, team A's total, team B's total, winner; a
    // header row, then one row per map.
    tk::StringGrid& gridWarMaps;
    tk::Label& lblwar_Score; // the night in maps won: "Alpha 2 : 1 Beta"
};

// War recording: the war record, folded from every whole reply of the
// watched server into the war page; starting and stopping a war; the match
// clock and the automatic export of the graphs, with their timers.
class War {
public:
    // Status panel that tells watching from recording.
    static constexpr int kModePanel = 4;

    War(tk::Platform& platform, const cfg::SettingsBlock& settings, query::ServerRecords& records,
        query::StatusQuery& statusQuery, tk::Timer& favouriteTimer, WarControls controls);
    War(const War&) = delete;
    War& operator=(const War&) = delete;

    // Installs the handlers of the timers, of actWarRecord and the war steps
    // of the status query's whole replies.
    void wire();
    // The export timer takes its interval and waits for a war.
    void applySettings(const cfg::SettingsBlock& settings);

    // actWarRecord: starts a war, or stops the running one.
    void actWarRecordExecute();
    // A whole reply whose level time went back. In a running war the map
    // that ended is kept in the war's list of maps and archived, then a fresh
    // record "red" against "blue" takes the new level. A stopped war's result
    // stays as it is; without any war the page starts afresh on the new level.
    void CheckLevelRestart();
    // Folds the latest reply into the record and shows it on the war page;
    // a stopped war stays as it was at the stop. Either way the reporter
    // gets the record as it now stands.
    void UpdateWar();
    // timeblinktimer: one more second on the clock.
    void timeblinktimerTimer();
    // timerStatsSave: the graphs are exported.
    void timerStatsSaveTimer();

    // The war record of the level being played. On the heap: it is about
    // 400 KB.
    std::unique_ptr<WarRecord> recordPtr;
    WarRecord& warRecord;
    // Every map of the war being recorded, or of the last one.
    WarNight night;

    tk::Timer timeblinktimer;
    tk::Timer timerStatsSave;

    // The night as it stands: its maps, and while a war runs the map being
    // played as far as it went.
    [[nodiscard]] WarNight nightSoFar() const;

    // Exports both graphs into their files; run by timerStatsSave during a
    // war and once more when the war stops. Unset: nothing is exported.
    std::function<void()> onExportGraphs;
    // Repaints the graphs on screen after an update. Unset: nothing to paint.
    std::function<void()> onRepaintGraphs;
    // Hands a copy of the record to the IRC reporter (its TakeWarRecord):
    // after every update, a stopped war's too, and whenever a war starts or
    // stops, so the reporter never goes on with a war that has ended. Unset
    // until the IRC window exists.
    std::function<void(const WarRecord&)> TakeWarRecord;
    // A map of the running war has ended (the level restarted, or the war
    // was stopped); its result is the last of night.maps, and warRecord is
    // still the map's record while this runs. Unset: nothing is archived.
    std::function<void(const WarNight&, const MapResult&)> onMapFinished;
    // The war was stopped; night holds every map.
    std::function<void(const WarNight&)> onWarStopped;

private:
    void startWar();
    void stopWar();
    void handOver();
    void finishMap();
    void showMaps();
    void showTeam(const WarTeamLabels& labels, const TeamFigures& team, std::int32_t fraglimit);
    void showAverages(const WarFigures& figures);
    void showClock();

    const cfg::SettingsBlock& m_settings;
    query::ServerRecords& m_records;
    query::StatusQuery& m_statusQuery;
    tk::Platform& m_platform;
    tk::Timer& m_favouriteTimer;
    WarControls m_controls;
};

// Whether any sample of a team holds frags: a new level that has not seen a
// frag yet has nothing worth putting on a web site.
[[nodiscard]] bool hasFrags(const WarRecord& record);

// The export interval in milliseconds for an interval in seconds; values
// that would not fit a timer's interval are cut to the longest one.
[[nodiscard]] int statsSaveIntervalMs(std::int32_t seconds);

} // namespace war
