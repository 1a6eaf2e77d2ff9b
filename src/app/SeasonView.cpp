/*
 * Fills the Season page from the night's season and keeps it current. refresh reads the figures
 * and the stored wars, turns them into rows with the SeasonRows helpers, refills the filter and
 * clan boxes while m_filling is set, then fills the wars, standings, head-to-head and careers in
 * that order. Events from the night's war mark the page stale and start a short timer, and
 * setShown reads again once a stale page is shown. The grids keep the user's sort, so
 * m_warOfDataRow and m_careerOfDataRow map each grid's data row back to an index into m_rows or
 * m_careers, where that vector's size means no entry.
 */
#include "app/SeasonView.h"

#include "app/SeasonChart.h"
#include "night/Night.h"
#include "war/WarGraph.h"
#include "war/WarReport.h"

#include <algorithm>

namespace app {

namespace {

// Soon after the event that wrote a war: the season is read once the night
// has written it, whatever the order its listeners run in.
constexpr int kRefreshDelayMs = 50;

// Row 0 of each grid holds the headers; each pair gives a column's caption and its width in the
// order of the columns.
void setHeaders(tk::StringGrid& grid, const std::vector<std::pair<const char*, int>>& columns) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        grid.setCell(static_cast<int>(c), 0, columns[c].first);
        grid.setColWidth(static_cast<int>(c), columns[c].second);
    }
    grid.setSortMode(tk::StringGrid::SortMode::LeadingNumber);
}

// The rows of a grid from its cells; the sort the user chose stays. Gives
// the data row of each row given.
std::vector<int> fillGrid(tk::StringGrid& grid, const std::vector<std::vector<std::string>>& rows) {
    // Row 0 stays the header, so three data rows give a row count of 4; any rows beyond the new
    // count are dropped.
    grid.setRowCount(1 + static_cast<int>(rows.size()));
    std::vector<int> dataRows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int display = 1 + static_cast<int>(i);
        grid.setRow(display, rows[i]);
        // The data row is read right after the row is set and before the sort below, because
        // sorting moves rows to other display positions while their data row stays the same.
        dataRows.push_back(grid.dataRow(display));
    }
    // Applies the sort the user last chose, so the display order can differ from the order of the
    // rows given.
    grid.sort();
    return dataRows;
}

// A file name of the war's id ("1765566845000@10.0.0.5:7777"): letters,
// digits, '-', '_' and '.' stay, anything else becomes '_'.
std::string reportFileOf(const std::string& id) {
    std::string name = "war-";
    for (char c : id) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
        name += plain ? c : '_';
    }
    return name + ".html";
}

// Puts the "All" entry at index 0, which is why fillWars treats only an index above 0 as a chosen
// clan or map.
std::vector<std::string> withFirst(const char* first, std::vector<std::string> items) {
    items.insert(items.begin(), first);
    return items;
}

} // namespace

// The combo boxes start with only their "All" entry selected, so the list is unfiltered until the
// user picks; wire runs last, after every grid is set up.
TSeasonView::TSeasonView(tk::Platform& platform, night::Night& night)
    : m_platform(platform), m_night(night), m_later(platform, kRefreshDelayMs) {
    setHeaders(gridWars, {{"Date", 80},
                          {"Server", 150},
                          {"Red", 90},
                          {"Score", 50},
                          {"Blue", 90},
                          {"Winner", 90},
                          {"Maps", 200}});
    setHeaders(gridStandings, {{"Clan", 120},
                               {"Wars W-D-L", 90},
                               {"Maps W-D-L", 90},
                               {"Frags for", 70},
                               {"Frags against", 90}});
    setHeaders(gridMeetings, {{"Date", 80}, {"Maps", 70}});
    setHeaders(
        gridMapResults,
        {{"Map", 140}, {"Played", 50}, {"W-D-L", 80}, {"Frags for", 70}, {"Frags against", 90}});
    setHeaders(gridCareers, {{"Player", 120},
                             {"Clans", 110},
                             {"Maps", 45},
                             {"Minutes", 60},
                             {"Frags", 50},
                             {"Frags/h", 60},
                             {"Wins", 45},
                             {"Best map", 140}});
    txtFrom.setHint("From this day on (YYYY-MM-DD)");
    txtTo.setHint("Up to this day (YYYY-MM-DD)");
    cmbClan.setItems({kAllClans});
    cmbClan.setItemIndex(0);
    cmbMap.setItems({kAllMaps});
    cmbMap.setItemIndex(0);
    wire();
}

