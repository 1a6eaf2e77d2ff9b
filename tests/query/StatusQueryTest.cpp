/*
 * Tests the status query the watch sends to one server: its text padded to 700 bytes, its port
 * (the game port plus one), the timing of queries and timeouts on the fake clock, and how
 * datagrams tagged with a queryid are put together into one whole reply. The fixture builds a
 * WatchRig whose one favourite is the watched slot, and it counts each emission of the query's
 * replied signal. The helpers build datagrams the way a server sends them. Each test drives the
 * clock and delivers datagrams through the rig, then checks the sent queries, the timers, the
 * counters and the table cells.
 */
#include "WatchRig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace testing_query {
namespace {

// Body of datagram 1 of a reply: server fields and one player. Tests look for it at offset 0 of
// the assembled text to prove that datagrams are read in their numbered order.
constexpr const char* kServerBlock =
    "\\gamename\\ut\\gamever\\451\\hostname\\Test Arena Server\\hostport\\7777"
    "\\maptitle\\Test Arena\\mapname\\DM-Test\\gametype\\DeathMatchPlus\\numplayers\\1"
    "\\maxplayers\\16\\player_0\\Alice\\frags_0\\12\\ping_0\\ 61\\team_0\\255";

// Datagram `number` of the server's reply number `reply`, as servers send
// them: the queryid last, then "\final\" on the last datagram.
std::string datagram(int number, bool final, const std::string& body = {}, int reply = 17) {
    // Datagram 1 carries the server block and every other datagram a filler key unique to its
    // number, so a misordered assembly would not begin with kServerBlock. A non-empty body
    // replaces either.
    const std::string content =
        number == 1 ? kServerBlock : "\\filler_" + std::to_string(number) + "\\x";
    // The queryid is "reply.number". For example, datagram(2, false) gives
    // "\filler_2\x\queryid\17.2" with no "\final\".
    return (body.empty() ? content : body) + "\\queryid\\" + std::to_string(reply) + "." +
           std::to_string(number) + (final ? "\\final\\" : "");
}

// The datagrams of a reply of n datagrams, arriving in the given order; the
// one numbered n carries "\final\".
std::vector<std::string> replyInOrder(int n, const std::vector<int>& order, int reply = 17) {
    std::vector<std::string> out;
    for (int number : order) {
        // Only number n gets "\final\", so replyInOrder(3, {1, 3}) sends 1, then a final 3, and
        // leaves a hole at 2.
        out.push_back(datagram(number, number == n, {}, reply));
    }
    return out;
}

// Fixture shared by every test here and by the parameterized suites, which derive from it.
class StatusQueryTest : public ::testing::Test {
protected:
    StatusQueryTest() {
        slot = rig.addFavourite("My Server", "192.0.2.10", "7777");
        rig.records.watchSource = query::WatchSource::Favourites;
        rig.records.watchSlot = slot;
        // The counter is the tests' measure of whole replies. The lambda captures this, and rig is
        // a member, so the connection lives no longer than the counter.
        rig.query.replied.connect([this] { ++replies; });
    }

    // Starts watching and lets the first query go out (QueryInterval 2: on
    // the third tick).
    void startAndSendFirstQuery() {
        // Executing the action starts watching. The first query leaves only once 3000 ms have
        // passed, so advancing less would leave sentQueries empty.
        rig.actQueryServer.execute();
        rig.platform.clock.advance(3000);
        ASSERT_EQ(rig.sentQueries().size(), 1U);
    }

    // True while the fake clock holds the timeout timer armed, that is, while a sent query still
    // awaits its answer.
    [[nodiscard]] bool timeoutRunning() const { return rig.platform.clock.armed(&rig.timeout); }

