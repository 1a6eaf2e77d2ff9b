#pragma once

#include "query/PlayerNames.h"
#include "query/PlayerSurvey.h"
#include "query/Records.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/StringGrid.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace serverlist {

// "Find player": asks every listed server that has players for its players,
// through the ping sweep's socket at its pace, and lists every player whose
// name matches the name or pattern typed (see query::NamePattern) with his
// server, map, team and frags. A double click on a row watches that server.
// Servers that do not answer in time are counted and skipped.
class TFindPlayer {
public:
    TFindPlayer(query::ServerRecords& records, query::PlayerSurvey& survey);
    TFindPlayer(const TFindPlayer&) = delete;
    TFindPlayer& operator=(const TFindPlayer&) = delete;

    // Installs the handlers of the button and the table.
    void wire();

    // "Find": a new search; the results of the one before are cleared.
    void cmdFindClick();
    // The survey's reports; those of servers this search did not ask (or
    // asked in an earlier search) are left alone.
    void playersArrived(const query::SurveyTarget& target,
                        const std::vector<query::ListedPlayer>& players);
    void serverSilent(const query::SurveyTarget& target);
    // The list of servers was emptied: the search ends, its rows stay until
    // the next one but no longer lead anywhere.
    void listEmptied();
    // A double click: on a result, watches its server; on a header, sorts.
    void gridPlayersDblClickCell(int row, int col);

    [[nodiscard]] bool searching() const { return !m_asked.empty(); }

    // Makes serverList[slot] the watched server; set by the main window.
    std::function<void(int slot)> onWatch;

    tk::Form form{"Find player", 600, 400};
    tk::Label lblPlayerName{"Name or pattern (* for any run of characters):"};
    tk::Edit txtPlayerName;
    tk::Button cmdFind{"Find"};
    tk::Button cmdClose{"Close", tk::ModalResult::Cancel};
    // Player, Server, Map, Team, Frags; one row per match.
    tk::StringGrid gridPlayers{5, 1, 0, 1};
    // How far the search is, and what it found.
    tk::Label lblResult;

private:
    // Where a result was found: the slot, and the server it held then.
    struct Found {
        int slot = 0;
        std::string address;
        std::string hostport;
    };

    void addRows(const query::SurveyTarget& target,
                 const std::vector<const query::ListedPlayer*>& players);
    void showProgress();

    query::ServerRecords& m_records;
    query::PlayerSurvey& m_survey;
    query::NamePattern m_pattern;
    // "host:port" of the servers asked and not yet answered or given up.
    std::unordered_set<std::string> m_asked;
    int m_total = 0;
    int m_answered = 0;
    int m_silent = 0;
    // By data row - 1.
    std::vector<Found> m_found;
};

// A listed server as the survey asks it.
[[nodiscard]] query::SurveyTarget surveyTarget(const query::ServerEntry& entry, int slot);

} // namespace serverlist
