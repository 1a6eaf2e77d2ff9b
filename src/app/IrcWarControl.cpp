/*
 * Carries out the IRC start and stop commands on the war. startWar sets names and starts a war
 * only when none is running, and takes the automatic war's names when either given name is empty.
 * Both paths report the current team names.
 */
#include "app/IrcWarControl.h"

#include <utility>

namespace app {

std::string IrcWarControl::startWar(const std::string& teamA, const std::string& teamB,
                                    const std::string& by) {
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

void IrcWarControl::stopWar(const std::string& by) {
    m_war.stopWar({by, "!ustop"});
}

} // namespace app