    WatchRig rig;
    int slot = 0;
    int replies = 0;
};

TEST_F(StatusQueryTest, SilentServerIsQueriedEveryThreeSecondsAndGivenUpAtTheSixthTimeout) {
    // The slot is marked as having answered, with values in its row, so that giving up can be seen
    // to reset them.
    auto& fav = rig.records.favourites[static_cast<std::size_t>(slot)];
    fav.responded = true;
    fav.gametype = "CTFGame";
    fav.ping = 80;
    rig.tables.ShowFavouriteRow(slot);
    // Handlers take a moment, so a timeout started by a tick falls due just
    // after the query timer's tick of the same second.
    rig.platform.clock.setHandlerDuration(1);

    // The action must be checked while watching, and giving up unchecks it again.
    rig.actQueryServer.execute();
    ASSERT_TRUE(rig.actQueryServer.checked());
    std::vector<std::uint64_t> sendTimes;
    std::uint64_t gaveUpAt = 0;
    // Steps 1 ms at a time up to 40 s. It records the clock at each new send and stops at the
    // first tick where the query timer is off.
    while (rig.platform.clock.now() < 40000 && gaveUpAt == 0) {
        rig.platform.clock.advance(1);
        if (rig.sentQueries().size() > sendTimes.size()) {
            sendTimes.push_back(rig.platform.clock.now());
        }
        if (!rig.qrytimer.enabled()) {
            gaveUpAt = rig.platform.clock.now();
        }
    }

    // A query every 3 s; each times out 2 s later; the retry goes out on the
    // next tick; the sixth timeout, 17 s after the first query, gives up.
    EXPECT_EQ(sendTimes, (std::vector<std::uint64_t>{3000, 6000, 9000, 12000, 15000, 18000}));
    // The sixth query at 18000 times out 2000 ms later, and the 1 ms handler duration adds one:
    // 20001.
    EXPECT_EQ(gaveUpAt, 20001U);
    EXPECT_FALSE(rig.actQueryServer.checked());
    // Giving up shows the connection image, clears responded, writes "No response", empties
    // columns 3 and 4 and puts 9999 in column 5.
    EXPECT_TRUE(rig.imgConn.visible());
    EXPECT_FALSE(fav.responded);
    const int row = rig.favouritestable.displayRow(slot);
    EXPECT_EQ(rig.favouritestable.cell(2, row), "No response");
    EXPECT_EQ(rig.favouritestable.cell(3, row), "");
    EXPECT_EQ(rig.favouritestable.cell(4, row), "");
    EXPECT_EQ(rig.favouritestable.cell(5, row), "9999");
    // Once it has given up, no further query goes out, even 30 s later.
    rig.platform.clock.advance(30000);
    EXPECT_EQ(rig.sentQueries().size(), 6U);
}

// With the ServerList source, both the destination and the responded flag come from the list entry
// at watchSlot. 60 s is well past the six timeouts.
TEST_F(StatusQueryTest, GivingUpOnAServerListSlotClearsItsResponded) {
    auto& entry = rig.records.serverList[5];
    entry.address = "192.0.2.55";
    entry.hostport = "7777";
    entry.responded = true;
    rig.records.watchSource = query::WatchSource::ServerList;
    rig.records.watchSlot = 5;
    rig.actQueryServer.execute();
    rig.platform.clock.advance(60000);
    EXPECT_FALSE(rig.qrytimer.enabled());
    EXPECT_FALSE(entry.responded);
    EXPECT_EQ(rig.sentQueries().front().host, "192.0.2.55");
}

TEST_F(StatusQueryTest, OnlyAWholeReplyStartsTheTimeoutCountAfresh) {
    // MaxTimeout 1, so the second timeout in a row gives up.
    rig.settings.MaxTimeout = 1;
    startAndSendFirstQuery();
    rig.platform.clock.advance(2000); // first timeout, and the retry
    ASSERT_EQ(rig.query.timeoutCount(), 1);
    // A final datagram 3 without datagrams 1 and 2 completes nothing, so the timeout count stays
    // at 1.
    rig.receive(datagram(3, true)); // final, but its reply is not whole
    EXPECT_EQ(rig.query.timeoutCount(), 1);
    rig.platform.clock.advance(2000); // so the second timeout gives up
    EXPECT_FALSE(rig.qrytimer.enabled());
    EXPECT_EQ(replies, 0);

    // Starting again: +3000 sends the query, +2000 is its timeout and the retry (count 1). Then a
    // whole one-datagram reply with queryid 18 resets the count to 0 and fires replied once.
    rig.actQueryServer.execute();
    rig.platform.clock.advance(3000);
    rig.platform.clock.advance(2000);
    ASSERT_EQ(rig.query.timeoutCount(), 1);
    rig.receive(datagram(1, true, {}, 18));
    EXPECT_EQ(rig.query.timeoutCount(), 0);
    EXPECT_EQ(replies, 1);
}

// name labels the gtest instance and failure output. complete says whether the datagrams, in this
// order, make exactly one whole reply.
struct CompletionCase {
    const char* name;
    std::vector<std::string> datagrams;
    bool complete;
    friend void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }
};

