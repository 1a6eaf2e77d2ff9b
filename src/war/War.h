#pragma once

#include "query/Records.h"
#include "query/StatusQuery.h"
#include "toolkit/Platform.h"
#include "toolkit/Signal.h"
#include "toolkit/Timer.h"
#include "war/WarNight.h"
#include "war/WarRecord.h"
#include "war/WarUpdate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cfg {
struct SettingsBlock;
}

namespace war {

// Who started or stopped a war, and why: {"you", "by hand"}, {nick,
// "!ustart"}, {"automatic war", "both teams have 2 players"}.
struct WarChange {
    std::string by;
    std::string why;
};

// War recording: the war record, folded from every whole reply of the
// watched server; starting and stopping a war; the match clock and the
// automatic export's timer. It touches no window control: what happens goes
// out as signals, which any number of listeners follow.
class War {
public:
    War(tk::Platform& platform, const cfg::SettingsBlock& settings, query::ServerRecords& records,
        query::StatusQuery& statusQuery);
    War(const War&) = delete;
    War& operator=(const War&) = delete;

    // The export timer takes its interval and waits for a war.
    void applySettings(const cfg::SettingsBlock& settings);

    void startWar(const WarChange& change);
    void stopWar(const WarChange& change);
    // Starts a war, or stops the running one.
    void toggle(const WarChange& change);
    [[nodiscard]] bool running() const { return m_records.warRecording; }

    // The names the next fold gives the teams (both filled, they name them),
    // each cut to what the record keeps of a team name.
    void setTeamNames(std::string a, std::string b);
    [[nodiscard]] const std::string& teamA() const { return m_teamA; }
    [[nodiscard]] const std::string& teamB() const { return m_teamB; }

    // A whole reply whose level time went back. In a running war the map
    // that ended is kept in the war's list of maps and archived, then a fresh
    // record "red" against "blue" takes the new level. A stopped war's result
    // stays as it is; without any war the page starts afresh on the new level.
    void CheckLevelRestart();
    // Folds the latest reply into the record; a stopped war stays as it was
    // at the stop. Either way the reporter gets the record as it now stands.
    void UpdateWar();
    // timeblinktimer: one more second on the clock.
    void timeblinktimerTimer();
    // timerStatsSave: the graphs are due for export.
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

    [[nodiscard]] const cfg::SettingsBlock& settings() const { return m_settings; }
    [[nodiscard]] query::StatusQuery& statusQuery() const { return m_statusQuery; }

    // A war started; night is fresh and warRecord the new war's.
    tk::Signal<const WarChange&> started;
    // The war was stopped: night holds every map, the last one finished and
    // the record handed over.
    tk::Signal<const WarNight&, const WarChange&> stopped;
    // A map of the running war has ended (the level restarted, or the war
    // was stopped); its result is the last of night.maps, and warRecord is
    // still the map's record while this runs.
    tk::Signal<const WarNight&, const MapResult&> mapFinished;
    // A reply was folded into the record: of the running war, or of the
    // level watched before any war (a stopped war's result stays unfolded).
    tk::Signal<const WarFigures&> updated;
    // The record as it now stands, for the IRC reporter: after every
    // update (a stopped war's too) and whenever a war starts or stops, so the
    // reporter never goes on with a war that has ended.
    tk::Signal<const WarRecord&> recordChanged;
    // One more second on the clock.
    tk::Signal<> clockTicked;
    // The graphs are due for export: by timerStatsSave during a war, and
    // once more when a war stops that exported them automatically.
    tk::Signal<> exportDue;
    // The team names changed.
    tk::Signal<> namesChanged;

private:
    void handOver();
    void finishMap();

    const cfg::SettingsBlock& m_settings;
    query::ServerRecords& m_records;
    query::StatusQuery& m_statusQuery;
    tk::Platform& m_platform;
    std::string m_teamA;
    std::string m_teamB;
};

// Whether any sample of a team holds frags: a new level that has not seen a
// frag yet has nothing worth putting on a web site.
[[nodiscard]] bool hasFrags(const WarRecord& record);

// The export interval in milliseconds for an interval in seconds; values
// that would not fit a timer's interval are cut to the longest one.
[[nodiscard]] int statsSaveIntervalMs(std::int32_t seconds);

} // namespace war
