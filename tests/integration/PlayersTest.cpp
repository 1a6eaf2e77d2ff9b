// Find player and the buddies end to end: the main window on the Qt backend
// against utlab on loopback. A crowd of servers, half of them with players,
// is swept from the lab's master and searched for one player and for every
// player; a buddy joining a live match is announced in the tray.

#include "Lab.h"
#include "ManyServers.h"
#include "MasterOptions.h"
#include "Match.h"
#include "ServerOptions.h"
#include "app/QueryMain.h"
#include "qt/FindPlayerWindow.h"
#include "qt/GridView.h"
#include "qt/ImageList.h"
#include "qt/QtPlatform.h"
#include "support/qt/BackendTestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using backendtest::freeLocalPorts;

std::string writeIni(const QTemporaryDir& folder, const std::string& ini) {
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary) << ini;
    return path;
}

TEST(PlayersTest, FindPlayerOnACrowdOfServersWithPlayers) {
    utlab::LabConfig config;
    config.many.count = 300;
    config.many.latencyLowMs = 1;
    config.many.latencyHighMs = 40;
    config.many.seed = 5;
    config.many.emptyPercent = 50;
    utlab::ServerOptions wanted;
    wanted.name = "Lab Find";
    wanted.version = 469;
    wanted.gameType = "CTFGame";
    wanted.players = 6;
    // His name in colour: the character 27 and red, green, blue.
    wanted.playerNames = {"\x1B\xC3\xBF\x01\x01[SK]Ragnar"};
    config.servers = {wanted};
    config.master = utlab::parseMasterOptions("port=0");
    utlab::Lab lab(config);
    lab.start();
    ASSERT_EQ(lab.manyReport().started, 300) << lab.manyReport().shortfall;
    // Every human of the crowd, and the six of Lab Find.
    int humans = wanted.players;
    for (const utlab::ServerOptions& s : utlab::manyServers(config.many, config.many.count)) {
        humans += s.players;
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::uint16_t ports = freeLocalPorts();
    ASSERT_NE(ports, 0);
    const std::string path =
        writeIni(folder, "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nqryMasterOnStartup=0\r\n"
                         "LoadListOnStartup=0\r\nqryFavsOnStartup=0\r\nPingInterval=1\r\nPorts=" +
                             std::to_string(ports) + "\r\nMasterserverURI=127.0.0.1:" +
                             std::to_string(*lab.masterPort()) + "\r\n");
    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    main.actQueryMaster.execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.records.serverRows == 301; }, 30000))
        << main.lblNumServers.caption();

    serverlist::TFindPlayer& find = *main.serverList.findPlayer;
    ASSERT_TRUE(main.actFindPlayer.enabled());
    // Through the window, as the user does it.
    gui::ImageList images;
    gui::FindPlayerWindow window(find, images);
    window.show();
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("txtPlayerName"));
    auto* findButton = window.findChild<QPushButton*>(QStringLiteral("cmdFind"));
    auto* table = window.findChild<gui::GridView*>(QStringLiteral("gridPlayers"));
    ASSERT_TRUE(name && findButton && table);
    QTest::keyClicks(name, QStringLiteral("[sk]rag*"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find.searching(); }, 30000))
        << find.lblResult.caption();
    ASSERT_EQ(find.gridPlayers.rowCount(), 2) << find.lblResult.caption();
    EXPECT_EQ(find.gridPlayers.cell(0, 1), "[SK]Ragnar");
    EXPECT_EQ(find.gridPlayers.cell(1, 1), "Lab Find");
    EXPECT_EQ(find.lblResult.caption(), "151 servers asked: 1 player found.");
    // A double click watches his server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 1; }, 2000));
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    // The view takes a double click on the cell it was pressed on.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(main.records.watchSource, query::WatchSource::ServerList);
    EXPECT_EQ(main.records.currentServer.hostname, "Lab Find");

    // Everybody, from every server with players.
    find.txtPlayerName.setText("*");
    find.cmdFind.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find.searching(); }, 30000));
    EXPECT_EQ(find.gridPlayers.rowCount() - 1, humans) << find.lblResult.caption();
    std::set<std::string> servers;
    for (int row = 1; row < find.gridPlayers.rowCount(); ++row) {
        servers.insert(find.gridPlayers.cell(1, row));
    }
    EXPECT_EQ(servers.size(), 151u);
    lab.stop();
}

