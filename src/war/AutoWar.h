#pragma once

#include "query/Records.h"
#include "query/StatusQuery.h"
#include "toolkit/Controls.h"
#include "war/War.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cfg {
struct SettingsBlock;
}

namespace war {

// The war nobody has to start: while it is on, a war starts as soon as both
// teams of the watched server have at least minPlayers players, and a war it
// started stops when a level ends with fewer on either side. The team names
// are the configured ones or, where those are empty, each team's clan tag.
//
// A war started by hand is left to be stopped by hand. A war stopped by hand
// is not started again before the level ends, or it would come straight
// back at the next reply.
class AutoWar {
public:
    static constexpr std::int32_t kDefaultMinPlayers = 2;

    // teamA, teamB: the war page's name boxes, which the war takes its names
    // from.
    AutoWar(War& war, query::ServerRecords& records, query::StatusQuery& statusQuery,
            tk::Edit& teamA, tk::Edit& teamB);
    AutoWar(const AutoWar&) = delete;
    AutoWar& operator=(const AutoWar&) = delete;

    // Follows the whole replies after the war's own steps: call after
    // War::wire().
    void wire();
    // Takes whether it is on, the players a team needs and the names.
    void applySettings(const cfg::SettingsBlock& settings);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] std::int32_t minPlayers() const { return m_minPlayers; }
    // The running war was started here, so a level ending short stops it.
    [[nodiscard]] bool startedIt() const { return m_startedIt; }

    // Fills the name boxes as a war started here names its teams: the
    // configured names, else each team's clan tag, else its colour.
    void fillTeamNames();

    // One line for the history or the log at every start and stop.
    std::function<void(const std::string&)> onEvent;

private:
    struct Counts {
        std::int32_t red = 0;
        std::int32_t blue = 0;
    };

    [[nodiscard]] Counts countPlayers() const;
    void checkLevelEnd();
    void checkStart();
    void noticeHandsOn();

    War& m_war;
    query::ServerRecords& m_records;
    query::StatusQuery& m_statusQuery;
    tk::Edit& m_teamA;
    tk::Edit& m_teamB;
    std::function<void()> m_warLevelCheck;
    std::function<void()> m_warUpdate;

    bool m_enabled = false;
    std::int32_t m_minPlayers = kDefaultMinPlayers;
    std::string m_nameA;
    std::string m_nameB;

    Counts m_last;                   // of the latest reply
    bool m_recording = false;        // the war state as last seen here
    bool m_startedIt = false;        // the running war was started here
    bool m_heldBack = false;         // stopped by hand: no start before the level ends
    bool m_seenLevel = false;        // a reply's level time was seen
    std::int32_t m_levelSeconds = 0; // the level time of the latest reply
};

} // namespace war
