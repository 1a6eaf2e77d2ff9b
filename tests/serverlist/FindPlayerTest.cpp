/*
 * Tests the find-player panel of the server list through ServerListRig's fake platform and clock.
 * A swept list of servers is set up, a name pattern is typed and Find is clicked. The panel then
 * sends "\players\" only to servers that reported players, and the replies fed back through the
 * ping socket fill a grid of player, server, map, team and frags. A last test covers the sweep
 * itself asking for players while lookForPlayers returns true. Time passes only when the fake
 * clock is advanced, so each send, answer and timeout is forced explicitly.
 */
#include "ServerListRig.h"

#include "query/ReplyText.h"
#include "serverlist/FindPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testing_serverlist::ServerListRig;

// Three listed servers swept: 192.0.2.10 "Lab A" with 5 players,
// 192.0.2.11 "Lab B" empty, 192.0.2.12 "Lab C" with 3 players.
struct SweptRig : ServerListRig {
    // Writes a master.dat naming three servers and opens it. Each server then gets a status reply
    // 20 ms after the previous one, ending in PingStamp of the current tick and the host. The
    // third field is the player count, so only Lab A and Lab C count as servers with players.
    SweptRig() {
        fake::writeFile(folder.file("master.dat"),
                        "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\ip\\192.0.2.12:7778\\final\\");
        actOpenServers.execute();
        const struct {
            const char* host;
            const char* name;
            const char* players;
        } servers[] = {{"192.0.2.10", "Lab A", "5"},
                       {"192.0.2.11", "Lab B", "0"},
                       {"192.0.2.12", "Lab C", "3"}};
        for (const auto& s : servers) {
            platform.clock.advance(20);
            const std::uint32_t sent = platform.clock.tickCount();
            list.udpping.deliver(std::string("\\hostname\\") + s.name +
                                     "\\hostport\\7777\\gametype\\CTFGame\\maptitle\\Face\\"
                                     "numplayers\\" +
                                     s.players + "\\maxplayers\\16" + query::PingStamp(sent) +
                                     s.host + "\\final\\",
                                 s.host, 7778);
        }
        platform.clock.advance(20); // the sweep ends
        // The sweep's own datagrams are cleared, so playersAsked() sees only what a search sends.
        platform.sent.clear();
    }
    serverlist::TFindPlayer& find() { return *list.findPlayer; }
    // Lists "host:port" for every "\players\" sent from the ping port, in the order sent.
    [[nodiscard]] std::vector<std::string> playersAsked() const {
        std::vector<std::string> hosts;
        for (const fake::SentDatagram& d : platform.sentFrom(kPingPort)) {
            if (d.bytes == "\\players\\") {
                hosts.push_back(d.host + ":" + std::to_string(d.port));
            }
        }
        return hosts;
    }
    // Reads every column of grid row r; row 0 is the header, and matches start at row 1.
    [[nodiscard]] std::vector<std::string> row(int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < find().gridPlayers.colCount(); ++c) {
            cells.push_back(find().gridPlayers.cell(c, r));
        }
        return cells;
    }
};