void TSeasonView::wire() {
    // The timer turns itself off so it fires once for each refreshSoon; refresh also turns it off.
    m_later.onTimer = [this] {
        m_later.setEnabled(false);
        refresh();
    };
    // While refresh refills the boxes, their changed signals would fill the list with half-set
    // filters; m_filling skips that and refresh fills everything at its end.
    const auto filter = [this] {
        if (!m_filling) {
            fillWars();
        }
    };
    cmbClan.changed.connect(filter);
    cmbMap.changed.connect(filter);
    txtFrom.changed.connect(filter);
    txtTo.changed.connect(filter);
    const auto headToHead = [this] {
        if (!m_filling) {
            fillHeadToHead();
        }
    };
    cmbClanA.changed.connect(headToHead);
    cmbClanB.changed.connect(headToHead);

    // A double click on the header row sorts by that column; on any other row it opens that row's
    // war.
    gridWars.onDblClickCell = [this](int col, int row) {
        if (row < gridWars.fixedRows()) {
            gridWars.toggleSort(col);
        } else {
            openWar(row);
        }
    };
    cmdOpenWar.onClick = [this] { openWar(gridWars.selectedRow()); };
    cmdImport.onClick = [this] { importWars(); };
    // These grids only sort; a double click on a data row does nothing.
    for (tk::StringGrid* grid : {&gridStandings, &gridMeetings, &gridMapResults, &gridCareers}) {
        grid->onDblClickCell = [this, grid](int col, int row) { sortOnHeader(*grid, row, col); };
    }
    // Choosing a player shows his career and chart; with no player chosen, showCareer charts clan
    // A's trend instead.
    gridCareers.selectionChanged.connect([this] { showCareer(); });
    imgChart.onPaint = [this](tk::Canvas& canvas, int width, int height) {
        drawChart(canvas, width, height, m_chart);
    };

    // A war written at a map's end or at the stop shows on the page.
    m_night.war.mapFinished.connect(
        [this](const war::WarNight&, const war::MapResult&) { refreshSoon(); });
    m_night.war.stopped.connect(
        [this](const war::WarNight&, const war::WarChange&) { refreshSoon(); });
}

void TSeasonView::sortOnHeader(tk::StringGrid& grid, int row, int col) {
    if (row < grid.fixedRows()) {
        grid.toggleSort(col);
    }
}

// m_stale starts true, so the first show reads the season, and a change missed while hidden is
// read when the page shows again.
void TSeasonView::setShown(bool shown) {
    m_shown = shown;
    if (m_shown && m_stale) {
        refresh();
    }
}

// While hidden this only marks the page stale; while shown the timer waits kRefreshDelayMs so the
// event's other listeners run before the season is read.
void TSeasonView::refreshSoon() {
    m_stale = true;
    if (m_shown) {
        m_later.setEnabled(true);
    }
}

// Grids go back to their header row alone and the row maps are emptied, so openWar and showCareer
// find no war or career.
void TSeasonView::clear() {
    m_wars.clear();
    m_rows.clear();
    m_careers.clear();
    m_chart = {};
    for (tk::StringGrid* grid :
         {&gridWars, &gridStandings, &gridMeetings, &gridMapResults, &gridCareers}) {
        grid->setRowCount(1);
    }
    m_warOfDataRow.clear();
    m_careerOfDataRow.clear();
    lblWars.setCaption({});
    lblHeadToHead.setCaption({});
    lblCareer.setCaption({});
    imgChart.invalidate();
}

