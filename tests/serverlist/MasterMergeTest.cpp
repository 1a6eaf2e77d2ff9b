/*
 * Plays four masters answering one query at once and checks how their lists merge. Each arriving
 * list appends only the servers whose address and port are new. The first list starts the ping
 * sweep, and later lists extend a running sweep or restart an ended one for their new servers
 * only. MastersRig finds each master's fake TCP driver by host and scripts connection, greeting,
 * list, refusal and silence, while the fake clock drives timeouts and pings. The caption counts
 * servers answered and listed and the masters that delivered; the tooltip hint gives one line per
 * master, in configured order. A failure message appears only when no master sent a list.
 */
#include "ServerListRig.h"

#include "query/ReplyText.h"
#include "serverlist/MasterAddress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using testing_serverlist::ServerListRig;

constexpr const char* kDash = "\xE2\x80\x94";
// The greeting each master sends before its list.
const std::string kGreeting = "\\basic\\\\secure\\ABCDEF\\final\\";

// The server list asking four masters at once, each of which the test plays.
struct MastersRig : ServerListRig {
    // Four masters, all on port 28900, split from one comma-separated string.
    MastersRig() {
        master().setMasters(serverlist::splitMasterList(
            "a.example:28900,b.example:28900,c.example:28900,d.example:28900"));
    }
    // Returns the fake driver whose connection opened the given host. If there is none, it records
    // a failure and returns null, so a caller that dereferences the result relies on an earlier
    // check.
    fake::FakeTcpDriver* driver(const std::string& host) {
        for (auto& [socket, driver] : platform.tcp) {
            if (driver->openedHost == host) {
                return driver;
            }
        }
        ADD_FAILURE() << "no connection to " << host;
        return nullptr;
    }
    // The master connects, greets, takes the answer and sends list.
    void answer(const std::string& host, const std::string& list) {
        tk::TcpClientSocket& socket = driver(host)->socket();
        socket.notifyConnected();
        socket.notifyRead(kGreeting);
        // The whole list arrives in a single read after the greeting.
        socket.notifyRead(list);
    }
    // The master takes the connection and closes it without a word.
    void refuse(const std::string& host) {
        tk::TcpClientSocket& socket = driver(host)->socket();
        socket.notifyConnected();
        socket.notifyRead(kGreeting);
        // The master disconnects after the greeting without sending a list; the hint reports this
        // as closing the connection before sending its list.
        socket.notifyDisconnected();
    }
    // Pings sent to each host so far.
    [[nodiscard]] std::map<std::string, int> pings() const {
        // Counts are kept by host only, so one address pinged on two ports counts 2.
        std::map<std::string, int> out;
        for (const fake::SentDatagram& d : platform.sent) {
            ++out[d.host];
        }
        return out;
    }
    // Every ping sent from index `from` on gets its server's answer.
    void answerPings(std::size_t from = 0) {
        for (std::size_t i = from; i < platform.sent.size(); ++i) {
            const fake::SentDatagram& d = platform.sent[i];
            const std::string echo = "|" + d.host; // what follows the send tick
            const std::size_t at = d.bytes.find("ping_");
            // The tick is the text between "ping_" and the first '|' of the sent bytes; for
            // "...ping_40|..." it is "40".
            const std::string tick = d.bytes.substr(at + 5, d.bytes.find('|') - at - 5);
            // The reply echoes the tick back from the pinged host and port, so the list counts
            // that server as answered.
            list.udpping.deliver("\\hostname\\" + d.host + "\\hostport\\7777\\echo\\ping_" + tick +
                                     echo + "\\final\\",
                                 d.host, d.port);
        }
    }
    [[nodiscard]] std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (int i = 0; i < master().masterCount; ++i) {
            const auto& e = master().masterList[static_cast<std::size_t>(i)];
            // Each entry is given as host:port in list order, the form that listOf accepts.
            out.push_back(e.host.str() + ":" + e.port.str());
        }
        return out;
    }
    [[nodiscard]] std::string hint() const { return lblNumServers.hint(); }
};