// Clicking Find asks only Lab A and Lab C. It merges Lab A's two datagrams into one matching row,
// gives up on the silent Lab C after the answer timeout, and lets a double-click pass the row to
// onWatch only while no war is recorded and the list is unchanged.
TEST(FindPlayer, AsksTheServersWithPlayersAndListsTheMatchesSkippingSilentOnes) {
    SweptRig rig;
    ASSERT_EQ(rig.records.serverRows, 3);
    std::vector<int> watched;
    rig.find().onWatch = [&](int slot) { watched.push_back(slot); };
    rig.find().wire(); // the rig's wire() already did; twice changes nothing
    // The pattern "[sk]*" matches "[SK]Ragnar" regardless of case, and does not match "Vex".
    rig.find().txtPlayerName.setText("[sk]*");
    rig.find().cmdFind.click();
    // Nothing has gone out at the click. Lab B, with 0 players, is not among the 2 servers.
    EXPECT_EQ(rig.find().lblResult.caption(),
              "Asked 0 of 2 servers with players: 0 players found so far.");
    // After 40 ms the queries have gone out, to the two servers with players only.
    rig.platform.clock.advance(40);
    EXPECT_EQ(rig.playersAsked(), (std::vector<std::string>{"192.0.2.10:7778", "192.0.2.12:7778"}));

    // Lab A answers in two datagrams, the last first.
    rig.list.udpping.deliver("\\player_1\\Vex\\frags_1\\3\\team_1\\0\\queryid\\4.2\\final\\",
                             "192.0.2.10", 7778);
    // This second part has no "\final\". Its name starts with four control bytes that the grid
    // leaves out. Only after both parts, queryid 4.1 and 4.2, have come is there a row: the header
    // plus one match.
    rig.list.udpping.deliver("\\player_0\\\x1B\xFF\x01\x01[SK]Ragnar\\frags_0\\12\\team_0\\1"
                             "\\queryid\\4.1",
                             "192.0.2.10", 7778);
    ASSERT_EQ(rig.find().gridPlayers.rowCount(), 2);
    // Team 1 is shown as "blue"; later rows show team 0 as "red" and 255 as "none".
    EXPECT_EQ(rig.row(1), (std::vector<std::string>{"[SK]Ragnar", "Lab A", "Face", "blue", "12"}));
    EXPECT_EQ(rig.find().lblResult.caption(),
              "Asked 1 of 2 servers with players: 1 player found so far.");
    // The search is still running because Lab C has not answered.
    EXPECT_TRUE(rig.find().searching());
    // The player reply made no row of the server table.
    EXPECT_EQ(rig.records.serverRows, 3);

    // Lab C never answers: skipped after the timeout.
    rig.platform.clock.advance(query::PlayerSurvey::kAnswerTimeoutMs + 500);
    EXPECT_FALSE(rig.find().searching());
    EXPECT_EQ(rig.find().lblResult.caption(), "2 servers asked: 1 player found. 1 did not answer.");

    // A double-click on result row 1 calls onWatch with 1.
    rig.find().gridPlayers.doubleClick(0, 1);
    EXPECT_EQ(watched, std::vector<int>{1});
    // Not while a war is recorded, and not once the list is another one.
    rig.records.warRecording = true;
    rig.find().gridPlayers.doubleClick(0, 1);
    rig.records.warRecording = false;
    rig.actOpenServers.execute();
    rig.find().gridPlayers.doubleClick(0, 1);
    EXPECT_EQ(watched, std::vector<int>{1});
}

