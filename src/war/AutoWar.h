#pragma once

#include "query/Records.h"
#include "toolkit/Signal.h"
#include "war/War.h"

#include <cstdint>
#include <string>
#include <utility>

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

    AutoWar(War& war, const query::ServerRecords& records);
    AutoWar(const AutoWar&) = delete;
    AutoWar& operator=(const AutoWar&) = delete;
    // Takes whether it is on, the players a team needs and the names.
    void applySettings(const cfg::SettingsBlock& settings);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] std::int32_t minPlayers() const { return m_minPlayers; }
    // The running war was started here, so a level ending short stops it.
    [[nodiscard]] bool startedIt() const { return m_startedIt; }

    // The names a war started here gives its teams: the configured names,
    // else each team's clan tag, else its colour.
    [[nodiscard]] std::pair<std::string, std::string> teamNames() const;

    // The steps of a whole reply, around the war's own (see followReply):
    // before the war's level check, whether the level ended;
    void noteLevel();
    // after it, the stop of a war started here when the level ended short;
    void checkLevelEnd();
    // after the war's update, the start.
    void checkStart();

    // One line for the history or the log at every start and stop.
    tk::Signal<const std::string&> event;

private:
    struct Counts {
        std::int32_t red = 0;
        std::int32_t blue = 0;
    };

    [[nodiscard]] Counts countPlayers() const;
    void noticeHandsOn();

    War& m_war;
    const query::ServerRecords& m_records;

    bool m_enabled = false;
    std::int32_t m_minPlayers = kDefaultMinPlayers;
    std::string m_nameA;
    std::string m_nameB;

    Counts m_last;                   // of the latest reply
    bool m_levelEnded = false;       // the latest reply began a new level
    bool m_recording = false;        // the war state as last seen here
    bool m_startedIt = false;        // the running war was started here
    bool m_heldBack = false;         // stopped by hand: no start before the level ends
    bool m_seenLevel = false;        // a reply's level time was seen
    std::int32_t m_levelSeconds = 0; // the level time of the latest reply
};

} // namespace war
