#include "app/IrcWarControl.h"

namespace app {

std::string IrcWarControl::startWar(const std::string& teamA, const std::string& teamB) {
    if (!m_records.warRecording) {
        if (teamA.empty() || teamB.empty()) {
            // No names given: those an automatic war would take.
            m_autoWar.fillTeamNames();
        } else {
            m_teamA.setText(teamA);
            m_teamB.setText(teamB);
        }
        m_war.actWarRecordExecute();
    }
    return m_teamA.text() + " against " + m_teamB.text();
}

void IrcWarControl::stopWar() {
    if (m_records.warRecording) {
        m_war.actWarRecordExecute();
    }
}

} // namespace app
