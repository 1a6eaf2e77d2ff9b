#pragma once

#include "toolkit/Action.h"
#include "toolkit/Color.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Timer.h"
#include "war/War.h"

#include <cstdint>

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

// The controls of the main window that show the war.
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
    // The refresh of the favourites, which rests during a war when it runs
    // by itself (AutoPingFavs).
    tk::Timer& favouriteTimer;
};

// The war page of the main window: it follows the war's signals into its
// labels, grid and clock, and hands the name boxes and "War recording" to
// the war.
class WarPage {
public:
    // Status panel that tells watching from recording.
    static constexpr int kModePanel = 4;

    WarPage(War& war, WarControls controls);
    WarPage(const WarPage&) = delete;
    WarPage& operator=(const WarPage&) = delete;

    void wire();

private:
    void started();
    void stopped();
    void showMaps();
    void showFigures(const WarFigures& figures);
    void showTeam(const WarTeamLabels& labels, const TeamFigures& team, std::int32_t fraglimit);
    void showAverages(const WarFigures& figures);
    void showClock();
    void showNames();

    War& m_war;
    WarControls m_controls;
    bool m_showingNames = false; // the boxes are being filled from the war
};

} // namespace war
