#pragma once

#include "irc/WarControl.h"
#include "war/AutoWar.h"
#include "war/War.h"

#include <string>

namespace night {

// The war as the IRC commands !ustart and !ustop reach it: the same start
// and stop as the war page's, with the names given or, without them, those
// an automatic war would take.
class WarCommands final : public irc::WarControl {
public:
    WarCommands(war::War& war, war::AutoWar& autoWar) : m_war(war), m_autoWar(autoWar) {}

    [[nodiscard]] bool warRunning() const override { return m_war.running(); }
    std::string startWar(const std::string& teamA, const std::string& teamB,
                         const std::string& by) override;
    void stopWar(const std::string& by) override;

private:
    war::War& m_war;
    war::AutoWar& m_autoWar;
};

} // namespace night
