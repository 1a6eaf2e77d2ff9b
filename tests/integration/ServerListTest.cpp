// The list of all servers end to end: the main window on the Qt backend asks
// the lab's master server (secure greeting, validate checked) for its list
// over TCP, pings every server listed over UDP and shows the answers in the
// table of all servers.

#include "Lab.h"
#include "MasterOptions.h"
#include "ServerOptions.h"
#include "app/QueryMain.h"
#include "qt/QtPlatform.h"
#include "query/Records.h"
#include "support/qt/BackendTestSupport.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A settings file in folder for a program that asks the lab's master at
// masterPort and sweeps at pingInterval; its path, empty on failure.
std::string writeSettings(const QTemporaryDir& folder, std::uint16_t masterPort, int pingInterval) {
    const std::uint16_t ports = backendtest::freeLocalPorts();
    if (!folder.isValid() || ports == 0) {
        return {};
    }
    std::string ini = "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nAutoPingFavs=0\r\n";
    ini += "qryMasterOnStartup=0\r\nLoadListOnStartup=0\r\n";
    ini += "PingInterval=" + std::to_string(pingInterval) + "\r\n";
    ini += "Ports=" + std::to_string(ports) + "\r\n";
    ini += "MasterserverURI=127.0.0.1:" + std::to_string(masterPort) + "\r\n";
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary) << ini;
    return path;
}

using backendtest::column;
using backendtest::freeLocalPorts;
using backendtest::number;

TEST(ServerListTest, TheMasterListsTheLabsServersAndTheTableShowsTheirAnswers) {
    const std::vector<std::string> names = {"Lab Alpha", "Lab Bravo", "Lab Charlie"};
    utlab::LabConfig config;
    for (const std::string& name : names) {
        utlab::ServerOptions server;
        server.name = name;
        config.servers.push_back(server);
    }
    utlab::MasterOptions master;
    master.greeting = utlab::Greeting::Secure;
    master.checkValidate = true;
    config.master = master;
    utlab::Lab lab(std::move(config));
    lab.start();
    ASSERT_TRUE(lab.masterPort().has_value());

    QTemporaryDir folder;
    const std::string path = writeSettings(folder, *lab.masterPort(), 20);
    ASSERT_FALSE(path.empty());

    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    ASSERT_TRUE(main.actQueryMaster.enabled());
    main.actQueryMaster.execute();

    const tk::StringGrid& table = main.servertable;
    const int server = column(table, "Server");
    const int ping = column(table, "Ping");
    // All three answered: three rows, each with a name and a ping.
    const auto shown = [&] {
        if (table.rowCount() != 4 || main.records.serverRows != 3) {
            return false;
        }
        for (int row = 1; row < table.rowCount(); ++row) {
            if (table.cell(server, row).empty() || number(table.cell(ping, row)) < 0) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(shown, 15000))
        << "rows " << table.rowCount() << ", answers " << main.records.serverRows << ", "
        << main.lblNumServers.caption();

    std::vector<std::string> shownNames;
    for (int row = 1; row < table.rowCount(); ++row) {
        shownNames.push_back(table.cell(server, row));
    }
    std::sort(shownNames.begin(), shownNames.end());
    EXPECT_EQ(shownNames, names);
    EXPECT_EQ(main.lblNumServers.caption(), "Servers: 3 of 3");

    // A row of the table watches its server.
    main.servertable.select(server, 2);
    EXPECT_EQ(main.records.watchSource, query::WatchSource::ServerList);
    EXPECT_EQ(main.records.watchSlot, main.servertable.dataRow(2));
    lab.stop();
}

// A master that greets with a trailing \final\, cuts its reply of 300
// entries into 40 pieces (one cut inside the end marker) and lists mostly
// servers that never answer: the list arrives whole, the servers that answer
// fill the table, and master.dat saved and opened again gives the same list.
TEST(ServerListTest, AListCutIntoPiecesArrivesWholeAndSurvivesMasterDat) {
    utlab::LabConfig config;
    for (const char* name : {"Piece One", "Piece Two"}) {
        utlab::ServerOptions server;
        server.name = name;
        config.servers.push_back(server);
    }
    utlab::MasterOptions master;
    master.greeting = utlab::Greeting::SecureFinal;
    master.chunks = 40;
    master.gapMs = 2;
    master.entries = 300;
    config.master = master;
    utlab::Lab lab(std::move(config));
    lab.start();
    ASSERT_TRUE(lab.masterPort().has_value());

    QTemporaryDir folder;
    const std::string path = writeSettings(folder, *lab.masterPort(), 0);
    ASSERT_FALSE(path.empty());

    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    main.actQueryMaster.execute();
    serverlist::MasterClient& client = *main.serverList.master;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.masterCount == 300; }, 15000))
        << main.lblNumServers.caption();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.records.serverRows == 2; }, 15000))
        << main.lblNumServers.caption();
    const auto entries = [](const serverlist::MasterClient& c) {
        std::vector<std::string> list;
        for (int i = 0; i < c.masterCount; ++i) {
            list.push_back(c.masterList[static_cast<std::size_t>(i)].host.str() + ":" +
                           c.masterList[static_cast<std::size_t>(i)].port.str());
        }
        return list;
    };
    const std::vector<std::string> fetched = entries(client);
    EXPECT_EQ(fetched.front().rfind("127.0.0.1:", 0), 0U);

    main.actSaveServers.execute();
    main.actOpenServers.execute();
    EXPECT_EQ(entries(client), fetched);
    EXPECT_EQ(main.lblNumServers.caption(), "Servers: 300");
    // The opened list is swept again and its servers answer again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.records.serverRows == 2; }, 15000));
    lab.stop();
}

} // namespace