class ReplyCompletionTest : public StatusQueryTest,
                            public ::testing::WithParamInterface<CompletionCase> {};

// Each case delivers its datagrams in order. replied must then fire exactly once and the timeout
// must stop exactly when the reply is whole.
TEST_P(ReplyCompletionTest, FinalDatagramCompletesOnlyAWholeReply) {
    startAndSendFirstQuery();
    ASSERT_TRUE(timeoutRunning());
    std::string all;
    for (const std::string& d : GetParam().datagrams) {
        rig.receive(d);
        all += d;
    }
    EXPECT_EQ(replies, GetParam().complete ? 1 : 0);
    EXPECT_EQ(timeoutRunning(), !GetParam().complete);
    if (GetParam().complete) {
        EXPECT_EQ(rig.records.currentServer.hostname, "Test Arena Server");
        // The parser reads the datagrams in their numbered order.
        EXPECT_EQ(rig.query.replyText().find(kServerBlock), 0U);
        // Datagrams of another reply (16) must not be in the assembled text.
        EXPECT_EQ(rig.query.replyText().find("\\queryid\\16."), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ReplyCompletionTest,
    ::testing::Values(
        CompletionCase{"InOrder", replyInOrder(3, {1, 2, 3}), true},
        CompletionCase{"TwoOneThree", replyInOrder(3, {2, 1, 3}), true},
        CompletionCase{"FinalOvertakesTheSecond", replyInOrder(3, {1, 3, 2}), true},
        CompletionCase{"FinalFirstThenTheRestBackwards", replyInOrder(4, {4, 3, 2, 1}), true},
        CompletionCase{"SingleDatagram", {datagram(1, true)}, true},
        CompletionCase{"TenDatagrams", replyInOrder(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), true},
        CompletionCase{"TwelveDatagramsShuffled",
                       replyInOrder(12, {3, 1, 2, 11, 5, 4, 7, 6, 10, 9, 8, 12}), true},
        CompletionCase{"TwelveWithoutTheEleventh",
                       replyInOrder(12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}), false},
        CompletionCase{"DuplicateInPlaceOfALostOne", replyInOrder(3, {2, 2, 3}), false},
        CompletionCase{"ALateDatagramOfAnotherReplyDoesNotMixIn",
                       {datagram(2, false, {}, 16), datagram(1, false), datagram(2, true)},
                       true},
        CompletionCase{"OnlyTheOtherReplysSecondDatagram",
                       {datagram(2, false, {}, 16), datagram(1, false), datagram(3, true)},
                       false},
        CompletionCase{"FirstLost", replyInOrder(2, {2}), false},
        CompletionCase{"WithoutQueryid", {std::string(kServerBlock) + "\\final\\"}, false},
        CompletionCase{"FinalBeforeQueryidAsOldServersSendIt",
                       {std::string(kServerBlock) + "\\final\\\\queryid\\17.1"},
                       true}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return info.param.name; });

TEST_F(StatusQueryTest, AReplyMayCompleteAfterTheNextQueryButNotTwoQueriesLater) {
    startAndSendFirstQuery();
    // Datagrams 1 and 3 of reply 17 arrive, leaving 2 missing.
    for (const std::string& d : replyInOrder(3, {1, 3})) {
        rig.receive(d);
    }
    // The timeout falls at +2000 and the retry goes out at +3000.
    rig.platform.clock.advance(3000); // timeout, then the retry
    ASSERT_EQ(rig.sentQueries().size(), 2U);
    // One timeout does not yet show the connection image.
    EXPECT_FALSE(rig.imgConn.visible());
    // A slow server's reply to the first query still counts.
    rig.receive(datagram(2, false));
    EXPECT_EQ(replies, 1);

    // Reply 18 also lacks datagram 2. After 6000 ms two more queries have gone out, so its late
    // datagram 2 completes nothing.
    for (const std::string& d : replyInOrder(3, {1, 3}, 18)) {
        rig.receive(d);
    }
    rig.platform.clock.advance(6000); // two more queries
    ASSERT_GE(rig.sentQueries().size(), 4U);
    rig.receive(datagram(2, false, {}, 18));
    EXPECT_EQ(replies, 1);
    // After that, the assembly holds just that one datagram.
    EXPECT_EQ(rig.query.heldDatagrams(), 1U);
}

// A reply from another host, or from the right host on another port, is dropped entirely: no
// replied signal and no bytes counted in txtLoss.
TEST_F(StatusQueryTest, OnlyTheServerAskedCanAnswer) {
    startAndSendFirstQuery();
    const fake::SentDatagram sent = rig.sentQueries().front();
    rig.receiveFrom("198.51.100.66", sent.port, datagram(1, true));
    rig.receiveFrom(sent.host, 27015, datagram(1, true));
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(rig.txtLoss.text(), "");
    rig.receiveFrom(sent.host, sent.port, datagram(1, true));
    EXPECT_EQ(replies, 1);
}

// Two rounds: the next favourite is on another host, then on the same host and port as slot. Each
// round watches slot, sends a query, stops, and then watches next before the answer arrives.
TEST_F(StatusQueryTest, ALateReplyForTheServerWatchedBeforeNeverShows) {
    const int other = rig.addFavourite("Other", "192.0.2.77", "7777");
    const int sameHost = rig.addFavourite("Same host", "192.0.2.10", "7777");
    for (const int next : {other, sameHost}) {
        SCOPED_TRACE(next);
        rig.tables.WatchEntry(query::WatchSource::Favourites, slot);
        rig.actQueryServer.execute();
        rig.platform.clock.advance(3000);
        const fake::SentDatagram sent = rig.sentQueries().back();
        rig.actQueryServer.execute();
        // The user picks another favourite before the answer comes.
        rig.tables.WatchEntry(query::WatchSource::Favourites, next);
        const std::string echo =
            "\\echo_replay\\ping_" + std::to_string(3000) + "|" + std::to_string(slot);
        rig.receiveFrom(sent.host, sent.port, datagram(1, true, kServerBlock + echo));
        EXPECT_EQ(replies, 0);
        // The answer must not overwrite the info grid or the next favourite's row, which stays "No
        // response".
        EXPECT_EQ(rig.serverInfos.cell(1, 1), next == other ? "Other" : "Same host");
        const int row = rig.favouritestable.displayRow(next);
        EXPECT_EQ(rig.favouritestable.cell(1, row), next == other ? "Other" : "Same host");
        EXPECT_EQ(rig.favouritestable.cell(2, row), "No response");
    }
}

TEST_F(StatusQueryTest, AnEchoOfAnEarlierQueryToThisServerStillCounts) {
    // Tick base 0 puts the first query at tick 3000, so its echo reads ping_3000.
    rig.platform.clock.setTickBase(0);
    startAndSendFirstQuery();
    rig.platform.clock.advance(3000); // the second query at tick 6000
    const std::string echo =
        "\\echo_replay\\ping_3000|" + std::to_string(slot); // answers the first
    rig.receive(datagram(1, true, kServerBlock + echo));
    EXPECT_EQ(replies, 1);
    // No query went to this server at tick 4000, so this echo under reply 18 is not counted.
    const std::string foreign = "\\echo_replay\\ping_4000|" + std::to_string(slot);
    rig.receive(datagram(1, true, kServerBlock + foreign, 18));
    EXPECT_EQ(replies, 1);
}

TEST_F(StatusQueryTest, APlayerNamedEchoDoesNotRedirectTheReply) {
    const int before = rig.addFavourite("Before", "192.0.2.44", "7777");
    rig.platform.clock.setTickBase(0);
    startAndSendFirstQuery();
    // A player named "echo" comes before the real echo_replay key. The reply must still be matched
    // to slot by echo_replay, leaving the "Before" row unchanged.
    const std::string body = std::string(kServerBlock) + "\\player_1\\echo\\frags_1\\3" +
                             "\\echo_replay\\ping_3000|" + std::to_string(slot);
    rig.receive(datagram(1, true, body));
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(rig.records.currentServer.echoSlot, slot);
    EXPECT_EQ(rig.favouritestable.cell(1, rig.favouritestable.displayRow(slot)),
              "Test Arena Server");
    EXPECT_EQ(rig.favouritestable.cell(1, rig.favouritestable.displayRow(before)), "Before");
}

TEST_F(StatusQueryTest, AServerBehindPortForwardingIsStillQueriedWhereTheUserSaid) {
    // The user's port 7000 means queries go to 7001, while the server block reports 7777.
    rig.records.favourites[static_cast<std::size_t>(slot)].hostport = "7000";
    startAndSendFirstQuery();
    // The server reports its inner game port.
    rig.receive(datagram(1, true));
    ASSERT_EQ(replies, 1);
    // The reported port does not replace the one the user gave, either in the record or in the
    // info grid.
    EXPECT_EQ(rig.records.favourites[static_cast<std::size_t>(slot)].hostport.view(), "7000");
    EXPECT_EQ(rig.serverInfos.cell(1, 2), "192.0.2.10:7000");
    rig.platform.clock.advance(3000);
    ASSERT_EQ(rig.sentQueries().size(), 2U);
    EXPECT_EQ(rig.sentQueries().back().port, 7001);
}

TEST_F(StatusQueryTest, ACompleteReplyIsParsedShownAndSignalledOnce) {
    std::vector<std::string> steps;
    // This second connection runs after the watch's handlers, which were wired in the rig
    // constructor. So inside it the parse, the roster and the favourites row must already be done.
    rig.query.replied.connect([&] {
        // The parse is done, and so are the display and the write-back of
        // the watch, which was wired first.
        EXPECT_EQ(rig.records.currentServer.hostname.view(), "Test Arena Server");
        EXPECT_EQ(rig.records.currentServer.address.view(), "192.0.2.10");
        EXPECT_EQ(rig.rooster.cell(1, 1), "Alice");
        EXPECT_EQ(rig.favouritestable.cell(1, rig.favouritestable.displayRow(slot)),
                  "Test Arena Server");
        steps.emplace_back("replied");
    });
    startAndSendFirstQuery();
    rig.receive(datagram(1, true));
    // Exactly one entry: one whole reply fires replied once.
    EXPECT_EQ(steps, (std::vector<std::string>{"replied"}));
    EXPECT_EQ(rig.serverInfos.cell(1, 1), "Test Arena Server");
}

// The four player-property switches and the query text expected before the zero padding.
struct QueryTextCase {
    const char* name;
    bool health, weapon, spree, inventory;
    std::string text;
    friend void PrintTo(const QueryTextCase& c, std::ostream* os) { *os << c.name; }
};

class QueryTextTest : public StatusQueryTest,
                      public ::testing::WithParamInterface<QueryTextCase> {};

TEST_P(QueryTextTest, QueryIsTheTextZeroPaddedTo700Bytes) {
    const auto& c = GetParam();
    rig.settings.Health = c.health;
    rig.settings.Weapon = c.weapon;
    rig.settings.Spree = c.spree;
    rig.settings.Inventory = c.inventory;
    rig.addFavourite("Two", "192.0.2.20", "7777");
    // The expected texts end in "|3", so the echo carries the watched slot's number.
    const int watched = rig.addFavourite("Three", "192.0.2.30", "7777");
    rig.records.watchSlot = watched;
    // The send happens at +3000, so the tick then is 123456, which appears in the expected echo.
    rig.platform.clock.setTickBase(123456 - 3000); // the tick count is 123456 at the send
    startAndSendFirstQuery();

    const fake::SentDatagram sent = rig.sentQueries().front();
    EXPECT_EQ(sent.host, "192.0.2.30");
    // Watched game port 7777, so the query goes to 7778.
    EXPECT_EQ(sent.port, 7778);
    ASSERT_EQ(sent.bytes.size(), 700U);
    EXPECT_EQ(sent.bytes.substr(0, c.text.size()), c.text);
    // Everything after the text, up to byte 700, must be zero.
    EXPECT_EQ(sent.bytes.find_first_not_of('\0', c.text.size()), std::string::npos);
}

// The order is status, level_property TimeSeconds, each switched-on player_property in the order
// health, weapon, spree, inventory, and then echo ping_<tick>|<slot>.
INSTANTIATE_TEST_SUITE_P(
    Properties, QueryTextTest,
    ::testing::Values(
        QueryTextCase{"HealthOnly", true, false, false, false,
                      "\\status\\\\level_property\\TimeSeconds\\\\player_property\\health\\"
                      "\\echo\\ping_123456|3"},
        QueryTextCase{"AllFourInOrder", true, true, true, true,
                      "\\status\\\\level_property\\TimeSeconds\\\\player_property\\health\\"
                      "\\player_property\\weapon\\\\player_property\\spree\\"
                      "\\player_property\\inventory\\\\echo\\ping_123456|3"},
        QueryTextCase{"None", false, false, false, false,
                      "\\status\\\\level_property\\TimeSeconds\\\\echo\\ping_123456|3"}),
    [](const ::testing::TestParamInfo<QueryTextCase>& info) { return info.param.name; });

// A hostport string and the port the query must be sent to.
struct PortCase {
    const char* hostport;
    std::uint16_t port;
    friend void PrintTo(const PortCase& c, std::ostream* os) {
        *os << "hostport \"" << c.hostport << "\"";
    }
};

class QueryPortTest : public StatusQueryTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(QueryPortTest, QueryGoesToTheGamePortPlusOne) {
    rig.records.favourites[static_cast<std::size_t>(slot)].hostport = GetParam().hostport;
    startAndSendFirstQuery();
    EXPECT_EQ(rig.sentQueries().front().port, GetParam().port);
}

// Numeric ports give port plus one. Non-numeric, empty, trailing junk, -1 and 65535 (whose plus
// one does not fit 16 bits) all give 7778.
INSTANTIATE_TEST_SUITE_P(Ports, QueryPortTest,
                         ::testing::Values(PortCase{"7777", 7778}, PortCase{"27960", 27961},
                                           PortCase{"abc", 7778}, PortCase{"", 7778},
                                           PortCase{"7777x", 7778}, PortCase{"65535", 7778},
                                           PortCase{"-1", 7778}));

TEST_F(StatusQueryTest, DestinationIsReadFromTheWatchedSlotAtEverySend) {
    startAndSendFirstQuery();
    // The address changes between sends, and the second send must use the new one.
    rig.records.favourites[static_cast<std::size_t>(slot)].address = "192.0.2.99";
    rig.platform.clock.advance(3000);
    ASSERT_EQ(rig.sentQueries().size(), 2U);
    EXPECT_EQ(rig.sentQueries().back().host, "192.0.2.99");
}

TEST_F(StatusQueryTest, AServerThatCannotBeAddressedIsGivenUpLikeASilentOne) {
    // The fake platform cannot address this host, so nothing is sent. Yet the timeout runs, no
    // message appears, and after 60 s it gives up as for a silent server.
    rig.platform.unreachableHosts.insert("192.0.2.10");
    rig.actQueryServer.execute();
    rig.platform.clock.advance(3000);
    EXPECT_TRUE(rig.sentQueries().empty());
    EXPECT_TRUE(timeoutRunning());
    EXPECT_TRUE(rig.platform.messages.empty());
    rig.platform.clock.advance(60000);
    EXPECT_FALSE(rig.qrytimer.enabled());
    EXPECT_FALSE(rig.actQueryServer.checked());
    EXPECT_EQ(rig.favouritestable.cell(2, rig.favouritestable.displayRow(slot)), "No response");
}

TEST_F(StatusQueryTest, ActionTogglesWatchingAndStartsTheCountAfresh) {
    rig.actQueryServer.execute();
    rig.platform.clock.advance(2000);
    // The progress bar counts the seconds toward the next query, two after 2000 ms.
    EXPECT_EQ(rig.progtimer.position(), 2);
    rig.actQueryServer.execute();
    EXPECT_FALSE(rig.qrytimer.enabled());
    EXPECT_FALSE(rig.actQueryServer.checked());
    EXPECT_EQ(rig.progtimer.position(), 0);
    // Started anew, the count begins from zero: nothing at 2999 ms, the query at 3000.
    rig.actQueryServer.execute();
    rig.platform.clock.advance(2999);
    EXPECT_TRUE(rig.sentQueries().empty());
    rig.platform.clock.advance(1);
    EXPECT_EQ(rig.sentQueries().size(), 1U);
}

TEST_F(StatusQueryTest, StoppingLeavesTheRunningTimeout) {
    startAndSendFirstQuery();
    // Stopping while a query is out leaves its timeout armed.
    rig.actQueryServer.execute();
    EXPECT_TRUE(timeoutRunning());
    rig.receive(datagram(1, true));
    EXPECT_EQ(replies, 1); // the reply of the last query is still handled
}

TEST_F(StatusQueryTest, ReceivedBytesAreCountedAndShown) {
    // The total starts at 1000 so that the status bar can be seen to add to it.
    rig.records.totalBytes = 1000;
    startAndSendFirstQuery();
    // All 8 received bytes are counted, so with the next 4 bytes txtLoss shows 12 and the total
    // 1012.
    rig.receive(std::string("\\a\\1\0zzz", 8)); // the text ends at the zero byte
    rig.receive("\\b\\2");
    EXPECT_EQ(rig.txtLoss.text(), "12");
    EXPECT_EQ(rig.statusBar.panel(2).text, "1012");
    rig.platform.clock.advance(3000); // the next query
    // txtLoss starts again with each query and shows 4, while the total goes on to 1016.
    rig.receive("\\c\\3");
    EXPECT_EQ(rig.txtLoss.text(), "4");
    EXPECT_EQ(rig.statusBar.panel(2).text, "1016");
}

TEST_F(StatusQueryTest, AReplyOfEighteenKilobytesCompletes) {
    startAndSendFirstQuery();
    const std::string filler(1990, 'x');
    // Nine datagrams, eight of them about 2 KB of filler, delivered from the final one down to the
    // first.
    for (int number = 9; number >= 1; --number) { // about 18 KB, backwards
        rig.receive(datagram(number, number == 9, number == 1 ? kServerBlock : "\\f\\" + filler));
    }
    EXPECT_EQ(replies, 1);
    EXPECT_GT(rig.query.replyText().size(), 16000U);
}

TEST_F(StatusQueryTest, AReplyTooLargeToHoldCountsAsLost) {
    // MaxTimeout 0, so the first timeout gives up.
    rig.settings.MaxTimeout = 0;
    startAndSendFirstQuery();
    const std::string filler(2000, 'x');
    // 40 datagrams of about 2 KB each: more than the assembly holds, so no reply fires and at most
    // kMaxDatagrams are kept.
    const int count = 40; // 80 KB
    for (int number = 1; number <= count; ++number) {
        rig.receive(
            datagram(number, number == count, number == 1 ? kServerBlock : "\\f\\" + filler));
    }
    EXPECT_EQ(replies, 0);
    EXPECT_LE(rig.query.heldDatagrams(), query::ReplyAssembly::kMaxDatagrams);
    rig.platform.clock.advance(2000); // the timeout gives up, as on silence
    EXPECT_FALSE(rig.qrytimer.enabled());
}

TEST_F(StatusQueryTest, ReplyValueReadsTheAssembledReply) {
    startAndSendFirstQuery();
    // Datagram 2 comes first, and datagram 1 then makes the reply whole.
    rig.receive("\\player_10\\Bob\\numplayers\\7\\queryid\\17.2\\final\\");
    rig.receive("\\hostname\\A\\queryid\\17.1");
    EXPECT_EQ(rig.query.ReplyValue("numplayers"), "7");
    // The key must match exactly: "player_1" does not find "player_10", and a missing key gives an
    // empty string.
    EXPECT_EQ(rig.query.ReplyValue("player_1"), "");
    EXPECT_EQ(rig.query.ReplyValue("maptitle"), "");
}

} // namespace
} // namespace testing_query