// A pattern of spaces is refused and asks nobody. A new search clears the old rows. An answer sent
// for the old search still counts for the new one.
TEST(FindPlayer, ANewSearchStartsOverAndAnEmptyPatternAsksNobody) {
    SweptRig rig;
    rig.find().txtPlayerName.setText("  ");
    rig.find().cmdFind.click();
    EXPECT_EQ(rig.find().lblResult.caption(), "Type a name or a pattern first.");
    rig.platform.clock.advance(100);
    // 100 ms later, still no "\players\" went out.
    EXPECT_TRUE(rig.playersAsked().empty());

    rig.find().txtPlayerName.setText("*");
    rig.find().cmdFind.click();
    rig.platform.clock.advance(40);
    // The players of one answer come into the table in one step.
    std::vector<std::pair<int, int>> appended;
    // Connected after the queries go out. The three players of one datagram must arrive as one
    // append of 3 rows starting at row 1.
    rig.find().gridPlayers.rowsAppended.connect(
        [&appended](int first, int count) { appended.emplace_back(first, count); });
    rig.list.udpping.deliver(
        "\\player_0\\Nova\\frags_0\\1\\team_0\\255\\player_1\\Orm\\frags_1\\4"
        "\\team_1\\0\\player_2\\Ylva\\frags_2\\2\\team_2\\1\\queryid\\1.1\\final\\",
        "192.0.2.12", 7778);
    EXPECT_EQ(appended, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(rig.row(1), (std::vector<std::string>{"Nova", "Lab C", "Face", "none", "1"}));
    EXPECT_EQ(rig.row(3), (std::vector<std::string>{"Ylva", "Lab C", "Face", "blue", "2"}));
    rig.find().txtPlayerName.setText("Ragnar");
    // The new search empties the grid down to its header row.
    rig.find().cmdFind.click();
    EXPECT_EQ(rig.find().gridPlayers.rowCount(), 1);
    // The answer to the first search still on its way counts for the new
    // one (the same server asked): Lab A is asked once.
    rig.platform.clock.advance(40);
    // Lab A's answer carries queryid 1.1 from the first search, yet it fills the "Ragnar" search,
    // matched regardless of case.
    rig.list.udpping.deliver("\\player_0\\RAGNAR\\frags_0\\7\\team_0\\0\\queryid\\1.1\\final\\",
                             "192.0.2.10", 7778);
    EXPECT_EQ(rig.row(1), (std::vector<std::string>{"RAGNAR", "Lab A", "Face", "red", "7"}));
}

// During a sweep, only a server reporting players is asked for them, and only while lookForPlayers
// returns true. onPlayersSeen gets each name with the server's hostname.
TEST(FindPlayer, TheSweepAsksServersWithPlayersWhileBuddiesAreLookedFor) {
    ServerListRig rig;
    bool lookFor = true;
    rig.list.lookForPlayers = [&] { return lookFor; };
    std::vector<std::string> seen;
    rig.list.onPlayersSeen = [&](const query::SurveyTarget& target,
                                 const std::vector<query::ListedPlayer>& players) {
        for (const query::ListedPlayer& p : players) {
            seen.push_back(p.name + "@" + target.server);
        }
    };
    fake::writeFile(rig.folder.file("master.dat"),
                    "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\final\\");
    rig.actOpenServers.execute();
    const char* players[] = {"4", "0"};
    const char* hosts[] = {"192.0.2.10", "192.0.2.11"};
    for (int i = 0; i < 2; ++i) {
        rig.platform.clock.advance(20);
        // These status replies have neither maxplayers nor "\final\", and are still taken, with 4
        // and 0 players.
        rig.list.udpping.deliver(std::string("\\hostname\\Lab ") + std::to_string(i) +
                                     "\\hostport\\7777\\numplayers\\" + players[i] +
                                     query::PingStamp(rig.platform.clock.tickCount()) + hosts[i],
                                 hosts[i], 7778);
    }
    rig.platform.clock.advance(100);
    std::vector<std::string> asked;
    for (const fake::SentDatagram& d : rig.platform.sentFrom(ServerListRig::kPingPort)) {
        if (d.bytes == "\\players\\") {
            asked.push_back(d.host);
        }
    }
    // Only the server reporting 4 players was asked.
    EXPECT_EQ(asked, std::vector<std::string>{"192.0.2.10"});
    rig.list.udpping.deliver("\\player_0\\Ragnar\\queryid\\1.1\\final\\", "192.0.2.10", 7778);
    // target.server is the hostname from the status reply, "Lab 0", not the address.
    EXPECT_EQ(seen, std::vector<std::string>{"Ragnar@Lab 0"});
    // Nobody to look for: the sweep asks for no players.
    lookFor = false;
    rig.platform.sent.clear();
    rig.actOpenServers.execute();
    rig.platform.clock.advance(20);
    rig.list.udpping.deliver("\\hostname\\Lab 0\\hostport\\7777\\numplayers\\4" +
                                 query::PingStamp(rig.platform.clock.tickCount()) + "192.0.2.10",
                             "192.0.2.10", 7778);
    rig.platform.clock.advance(200);
    for (const fake::SentDatagram& d : rig.platform.sent) {
        EXPECT_NE(d.bytes, "\\players\\");
    }
}

} // namespace