// Builds a master reply; for example, listOf({"a:1", "b:2"}) gives "\ip\a:1\ip\b:2\final\".
std::string listOf(const std::vector<std::string>& servers) {
    std::string out;
    for (const std::string& s : servers) {
        out += "\\ip\\" + s;
    }
    return out + "\\final\\";
}

TEST(MasterMerge, ListsAreMergedInTheOrderTheyArriveEachServerOnce) {
    MastersRig rig;
    // One query opens a connection to every configured master at once.
    rig.actQueryMaster.execute();
    EXPECT_EQ(rig.caption(), "Asking 4 masters\xE2\x80\xA6");
    for (const char* host : {"a.example", "b.example", "c.example", "d.example"}) {
        ASSERT_NE(rig.driver(host), nullptr);
        EXPECT_EQ(rig.driver(host)->openedPort, 28900);
        EXPECT_EQ(rig.driver(host)->opens, 1);
    }
    // mastercon is the connection for a single master; it stays unused when several masters are
    // set.
    EXPECT_EQ(rig.platform.tcp.at(&rig.list.mastercon)->opens, 0) << "not the one master";
    EXPECT_EQ(rig.hint(), "a.example:28900: asking\nb.example:28900: asking\n"
                          "c.example:28900: asking\nd.example:28900: asking");

    // b first: its list starts the sweep.
    rig.answer("b.example", listOf({"192.0.2.1:7778", "192.0.2.2:7778", "192.0.2.3:7778"}));
    // The first list to arrive starts exactly one sweep.
    EXPECT_EQ(rig.sweeps, 1);
    EXPECT_EQ(rig.caption(), "Servers: 3 from 1 of 4 masters");
    rig.platform.clock.advance(40); // two pings
    // Two pings answered out of three listed servers gives "2 of 3".
    rig.answerPings();
    EXPECT_EQ(rig.caption(), "Servers: 2 of 3 from 1 of 4 masters");

    // a overlaps: the same address and port (written another way) is no new
    // server; the same address on another port is.
    rig.answer("a.example",
               listOf({"192.0.2.2:7778", "192.0.2.3:07778", "192.0.2.4:7778", "192.0.2.1:7790"}));
    EXPECT_EQ(rig.sweeps, 1) << "the sweep goes on, it does not start again";
    EXPECT_EQ(rig.entries(),
              (std::vector<std::string>{"192.0.2.1:7778", "192.0.2.2:7778", "192.0.2.3:7778",
                                        "192.0.2.4:7778", "192.0.2.1:7790"}));
    EXPECT_EQ(rig.caption(), "Servers: 2 of 5 from 2 of 4 masters");

    // c refuses, d stays silent: each costs only its line in the tooltip.
    rig.refuse("c.example");
    // d connects but never sends anything, so only its silence limit ends it.
    rig.driver("d.example")->socket().notifyConnected();
    const std::size_t before = rig.platform.sent.size();
    rig.platform.clock.advance(100);
    rig.answerPings(before);
    // More than the 30 seconds of silence named in d's hint line pass here, which ends the query
    // without a message.
    rig.platform.clock.advance(31'000 + 1000);
    EXPECT_TRUE(rig.platform.messages.empty());
    EXPECT_FALSE(rig.master().querying());
    // The hint lists masters in configured order, not in arrival order; each line for a delivered
    // list gives its size and how many servers it added.
    EXPECT_EQ(rig.hint(),
              "a.example:28900: 4 servers, 2 new\n"
              "b.example:28900: 3 servers, 3 new\n"
              "c.example:28900: Fehler beim Verbinden mit dem Master Server (the master closed "
              "the connection before sending its list)\n"
              "d.example:28900: Fehler beim Verbinden mit dem Master Server (the master sent "
              "nothing for 30 seconds)");
    EXPECT_EQ(rig.caption(), std::string("Servers: 5 of 5 from 2 of 4 masters ") + kDash + " done");
    // Each server was pinged once, because entries shared by a and b got no second ping.
    const std::map<std::string, int> once{
        {"192.0.2.1", 2}, {"192.0.2.2", 1}, {"192.0.2.3", 1}, {"192.0.2.4", 1}};
    EXPECT_EQ(rig.pings(), once) << "192.0.2.1 twice: on 7778 and 7790";

    // master.dat keeps the merged list.
    rig.actSaveServers.execute();
    // The saved file holds the merged entries in list order.
    EXPECT_EQ(rig.masterDat(), listOf(rig.entries()) + "\r\n");
    rig.actOpenServers.execute();
    EXPECT_EQ(rig.master().masterCount, 5);
    EXPECT_EQ(rig.caption(), "Servers: 5") << "a list from the file names no masters";
    // Opening a file also clears every master's line from the tooltip.
    EXPECT_EQ(rig.hint(), "");
}

TEST(MasterMerge, AListThatComesAfterTheSweepEndedIsSweptForItsNewServersOnly) {
    MastersRig rig;
    rig.actQueryMaster.execute();
    rig.answer("a.example", listOf({"192.0.2.1:7778", "192.0.2.2:7778"}));
    rig.platform.clock.advance(200);
    // After 200 ms both servers have been pinged and the ping timer has stopped, yet the caption
    // waits for replies before saying done.
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    EXPECT_EQ(rig.caption(), "Servers: 0 of 2 from 1 of 4 masters") << "the answers may come";
    // kMaxRoundTrip after the sweep stopped, the caption marks it done.
    rig.platform.clock.advance(query::kMaxRoundTrip);
    EXPECT_EQ(rig.caption(), std::string("Servers: 0 of 2 from 1 of 4 masters ") + kDash + " done");

    rig.answer("b.example", listOf({"192.0.2.2:7778", "192.0.2.3:7778"}));
    // A later list with a new server restarts the timer for that server.
    EXPECT_TRUE(rig.list.pingtimer.enabled());
    EXPECT_EQ(rig.caption(), "Servers: 0 of 3 from 2 of 4 masters");
    rig.platform.clock.advance(200);
    EXPECT_EQ(rig.pings(),
              (std::map<std::string, int>{{"192.0.2.1", 1}, {"192.0.2.2", 1}, {"192.0.2.3", 1}}));

    // A list with nothing new changes the count of masters only.
    rig.answer("c.example", listOf({"192.0.2.3:7778"}));
    // The list brings nothing new, so the timer stays off and the caption gains only a master.
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    EXPECT_EQ(rig.caption(), "Servers: 0 of 3 from 3 of 4 masters");
    rig.platform.clock.advance(query::kMaxRoundTrip);
    EXPECT_EQ(rig.caption(), std::string("Servers: 0 of 3 from 3 of 4 masters ") + kDash + " done");

    // A sweep stopped by the user stays stopped when a list comes.
    MastersRig stopped;
    stopped.actQueryMaster.execute();
    stopped.answer("a.example", listOf({"192.0.2.1:7778", "192.0.2.2:7778"}));
    stopped.actStopMaster.execute(); // the sweep, not the masters still asked
    EXPECT_TRUE(stopped.master().querying());
    EXPECT_FALSE(stopped.list.pingtimer.enabled());
    stopped.answer("b.example", listOf({"192.0.2.3:7778"}));
    EXPECT_FALSE(stopped.list.pingtimer.enabled());
    // b's server is merged into the list even though the sweep stays stopped.
    EXPECT_EQ(stopped.master().masterCount, 3);
}

TEST(MasterMerge, OnlyWhenNoMasterSendsAListIsTheFailureShown) {
    MastersRig rig;
    rig.actQueryMaster.execute();
    rig.refuse("a.example");
    // A socket error counts as that master's failure, and its text appears in brackets.
    rig.driver("b.example")->socket().notifyError("Connection refused");
    rig.refuse("c.example");
    EXPECT_TRUE(rig.platform.messages.empty()) << "d is still asked";
    EXPECT_EQ(rig.caption(), "Asking 4 masters\xE2\x80\xA6");
    // d never connects, so after 60 seconds its connection limit fails it, and it is the last
    // master left.
    rig.platform.clock.advance(60'000); // d never connects
    ASSERT_EQ(rig.platform.messages.size(), 1U);
    const std::string& message = rig.platform.messages[0];
    // The single message gives the overall failure and then one reason per master.
    EXPECT_NE(message.find("no master sent its list"), std::string::npos) << message;
    EXPECT_NE(message.find("b.example:28900: Fehler beim Verbinden mit dem Master Server "
                           "(Connection refused)"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("d.example:28900: Fehler beim Verbinden mit dem Master Server "
                           "(no connection within 60 seconds)"),
              std::string::npos)
        << message;
    EXPECT_EQ(rig.caption(), "Servers: 0 from 0 of 4 masters");
    // Without any list there is no sweep and no reply is kept.
    EXPECT_EQ(rig.sweeps, 0);
    EXPECT_FALSE(rig.master().lastMasterReply.has_value());
}

TEST(MasterMerge, QueryOrStopBeforeTheFirstListEndsEveryConnection) {
    // Each pass builds an identical rig, ended once by each action.
    for (const bool byStop : {false, true}) {
        SCOPED_TRACE(byStop ? "Stop querying" : "Query masterserver");
        MastersRig rig;
        rig.actQueryMaster.execute();
        rig.driver("a.example")->socket().notifyConnected();
        (byStop ? rig.actStopMaster : rig.actQueryMaster).execute();
        EXPECT_FALSE(rig.master().querying());
        for (const char* host : {"a.example", "b.example", "c.example", "d.example"}) {
            // Every connection, connected or still opening, is closed exactly once.
            EXPECT_EQ(rig.driver(host)->closes, 1) << host;
        }
        EXPECT_EQ(rig.caption(), std::string("Servers: 0 ") + kDash + " query cancelled");
        EXPECT_TRUE(rig.platform.messages.empty());
        EXPECT_EQ(rig.master().masterCount, 0);
    }
}

TEST(MasterMerge, AFullListTakesNoMoreAndTheTooltipSaysHowManyWereLeftOut) {
    MastersRig rig;
    rig.actQueryMaster.execute();
    std::vector<std::string> full;
    // Fills the list exactly. Entry i is 198.51.(i/256).(i%256), so i = 300 gives 198.51.1.44.
    for (int i = 0; i < serverlist::kMasterListSize; ++i) {
        full.push_back("198.51." + std::to_string(i / 256) + "." + std::to_string(i % 256) +
                       ":7778");
    }
    rig.answer("a.example", listOf(full));
    // b repeats one server already listed and brings two new ones that find no room.
    rig.answer("b.example", listOf({full[5], "192.0.2.1:7778", "192.0.2.2:7778"}));
    rig.answer("c.example", listOf({"192.0.2.1:7778", "192.0.2.3:7778"}));
    // Both the count and the vector stay at kMasterListSize.
    EXPECT_EQ(rig.master().masterCount, serverlist::kMasterListSize);
    EXPECT_EQ(rig.master().masterList.size(),
              static_cast<std::size_t>(serverlist::kMasterListSize));
    // c's line reports one server left out, not two, although neither of its servers is in the
    // list.
    EXPECT_NE(rig.hint().find("b.example:28900: 3 servers, 0 new, 2 more without room in the "
                              "list\nc.example:28900: 2 servers, 0 new, 1 more without room"),
              std::string::npos)
        << rig.hint();
}

} // namespace