// The first player to join the live match after it started who then stays
// at least `stay` of play, and the second of play he joins at.
std::optional<std::pair<std::string, long>>
firstStayingNewcomer(const utlab::ServerOptions& options, long stay) {
    using std::chrono::seconds;
    utlab::Match match(utlab::completed(options));
    const auto humansOf = [](const utlab::MatchState& state) {
        std::set<std::string> names;
        for (const utlab::PlayerState& p : state.roster) {
            if (p.role == utlab::Role::Human) {
                names.insert(p.name);
            }
        }
        return names;
    };
    std::set<std::string> everSeen = humansOf(match.state());
    std::set<std::string> before = everSeen;
    std::map<std::string, long> joinedAt; // newcomers present since
    for (long second = 1; second <= 3600; ++second) {
        match.advance(seconds(second));
        const std::set<std::string> now = humansOf(match.state());
        // One more than before: someone arrived (not a rename).
        const bool arrival = now.size() > before.size();
        before = now;
        for (auto it = joinedAt.begin(); it != joinedAt.end();) {
            if (!now.contains(it->first)) {
                it = joinedAt.erase(it);
            } else if (second - it->second >= stay) {
                return std::pair{it->first, it->second};
            } else {
                ++it;
            }
        }
        for (const std::string& name : now) {
            if (everSeen.insert(name).second && arrival) {
                joinedAt[name] = second;
            }
        }
    }
    return std::nullopt;
}

TEST(PlayersTest, ABuddyJoiningALiveMatchIsAnnouncedInTheTray) {
    utlab::ServerOptions live;
    live.name = "Skarvell Lab | Live CTF 469";
    live.version = 469;
    live.gameType = "CTFGame";
    live.players = 6;
    live.maxPlayers = 12;
    live.live = true;
    live.pace = 20;
    live.seed = 4711;
    // Someone who joins after the first look and stays long enough to be
    // seen by a refresh cycle.
    const auto newcomer = firstStayingNewcomer(live, 200);
    ASSERT_TRUE(newcomer) << "no newcomer stays in the first hour of play";
    const auto& [buddy, joinedAt] = *newcomer;
    ASSERT_GE(joinedAt, 20) << buddy << " joins too early to be a joining";

    utlab::Lab lab({live});
    lab.start();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::uint16_t ports = freeLocalPorts();
    ASSERT_NE(ports, 0);
    const std::string path = writeIni(
        folder, "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nqryFavsOnStartup=1\r\nAutoPingFavs=1\r\n"
                "AutoInterval=1\r\nPingInterval=20\r\nPorts=" +
                    std::to_string(ports) + "\r\n" +
                    backendtest::favouritesSection(lab.endpoints()) +
                    "[Buddies]\r\nBuddy1=" + buddy + "\r\nCount=1\r\n");
    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    ASSERT_EQ(main.buddies.count(), 1u);
    // Not there at first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return main.records.favourites[1].responded &&
                   main.records.favourites[1].numplayers > 0;
        },
        10000));
    EXPECT_EQ(main.trayicon.messages(), 0);
    EXPECT_EQ(main.buddies.buddytable.cell(1, 1), "Not seen");

    const int deadlineMs = static_cast<int>(joinedAt * 1000 / live.pace) + 20000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.trayicon.messages() > 0; }, deadlineMs))
        << buddy << " joins at second " << joinedAt << " of play";
    EXPECT_EQ(main.trayicon.messageText(), buddy + " joined Skarvell Lab | Live CTF 469");
    EXPECT_EQ(main.buddies.buddytable.cell(1, 1), "Playing");
    EXPECT_EQ(main.buddies.buddytable.cell(2, 1), "Skarvell Lab | Live CTF 469");
    // A click on it watches the live match.
    main.watch.tables.WatchEntry(query::WatchSource::ServerList, 1);
    main.trayicon.messageClick();
    EXPECT_EQ(main.records.watchSource, query::WatchSource::Favourites);
    EXPECT_EQ(main.records.watchSlot, 1);
    lab.stop();
}

} // namespace
