#pragma once

#include "query/PlayerSurvey.h"
#include "query/Records.h"
#include "serverlist/FindPlayer.h"
#include "serverlist/MasterClient.h"
#include "serverlist/MasterFile.h"
#include "serverlist/PingSweep.h"
#include "serverlist/ServerListControls.h"
#include "toolkit/Platform.h"
#include "toolkit/TcpClientSocket.h"
#include "toolkit/Timer.h"
#include "toolkit/UdpSocket.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace cfg {
struct SettingsBlock;
}

namespace serverlist {

// The list of all servers: the master server client and the ping sweep,
// with their socket and timer. masterFile is where a master's reply is kept.
class ServerList {
public:
    explicit ServerList(tk::Platform& platform, std::filesystem::path masterFile = kMasterFile);
    ServerList(const ServerList&) = delete;
    ServerList& operator=(const ServerList&) = delete;

    // Hands the server list the records and the main window's controls it
    // uses, and installs the handlers of its socket, timers and actions.
    // Called once; a complete list starts the sweep.
    void wire(query::ServerRecords& records, ServerListControls controls,
              SweepControls sweepControls);

    // The master's address, the pace of the sweep (PingInterval 0 or below:
    // as fast as the program can go) and the sweep's local port.
    // The ping socket is bound here and stays bound between pings, so that
    // no answer already waiting is thrown away.
    void applySettings(const cfg::SettingsBlock& settings, std::uint16_t localPort);

    tk::Timer pingtimer;
    tk::UdpSocket udpping;
    tk::TcpClientSocket mastercon;
    // The master server client, from wire() on.
    std::optional<MasterClient> master;
    // The ping sweep, from wire() on.
    std::optional<PingSweep> sweep;
    // Asks listed servers for their players through the sweep's socket, at
    // its pace: for Find player, and while lookForPlayers() says so, every
    // server with players that the sweep stores.
    query::PlayerSurvey playerSurvey;
    // Find player, from wire() on.
    std::optional<TFindPlayer> findPlayer;
    std::function<bool()> lookForPlayers;
    // Every whole reply of the survey, whoever asked.
    std::function<void(const query::SurveyTarget&, const std::vector<query::ListedPlayer>&)>
        onPlayersSeen;

private:
    tk::Platform& m_platform;
    std::filesystem::path m_masterFile;
};

} // namespace serverlist