void TSeasonView::refresh() {
    // Clearing the flag and the timer first keeps a pending tick from reading the season a second
    // time.
    m_stale = false;
    m_later.setEnabled(false);
    std::string error;
    const season::Figures* figures = m_night.season.figures(&error);
    season::StoredWars stored;
    if (figures != nullptr) {
        // The store is read only once the figures could be read, and its error then replaces the
        // figures' one for the message below.
        stored = m_night.season.store()->wars(false);
        error = stored.error;
    }
    // Either failure empties every table rather than leaving old figures on the page, and the
    // label says why.
    if (figures == nullptr || !stored.error.empty()) {
        clear();
        lblProblem.setCaption("The season's database cannot be read: " + error);
        return;
    }
    lblProblem.setCaption({});
    m_wars = std::move(stored.wars);
    m_rows = warRowsOf(m_wars, *figures);

    m_filling = true;
    const std::vector<std::string> clans = clansOf(m_rows);
    cmbClan.setItems(withFirst(kAllClans, clans));
    // A negative index means nothing is chosen, which falls back to the "All" entry.
    if (cmbClan.itemIndex() < 0) {
        cmbClan.setItemIndex(0);
    }
    cmbMap.setItems(withFirst(kAllMaps, mapsOf(m_rows)));
    if (cmbMap.itemIndex() < 0) {
        cmbMap.setItemIndex(0);
    }
    cmbClanA.setItems(clans);
    cmbClanB.setItems(clans);
    // Only when nothing is chosen does clan A default to the home clan and clan B to clan A's
    // first opponent, or to empty when it has none.
    if (cmbClanA.itemIndex() < 0) {
        cmbClanA.setText(figures->homeClan());
    }
    if (cmbClanB.itemIndex() < 0) {
        const std::vector<std::string> opponents = figures->opponentsOf(cmbClanA.text());
        cmbClanB.setText(opponents.empty() ? std::string() : opponents.front());
    }
    m_filling = false;

    // fillHeadToHead reads the clans just set in the boxes, and fillCareers ends in showCareer,
    // whose trend chart uses clan A.
    fillWars();
    fillStandings(*figures);
    fillHeadToHead();
    fillCareers(*figures);
}

// The day texts go to filterWars as typed; it drops and reports any that is no date.
void TSeasonView::fillWars() {
    WarFilter filter;
    if (cmbClan.itemIndex() > 0) {
        filter.clan = cmbClan.text();
    }
    if (cmbMap.itemIndex() > 0) {
        filter.map = cmbMap.text();
    }
    filter.from = txtFrom.text();
    filter.to = txtTo.text();
    const FilteredWars shown = filterWars(m_rows, filter);
    std::vector<std::vector<std::string>> cells;
    for (std::size_t index : shown.rows) {
        cells.push_back(warCells(m_rows[index]));
    }
    const std::vector<int> dataRows = fillGrid(gridWars, cells);
    // Every slot, the header's included, starts at m_rows.size() for no war; with 2 of 5 wars
    // shown the vector has 3 slots holding 5 until the two data rows get their indexes.
    m_warOfDataRow.assign(static_cast<std::size_t>(gridWars.rowCount()), m_rows.size());
    for (std::size_t i = 0; i < dataRows.size(); ++i) {
        m_warOfDataRow[static_cast<std::size_t>(dataRows[i])] = shown.rows[i];
    }
    // For example "2 of 5 wars", or "0 of 1 war" when the season holds one.
    std::string caption = std::to_string(shown.rows.size()) + " of " +
                          std::to_string(m_rows.size()) + (m_rows.size() == 1 ? " war" : " wars");
    if (!shown.problem.empty()) {
        caption += ". " + shown.problem;
    }
    lblWars.setCaption(caption);
}

void TSeasonView::fillStandings(const season::Figures& figures) {
    std::vector<std::vector<std::string>> cells;
    for (const season::ClanStanding& standing : figures.standings()) {
        cells.push_back(standingCells(standing));
    }
    (void)fillGrid(gridStandings, cells);
}

// Reads the figures itself because the clan boxes call it on their own; when they cannot be read
// it returns and the tables keep what they showed.
void TSeasonView::fillHeadToHead() {
    std::string error;
    const season::Figures* figures = m_night.season.figures(&error);
    if (figures == nullptr) {
        return;
    }
    const std::string& clan = cmbClanA.text();
    const std::string& opponent = cmbClanB.text();
    const season::HeadToHead meeting = figures->headToHead(clan, opponent);
    season::HeadToHead shown = meeting;
    // The caption names the clans as written in the boxes.
    shown.clan = clan;
    shown.opponent = opponent;
    lblHeadToHead.setCaption(headToHeadText(shown));
    std::vector<std::vector<std::string>> meetings;
    // The same clan on both sides lists no meetings.
    if (clan != opponent) {
        for (const season::WarLine& war : meeting.meetings) {
            meetings.push_back(meetingCells(war, clan));
        }
    }
    (void)fillGrid(gridMeetings, meetings);
    std::vector<std::vector<std::string>> maps;
    if (!clan.empty()) {
        for (const season::MapStanding& map : figures->mapResults(clan)) {
            maps.push_back(mapCells(map));
        }
    }
    (void)fillGrid(gridMapResults, maps);
    // With a player chosen the chart stays his; otherwise it follows clan A.
    if (gridCareers.selectedRow() < gridCareers.fixedRows()) {
        showCareer(); // the trend chart follows the clan
    }
}

