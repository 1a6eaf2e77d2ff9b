#pragma once

#include "irc/WarControl.h"
#include "query/Records.h"
#include "toolkit/Controls.h"
#include "war/AutoWar.h"
#include "war/War.h"

#include <string>

namespace app {

// The war as the IRC commands !ustart and !ustop reach it: through the same
// action and name boxes as the war page.
class IrcWarControl final : public irc::WarControl {
public:
    IrcWarControl(war::War& war, war::AutoWar& autoWar, const query::ServerRecords& records,
                  tk::Edit& teamA, tk::Edit& teamB)
        : m_war(war), m_autoWar(autoWar), m_records(records), m_teamA(teamA), m_teamB(teamB) {}

    [[nodiscard]] bool warRunning() const override { return m_records.warRecording; }
    std::string startWar(const std::string& teamA, const std::string& teamB) override;
    void stopWar() override;

private:
    war::War& m_war;
    war::AutoWar& m_autoWar;
    const query::ServerRecords& m_records;
    tk::Edit& m_teamA;
    tk::Edit& m_teamB;
};

} // namespace app
