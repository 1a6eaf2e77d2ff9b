// The favourites refresh end to end: the main window on the Qt backend
// starts the refresh at start-up, asks emulated servers of versions 436, 451
// and 469 on loopback, and fills their rows with the names, game types,
// players and pings they report; a silent server keeps its row.

#include "Lab.h"
#include "ServerOptions.h"
#include "app/QueryMain.h"
#include "qt/QtPlatform.h"
#include "support/qt/BackendTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using backendtest::column;
using backendtest::freeLocalPorts;
using backendtest::number;

struct LabServer {
    std::string name;
    int version;
    std::string gameType;
    int players;
    int maxPlayers;
    int latencyMs;
    // What the favourites table shows for it.
    std::string gameTypeShown;
};

TEST(FavouritesRefreshTest, TheRefreshAtStartUpFillsTheRowsOfEveryVersion) {
    const std::vector<LabServer> servers = {
        {"Lab 436 Deathmatch", 436, "DeathMatchPlus", 0, 8, 0, "Deathmatch"},
        {"Lab 451 Team DM", 451, "TeamGamePlus", 6, 12, 120, "Team Deathmatch"},
        {"Lab 469 CTF", 469, "CTFGame", 12, 16, 250, "Capture The Flag"},
    };
    std::vector<utlab::ServerOptions> options;
    for (const LabServer& s : servers) {
        utlab::ServerOptions o;
        o.name = s.name;
        o.version = s.version;
        o.gameType = s.gameType;
        o.players = s.players;
        o.maxPlayers = s.maxPlayers;
        o.latencyMs = s.latencyMs;
        options.push_back(o);
    }
    utlab::ServerOptions silent;
    silent.name = "Lab silent";
    silent.silent = true;
    options.push_back(silent);
    utlab::Lab lab(options);
    lab.start();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::uint16_t ports = freeLocalPorts();
    ASSERT_NE(ports, 0);
    std::string ini = "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nqryFavsOnStartup=1\r\n"
                      "AutoPingFavs=0\r\nPingInterval=20\r\n";
    ini += "Ports=" + std::to_string(ports) + "\r\n";
    const auto& endpoints = lab.endpoints();
    ini += backendtest::favouritesSection(endpoints);
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary) << ini;

    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    ASSERT_TRUE(main.favouriteServers.favouriteTimer.enabled());

    const tk::StringGrid& table = main.favouritestable;
    const int server = column(table, "Server");
    const int gametype = column(table, "Gametype");
    const int players = column(table, "Players");
    const int ping = column(table, "Ping");
    const auto filled = [&] {
        for (int row = 1; row <= static_cast<int>(servers.size()); ++row) {
            if (table.cell(gametype, row) == "No response") {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(filled, 10000));

    for (std::size_t i = 0; i < servers.size(); ++i) {
        const LabServer& s = servers[i];
        SCOPED_TRACE(s.name);
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(table.cell(server, row), s.name);
        EXPECT_EQ(table.cell(gametype, row), s.gameTypeShown);
        EXPECT_EQ(table.cell(players, row),
                  std::to_string(s.players) + "/" + std::to_string(s.maxPlayers));
        // The round trip less 20 ms: the server's delay, and a little more
        // for the event loops on both sides.
        const int shown = number(table.cell(ping, row));
        EXPECT_GE(shown, std::max(0, s.latencyMs - 21));
        EXPECT_LE(shown, s.latencyMs + 500);
        EXPECT_EQ(main.records.favourites[i + 1].address, "127.0.0.1");
    }
    const int silentRow = static_cast<int>(servers.size()) + 1;
    EXPECT_EQ(table.cell(server, silentRow), "Favourite 4");
    EXPECT_EQ(table.cell(gametype, silentRow), "No response");
    EXPECT_EQ(table.cell(ping, silentRow), "9999");
    // Without AutoPingFavs the cycle ends.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !main.favouriteServers.favouriteTimer.enabled(); }, 2000));
    lab.stop();
}

} // namespace