// Uses the same mapping as fillWars, with m_careers.size() meaning no career, then shows the
// career or trend for the current selection.
void TSeasonView::fillCareers(const season::Figures& figures) {
    m_careers = figures.careers();
    std::vector<std::vector<std::string>> cells;
    for (const season::Career& career : m_careers) {
        cells.push_back(careerCells(career));
    }
    const std::vector<int> dataRows = fillGrid(gridCareers, cells);
    m_careerOfDataRow.assign(static_cast<std::size_t>(gridCareers.rowCount()), m_careers.size());
    for (std::size_t i = 0; i < dataRows.size(); ++i) {
        m_careerOfDataRow[static_cast<std::size_t>(dataRows[i])] = i;
    }
    showCareer();
}

void TSeasonView::showCareer() {
    const int row = gridCareers.selectedRow();
    // The header row or no selection gives -1, and a data row outside the map gives the no-career
    // value, so both lead to the trend chart.
    const int data = row >= gridCareers.fixedRows() ? gridCareers.dataRow(row) : -1;
    const std::size_t index = data >= 0 && static_cast<std::size_t>(data) < m_careerOfDataRow.size()
                                  ? m_careerOfDataRow[static_cast<std::size_t>(data)]
                                  : m_careers.size();
    if (index < m_careers.size()) {
        const season::Career& career = m_careers[index];
        lblCareer.setCaption(careerText(career));
        m_chart = playerChart(m_wars, m_night.season.aliases(), career.player);
    } else {
        // The prompt shows only when there are careers to choose.
        lblCareer.setCaption(m_careers.empty() ? std::string()
                                               : "Choose a player to see his career.");
        const season::Figures* figures = m_night.season.figures();
        const std::string clan = cmbClanA.text();
        m_chart = figures != nullptr && !clan.empty() ? trendChart(*figures, clan) : Chart{};
    }
    imgChart.invalidate();
}

// The report's message is shown before the season is read again, so the tables show the imported
// wars once it is closed.
void TSeasonView::importWars() {
    const season::ImportReport report = m_night.importWars();
    m_platform.showMessage(importMessage(report));
    refresh();
}

void TSeasonView::openWar(int displayRow) {
    if (displayRow < gridWars.fixedRows() || displayRow >= gridWars.rowCount()) {
        m_platform.showMessage("Choose a war in the list first.");
        return;
    }
    // The grid turns the display row into its data row, and the map gives the war; a slot holding
    // m_rows.size() returns without a message.
    const auto data = static_cast<std::size_t>(gridWars.dataRow(displayRow));
    if (data >= m_warOfDataRow.size() || m_warOfDataRow[data] >= m_rows.size()) {
        return;
    }
    const WarRow& row = m_rows[m_warOfDataRow[data]];
    season::WarStore* store = m_night.season.store();
    std::string error;
    // Without a store the error stays empty, so the message ends in a plain full stop.
    const std::optional<war::WarNight> night =
        store != nullptr ? store->war(row.id, &error) : std::nullopt;
    if (!night) {
        m_platform.showMessage("The war of " + row.date + " cannot be read from the season" +
                               (error.empty() ? std::string(".") : ": " + error));
        return;
    }
    std::error_code ec;
    // A folder that cannot be made is not reported here; the write below then fails and says so.
    std::filesystem::create_directories(m_reportFolder, ec);
    const std::filesystem::path path = m_reportFolder / reportFileOf(row.id);
    // A returned text means the write failed; the report's graph takes its colours from the
    // night's settings.
    if (auto failed = war::writeWarReport(
            path, war::warReportHtml(*night, war::graphColorsOf(m_night.settings)))) {
        m_platform.showMessage("The war's report cannot be shown: " + *failed);
        return;
    }
    // With no handler set, the report is written but nothing opens it.
    if (onOpenReport) {
        onOpenReport(path);
    }
}

} // namespace app
