/*
 * Runs the player search. A click on Find hands every listed server that has players to the
 * PlayerSurvey, once per host:port, and keeps those keys in m_asked. Each answer or silence report
 * removes its key, and answers add the matching players as grid rows plus one Found record per
 * row, in the same order, so data row n maps to m_found[n - 1]. Reports whose key is not in
 * m_asked are ignored, which drops late replies from earlier searches. A double click on a row
 * calls onWatch only while that slot still holds the same server.
 */
#include "serverlist/FindPlayer.h"

#include "query/QueryPort.h"
#include "query/Vocabulary.h"
#include "toolkit/HostPort.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <utility>

namespace serverlist {

namespace {

// Asking and answering both build the key this way, so a report is matched to its question by host
// and port.
std::string keyOf(const query::SurveyTarget& target) {
    return tk::hostPortKey(target.host, target.port);
}

} // namespace

// The survey queries the port that query::queryPort derives from the listed game port. Source
// ServerList and the slot let addRows find the entry again.
query::SurveyTarget surveyTarget(const query::ServerEntry& entry, int slot) {
    return {entry.address.str(),
            query::queryPort(entry.hostport.view()),
            query::WatchSource::ServerList,
            slot,
            entry.hostname.str(),
            entry.maptitle.str()};
}

TFindPlayer::TFindPlayer(query::ServerRecords& records, query::PlayerSurvey& survey)
    : m_records(records), m_survey(survey) {
    const char* headers[] = {"Player", "Server", "Map", "Team", "Frags"};
    const int widths[] = {150, 200, 110, 50, 50};
    for (int c = 0; c < 5; ++c) {
        gridPlayers.setCell(c, 0, headers[c]);
        gridPlayers.setColWidth(c, widths[c]);
    }
    gridPlayers.setSortMode(tk::StringGrid::SortMode::Numeric);
}

void TFindPlayer::wire() {
    cmdFind.onClick = [this] { cmdFindClick(); };
    gridPlayers.onDblClickCell = [this](int col, int row) { gridPlayersDblClickCell(row, col); };
}

void TFindPlayer::cmdFindClick() {
    m_pattern = query::NamePattern(txtPlayerName.text());
    m_asked.clear();
    m_found.clear();
    m_total = m_answered = m_silent = 0;
    gridPlayers.clearSort();
    gridPlayers.setRowCount(1);
    if (m_pattern.empty()) {
        lblResult.setCaption("Type a name or a pattern first.");
        return;
    }
    // Slots run from 1 to serverRows, capped at kServerListSlots - 1 so the index stays inside
    // serverList.
    const int rows = std::min(m_records.serverRows, query::kServerListSlots - 1);
    for (int slot = 1; slot <= rows; ++slot) {
        const query::ServerEntry& entry = m_records.serverList[static_cast<std::size_t>(slot)];
        if (entry.numplayers <= 0 || entry.address.empty()) {
            continue;
        }
        query::SurveyTarget target = surveyTarget(entry, slot);
        // Two slots with the same host:port are asked once, so m_total counts distinct servers,
        // not slots.
        if (m_asked.insert(keyOf(target)).second) {
            ++m_total;
            m_survey.ask(std::move(target));
        }
    }
    // Nothing was asked, so no progress line is shown: the caption tells an empty list apart from
    // a list without players.
    if (m_total == 0) {
        lblResult.setCaption(m_records.serverRows == 0 ? "The list of servers is empty."
                                                       : "No listed server has players.");
        return;
    }
    showProgress();
}

void TFindPlayer::playersArrived(const query::SurveyTarget& target,
                                 const std::vector<query::ListedPlayer>& players) {
    // An erase of 0 means the server was not asked in this search, or its report has already been
    // counted.
    if (m_asked.erase(keyOf(target)) == 0) {
        return;
    }
    ++m_answered;
    std::vector<const query::ListedPlayer*> matching;
    for (const query::ListedPlayer& player : players) {
        if (m_pattern.matches(player.name)) {
            matching.push_back(&player);
        }
    }
    addRows(target, matching);
    showProgress();
}

void TFindPlayer::serverSilent(const query::SurveyTarget& target) {
    if (m_asked.erase(keyOf(target)) == 0) {
        return;
    }
    ++m_silent;
    showProgress();
}

void TFindPlayer::listEmptied() {
    const bool wasSearching = searching();
    m_asked.clear();
    for (Found& found : m_found) {
        // The rows keep their text, but a slot of 0 lies outside the slots 1 to serverRows that a
        // search asks.
        found.slot = 0;
    }
    if (wasSearching) {
        lblResult.setCaption("The list of servers was emptied: the search ended.");
    }
}

void TFindPlayer::addRows(const query::SurveyTarget& target,
                          const std::vector<const query::ListedPlayer*>& players) {
    if (players.empty()) {
        return;
    }
    const query::ServerEntry* entry = m_records.entry(target.source, target.slot);
    // The listed port text is kept for the double-click check; it is empty when the slot no longer
    // has an entry.
    const std::string port = entry ? entry->hostport.str() : std::string();
    // The rows of one answer come in one step: the table grows once per
    // server, not once per player.
    const int first = static_cast<int>(m_found.size()) + 1;
    // The count is the header row plus every player found. For example, with 3 players listed and
    // 2 new ones, first is 4, the count becomes 6, and data rows 4 and 5 are filled.
    gridPlayers.setRowCount(first + static_cast<int>(players.size()));
    int dataRow = first;
    for (const query::ListedPlayer* player : players) {
        m_found.push_back({target.slot, target.host, port});
        // displayRow maps the data row to the row on screen, since the grid may be sorted.
        gridPlayers.setRow(gridPlayers.displayRow(dataRow++),
                           {player->name, target.server, target.map, query::TeamName(player->team),
                            tk::intText(player->frags)});
    }
}

void TFindPlayer::showProgress() {
    const int found = static_cast<int>(m_found.size());
    const std::string players = tk::intText(found) + (found == 1 ? " player" : " players");
    // While keys are still waiting, the caption counts answers and silences together, for example
    // "Asked 5 of 12 servers with players".
    if (searching()) {
        lblResult.setCaption("Asked " + tk::intText(m_answered + m_silent) + " of " +
                             tk::intText(m_total) + " servers with players: " + players +
                             " found so far.");
        return;
    }
    std::string text = tk::intText(m_total) + (m_total == 1 ? " server" : " servers") +
                       " asked: " + players + " found.";
    if (m_silent > 0) {
        text += " " + tk::intText(m_silent) + " did not answer.";
    }
    lblResult.setCaption(text);
}

void TFindPlayer::gridPlayersDblClickCell(int row, int col) {
    // Row 0 is the header: a double click there sorts by that column.
    if (row == 0) {
        if (col >= 0) {
            gridPlayers.toggleSort(col);
        }
        return;
    }
    const int dataRow = gridPlayers.dataRow(row);
    // Out-of-range rows do nothing, and neither does any row while m_records.warRecording is set.
    if (dataRow < 1 || dataRow > static_cast<int>(m_found.size()) || m_records.warRecording) {
        return;
    }
    const Found& found = m_found[static_cast<std::size_t>(dataRow - 1)];
    // The slot must still hold the server the player was found on.
    const query::ServerEntry* entry = m_records.entry(query::WatchSource::ServerList, found.slot);
    // The slot must still be within the list and hold the same address and port as when the player
    // was found; otherwise the list has been refilled since.
    if (entry == nullptr || found.slot > m_records.serverRows || entry->address != found.address ||
        entry->hostport != found.hostport) {
        return;
    }
    if (onWatch) {
        onWatch(found.slot);
    }
}

} // namespace serverlist
