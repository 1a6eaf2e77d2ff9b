#pragma once

#include "app/SeasonRows.h"
#include "season/WarStore.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/PaintBox.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Timer.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace night {
class Night;
}

namespace app {

// The desktop's Season window: every war of the night's season in a list
// that filters by clan, map and days and opens a war's report; the clans'
// standings, the head-to-head of two clans and a clan's results per map;
// the players' careers with a chart of the chosen player's frags per hour
// war by war (of the season's trend while none is chosen); and "Import
// wars", which reads the archive's new files into the season.
//
// The page reads the season when it is shown and again after each war is
// written (a map's end, the stop) or imported; a database that cannot be
// read leaves the tables empty and says why.
class TSeasonView {
public:
    TSeasonView(tk::Platform& platform, night::Night& night);
    TSeasonView(const TSeasonView&) = delete;
    TSeasonView& operator=(const TSeasonView&) = delete;

    // Where a war's report is written to be opened (a cache folder).
    void setReportFolder(std::filesystem::path folder) { m_reportFolder = std::move(folder); }

    // The backend shows or hides the page: shown, it reads what changed.
    void setShown(bool shown);
    // Reads the season again and fills every table.
    void refresh();
    // "Import wars": reads the archive's new files, says what it did and
    // reads the season again.
    void importWars();
    // Writes the report of the war in that row of the list and hands it to
    // onOpenReport; says why when it cannot.
    void openWar(int displayRow);

    // Opens a written report in the user's browser; set by the backend.
    std::function<void(const std::filesystem::path&)> onOpenReport;

    // The window the page is shown in.
    tk::Form form{"Season", 946, 626};

    // --- Wars -------------------------------------------------------------
    tk::ComboBox cmbClan{tk::ComboBox::Style::DropDownList, {}, "Only the wars of this clan"};
    tk::ComboBox cmbMap{tk::ComboBox::Style::DropDownList, {}, "Only the wars on this map"};
    tk::Edit txtFrom;
    tk::Edit txtTo;
    // Date, Server, Red, Score, Blue, Winner, Maps; a double click opens.
    tk::StringGrid gridWars{7, 1, 0, 1};
    tk::Label lblWars;
    tk::Button cmdOpenWar{"Open report"};
    tk::Button cmdImport{"Import wars"};
    // --- Standings --------------------------------------------------------
    // Clan, Wars W-D-L, Maps W-D-L, Frags for, Frags against (won, drawn, lost)
    tk::StringGrid gridStandings{5, 1, 0, 1};
    tk::ComboBox cmbClanA{tk::ComboBox::Style::DropDownList, {}, "The clan"};
    tk::ComboBox cmbClanB{tk::ComboBox::Style::DropDownList, {}, "Its opponent"};
    tk::Label lblHeadToHead;
    // Date, Score: the meetings of the two clans.
    tk::StringGrid gridMeetings{2, 1, 0, 1};
    // Map, Played, W-D-L, Frags for, Frags against: of the clan.
    tk::StringGrid gridMapResults{5, 1, 0, 1};
    // --- Players ----------------------------------------------------------
    // Player, Clans, Maps, Minutes, Frags, Frags/h, Wins, Best map
    tk::StringGrid gridCareers{8, 1, 0, 1};
    tk::Label lblCareer;
    tk::PaintBox imgChart;
    // --- The whole page ---------------------------------------------------
    // Empty, or why the season cannot be read.
    tk::Label lblProblem;

    // What the page holds, for the tests.
    [[nodiscard]] const std::vector<WarRow>& rows() const { return m_rows; }
    [[nodiscard]] const Chart& chart() const { return m_chart; }

    static constexpr const char* kAllClans = "All clans";
    static constexpr const char* kAllMaps = "All maps";

private:
    void wire();
    void clear();
    void fillWars();
    void fillStandings(const season::Figures& figures);
    void fillHeadToHead();
    void fillCareers(const season::Figures& figures);
    void showCareer();
    void sortOnHeader(tk::StringGrid& grid, int row, int col);
    // Reads the season again once the event that changed it is done.
    void refreshSoon();

    tk::Platform& m_platform;
    night::Night& m_night;
    tk::Timer m_later;
    std::filesystem::path m_reportFolder;
    bool m_shown = false;
    bool m_stale = true;
    bool m_filling = false;
    std::vector<season::StoredWar> m_wars;
    std::vector<WarRow> m_rows;
    // The war (index into m_rows) of each data row of the list.
    std::vector<std::size_t> m_warOfDataRow;
    std::vector<season::Career> m_careers;
    std::vector<std::size_t> m_careerOfDataRow;
    Chart m_chart;
};

} // namespace app
