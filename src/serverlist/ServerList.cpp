/*
 * Builds the server list's parts and ties them together. The master client fills the list, the
 * ping sweep follows its changes, and player queries share the sweep's UDP socket. Construction
 * makes only the timer, sockets and survey. master, sweep and findPlayer exist only after wire,
 * and applySettings passes the master list only once master exists.
 */
#include "serverlist/ServerList.h"

#include "serverlist/MasterAddress.h"
#include "settings/SettingsBlock.h"

#include <utility>

namespace serverlist {

ServerList::ServerList(tk::Platform& platform, std::filesystem::path masterFile)
    : pingtimer(platform, 30), udpping(platform), mastercon(platform),
      playerSurvey(platform, udpping), m_platform(platform), m_masterFile(std::move(masterFile)) {}

void ServerList::wire(query::ServerRecords& records, ServerListControls controls,
                      SweepControls sweepControls) {
    // master is built first because the sweep keeps a reference to it.
    master.emplace(m_platform, mastercon, records, controls, m_masterFile);
    master->wire();
    sweep.emplace(m_platform, pingtimer, udpping, *master, records, controls, sweepControls);
    sweep->wire();
    master->onListComplete = [this] { sweep->start(); };
    master->onListEmptied = [this] {
        sweep->stop();
        playerSurvey.clear();
        findPlayer->listEmptied();
    };
    master->onListGrew = [this] { sweep->more(); };
    master->onOutcome = [this] { sweep->showCount(); };

    findPlayer.emplace(records, playerSurvey);
    findPlayer->wire();
    // Player replies come on the sweep's socket too: they go to the survey.
    udpping.onDataReceived = [this, info = std::move(udpping.onDataReceived)](
                                 std::string_view bytes, const std::string& fromHost,
                                 std::uint16_t fromPort) {
        // The handler installed by sweep->wire was moved into this lambda, so a datagram the
        // survey does not take still reaches the sweep.
        if (!playerSurvey.takeDatagram(bytes, fromHost, fromPort)) {
            info(bytes, fromHost, fromPort);
        }
    };
    playerSurvey.onPlayers = [this](const query::SurveyTarget& target,
                                    const std::vector<query::ListedPlayer>& players) {
        findPlayer->playersArrived(target, players);
        if (onPlayersSeen) {
            onPlayersSeen(target, players);
        }
    };
    playerSurvey.onSilent = [this](const query::SurveyTarget& target) {
        findPlayer->serverSilent(target);
    };
    sweep->onStored = [this, &records](int slot) {
        const query::ServerEntry& entry = records.serverList[static_cast<std::size_t>(slot)];
        // Only servers that reported players are surveyed, and only while lookForPlayers is set
        // and returns true.
        if (entry.numplayers > 0 && lookForPlayers && lookForPlayers()) {
            playerSurvey.ask(surveyTarget(entry, slot));
        }
    };
}

void ServerList::applySettings(const cfg::SettingsBlock& settings, std::uint16_t localPort) {
    const MasterAddress address = splitMasterserverURI(settings.MasterserverURI.view());
    // The address split from MasterserverURI sets the connection's host and port.
    mastercon.setHost(address.host);
    mastercon.setPort(address.port);
    if (master) {
        master->setMasters(splitMasterList(settings.Masterservers.view()));
    }
    // 0 (the preferences allow it) asks for the fastest pace: a burst of the
    // pings due on every pass of the message loop, the answers read in
    // between.
    pingtimer.setInterval(settings.PingInterval > 0 ? settings.PingInterval
                                                    : tk::Timer::kEveryPass);
    (void)udpping.setLocalPort(localPort);
    // The survey gets the raw PingInterval, 0 included, not the converted timer interval.
    playerSurvey.setPace(settings.PingInterval);
}

} // namespace serverlist
