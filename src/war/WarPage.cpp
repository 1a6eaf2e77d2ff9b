/*
 * Keeps the war page of the main window in step with the war. The constructor sets the clock
 * colour, caps the name edits at the record's name capacity and fills the map grid. wire must then
 * be called once to connect the war's signals and the controls' handlers. Each signal redraws its
 * own part: start and stop flip the record action, the mode panel and the favourites timer;
 * finished maps rebuild the grid and the score; updates redraw both team columns, the averages and
 * the clock. Edits in the name boxes go back to the war, except while the page fills those boxes
 * itself.
 */
#include "war/WarPage.h"

#include "query/Vocabulary.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Number.h"

#include <string>
#include <utility>

namespace war {

namespace {

// The last seconds of a time limit, when the clock turns red.
constexpr std::int64_t kFinalSeconds = 30;

} // namespace

WarPage::WarPage(War& war, WarControls controls) : m_war(war), m_controls(controls) {
    m_controls.lblwar_Time.setFontColor(kClockLime);
    // The edits take no more than the record keeps of a team name.
    m_controls.txtTeamA.setMaxLength(decltype(WarRecord::teamAName)::kCapacity);
    m_controls.txtTeamB.setMaxLength(decltype(WarRecord::teamBName)::kCapacity);
    showMaps();
}

void WarPage::wire() {
    // The handler leaves the check mark alone; started and stopped set it.
    m_controls.actWarRecord.onExecute = [this] { m_war.toggle({"you", "by hand"}); };
    m_war.started.connect([this](const WarChange&) { started(); });
    m_war.stopped.connect([this](const WarNight&, const WarChange&) { stopped(); });
    m_war.mapFinished.connect([this](const WarNight&, const MapResult&) { showMaps(); });
    m_war.updated.connect([this](const WarFigures& figures) { showFigures(figures); });
    // Clock ticks show the war clock (clockSeconds). Updates go through showClock instead, which
    // shows the level time and also sets the colour and the caption.
    m_war.clockTicked.connect([this] {
        m_controls.lblwar_Time.setCaption(
            query::ClockText(m_war.warRecord.clockSeconds, m_war.warRecord.timelimit));
    });
    m_war.namesChanged.connect([this] { showNames(); });
    // m_showingNames is true only inside showNames, so text the page copies from the war is never
    // handed back to it through these handlers.
    const auto takeNames = [this] {
        if (!m_showingNames) {
            m_war.setTeamNames(m_controls.txtTeamA.text(), m_controls.txtTeamB.text());
        }
    };
    m_controls.txtTeamA.changed.connect(takeNames);
    m_controls.txtTeamB.changed.connect(takeNames);
}

void WarPage::started() {
    m_controls.actWarRecord.setChecked(true);
    // The status bar may have fewer panels; the mode text is written only when panel kModePanel
    // exists.
    if (m_controls.statusBar.panelCount() > kModePanel) {
        m_controls.statusBar.setPanelText(kModePanel, "Recording");
    }
    showMaps();
    // With AutoPingFavs on, the favourites refresh pauses for the war and resumes in stopped.
    if (m_war.settings().AutoPingFavs) {
        m_controls.favouriteTimer.setEnabled(false);
    }
}

void WarPage::stopped() {
    m_controls.actWarRecord.setChecked(false);
    if (m_controls.statusBar.panelCount() > kModePanel) {
        m_controls.statusBar.setPanelText(
            kModePanel, m_war.statusQuery().qrytimer.enabled() ? "Watching" : "Idle");
    }
    if (m_war.settings().AutoPingFavs) {
        m_controls.favouriteTimer.setEnabled(true);
    }
}

void WarPage::showNames() {
    m_showingNames = true;
    m_controls.txtTeamA.setText(m_war.teamA());
    m_controls.txtTeamB.setText(m_war.teamB());
    m_showingNames = false;
}

void WarPage::showMaps() {
    tk::StringGrid& grid = m_controls.gridWarMaps;
    const WarNight& night = m_war.night;
    // The grid holds one header row plus one row per map; with no maps only the header remains and
    // the score label is cleared.
    grid.setRowCount(1 + static_cast<int>(night.maps.size()));
    grid.setRow(0, {"Map", "Team A", "Team B", "Winner"});
    int row = 1;
    for (const MapResult& m : night.maps) {
        // Equal totals show "Draw" instead of a team name.
        const std::string winner = m.winner() == MapWinner::TeamA   ? m.teamAName
                                   : m.winner() == MapWinner::TeamB ? m.teamBName
                                                                    : "Draw";
        grid.setRow(row++,
                    {m.map, std::to_string(m.teamATotal), std::to_string(m.teamBTotal), winner});
    }
    m_controls.lblwar_Score.setCaption(night.maps.empty() ? "" : night.scoreText());
}

void WarPage::showFigures(const WarFigures& figures) {
    const std::int32_t fraglimit = m_war.warRecord.fraglimit;
    showTeam(m_controls.red, figures.red, fraglimit);
    showTeam(m_controls.blue, figures.blue, fraglimit);
    showAverages(figures);
    showClock();
}

void WarPage::showTeam(const WarTeamLabels& labels, const TeamFigures& team,
                       std::int32_t fraglimit) {
    labels.players.setCaption(tk::intText(team.players));
    labels.frags.setCaption(tk::intText(team.frags));
    labels.interpol.setCaption(tk::intText(team.total()));
    // Negative once the limit is passed.
    labels.spread.setCaption(fraglimit > 0 ? tk::intText(fraglimit - team.frags) : "-");
}

void WarPage::showAverages(const WarFigures& figures) {
    // With a team empty the averages keep what they showed.
    if (figures.red.players == 0 || figures.blue.players == 0) {
        return;
    }
    for (const auto& [labels, team] :
         {std::pair{&m_controls.red, &figures.red}, std::pair{&m_controls.blue, &figures.blue}}) {
        // This is integer division: 37 frags over 4 players shows 9. A zero divisor cannot occur
        // here, because the check above returns early when either team has no players.
        labels->avgFrags.setCaption(tk::intText(team->frags / team->players));
        labels->avgPing.setCaption(tk::intText(team->pingSum / team->players));
    }
}

void WarPage::showClock() {
    const std::int32_t seconds = m_war.warRecord.levelSeconds;
    const std::int32_t limit = m_war.warRecord.timelimit;
    m_controls.lblwar_Time.setCaption(query::ClockText(seconds, limit));
    if (limit > 0) {
        // The limit is in minutes, and it is widened so that limit * 60 cannot overflow. With a
        // limit of 20 and 1180 seconds played, 20 seconds are left, which is under kFinalSeconds,
        // so the clock turns red; it also stays red once the limit is passed.
        const std::int64_t left = std::int64_t{limit} * 60 - seconds;
        m_controls.lblwar_Time.setFontColor(left < kFinalSeconds ? kClockRed : kClockLime);
        m_controls.lblwar_TimeCaption.setCaption("remaining");
    } else {
        m_controls.lblwar_TimeCaption.setCaption("elapsed");
    }
}

} // namespace war
