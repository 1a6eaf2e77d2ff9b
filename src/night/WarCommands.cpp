/*
 * Carries the IRC !ustart and !ustop commands to the shared war, starting only when none runs and
 * stopping only when one does, passing the requester and the command name along.
 */
#include "night/WarCommands.h"

#include <utility>

namespace night {

std::string WarCommands::startWar(const std::string& teamA, const std::string& teamB,
                                  const std::string& by) {
    // A start while a war runs changes nothing, and the reply still names the running war's two
    // teams.
    if (!m_war.running()) {
        if (teamA.empty() || teamB.empty()) {
            // No names given: those an automatic war would take.
            auto [a, b] = m_autoWar.teamNames();
            m_war.setTeamNames(std::move(a), std::move(b));
        } else {
            m_war.setTeamNames(teamA, teamB);
        }
        m_war.startWar({by, "!ustart"});
    }
    return m_war.teamA() + " against " + m_war.teamB();
}

void WarCommands::stopWar(const std::string& by) {
    if (m_war.running()) {
        m_war.stopWar({by, "!ustop"});
    }
}

} // namespace night
