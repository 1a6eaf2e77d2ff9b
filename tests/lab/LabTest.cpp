/*
 * Tests Lab, which runs simulated game servers on loopback UDP ports that answer
 * backslash-delimited queries as their ServerOptions direct. Each test builds a Lab, calls
 * start(), reads the bound ports from endpoints() and queries them through the labtest UdpClient.
 * LabTestSupport helpers join a reply, look up its key/value pairs and pull out the number each
 * datagram carries. The options exercised are silence, seeded loss, reordering, fixed scrambled
 * orders, a forwarded host port, protocol words as player names, large multi-datagram replies and
 * latency, followed by start failure and stop.
 */
#include "Lab.h"
#include "Config.h"
#include "LabTestSupport.h"
#include "Socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>

namespace utlab {
namespace {

using namespace labtest;
using ::testing::Optional;

// Upper bound on the wait for a complete reply; the short waits below are used where nothing
// should arrive.
constexpr auto kReplyDeadline = 2000ms;

// Only the name and the player count are set; every other option keeps its default.
ServerOptions server(std::string name, int players) {
    ServerOptions options;
    options.name = std::move(name);
    options.players = players;
    return options;
}

// Datagram numbers that are 1 to N, each once, in any order.
void expectNumberedOneToN(std::vector<int> numbers) {
    // An empty list is rejected first, since back() on an empty vector is undefined.
    ASSERT_FALSE(numbers.empty());
    std::ranges::sort(numbers);
    // After sorting, the largest number equals the count and no neighbours repeat; for positive
    // numbers that means exactly 1..N, so {3,1,2} sorts to {1,2,3} and back() 3 equals size 3.
    EXPECT_EQ(numbers.back(), static_cast<int>(numbers.size()));
    EXPECT_EQ(std::ranges::adjacent_find(numbers), numbers.end());
}

TEST(Lab, ServesEveryServerOnItsOwnPorts) {
    Lab lab({server("First", 18), server("Second", 2)});
    lab.start();
    ASSERT_EQ(lab.endpoints().size(), 2u);
    UdpClient client;
    for (const Endpoint& endpoint : lab.endpoints()) {
        // Each server's query port is the one right after its game port.
        EXPECT_EQ(endpoint.queryPort, endpoint.gamePort + 1);
        client.send(endpoint.queryPort, padded(kClientQuery));
        const std::vector<std::string> reply = client.receiveReply(kReplyDeadline);
        ASSERT_FALSE(reply.empty()) << endpoint.name;
        const std::string text = joined(reply);
        EXPECT_EQ(valueOf(text, "hostname"), endpoint.name);
        EXPECT_EQ(valueOf(text, "hostport"), std::to_string(endpoint.gamePort));
        EXPECT_EQ(valueOf(text, "echo_replay"), "ping_123456|3");
        if (endpoint.name == "First") {
            // With 18 players and default options the reply takes four datagrams, numbered 1 to 4
            // in order.
            EXPECT_EQ(datagramNumbers(reply), (std::vector<int>{1, 2, 3, 4}));
        }
    }
}

TEST(Lab, SilentServerSendsNothing) {
    ServerOptions options = server("Quiet", 4);
    options.silent = true;
    Lab lab({options});
    lab.start();
    UdpClient client;
    client.send(lab.endpoints()[0].queryPort, padded("\\status\\"));
    // A silent server drops the query, so a 300 ms wait yields nothing.
    EXPECT_EQ(client.receive(300ms), std::nullopt);
}

TEST(Lab, SeededLossDropsSomeDatagrams) {
    ServerOptions options = server("Lossy", 32);
    // Long names with 32 players make the reply span many datagrams, so a loss rate of 0.5 is all
    // but certain to drop some, and the fixed seed makes the dropped ones the same on every run.
    options.longNames = true;
    options.loss = 0.5;
    options.seed = 9;
    Lab lab({options});
    lab.start();
    UdpClient client;
    client.send(lab.endpoints()[0].queryPort, padded("\\status\\"));
    std::vector<std::string> received;
    // Raw receives until 300 ms pass with nothing, because a lossy reply may never be complete.
    while (const std::optional<std::string> datagram = client.receive(300ms)) {
        received.push_back(*datagram);
    }
    const std::vector<int> numbers = datagramNumbers(received);
    ASSERT_FALSE(numbers.empty());
    // The highest number seen bounds the reply's size from below; some below it are missing.
    EXPECT_LT(numbers.size(), static_cast<std::size_t>(*std::ranges::max_element(numbers)));
}

TEST(Lab, ReorderedReplyStillArrivesCompletely) {
    ServerOptions options = server("Shuffled", 32);
    options.longNames = true;
    // A reorder rate of 0.4 with seed 3 must leave the reply complete but out of order.
    options.reorder = 0.4;
    options.seed = 3;
    Lab lab({options});
    lab.start();
    UdpClient client;
    client.send(lab.endpoints()[0].queryPort, padded("\\status\\"));
    const std::vector<int> numbers = datagramNumbers(client.receiveReply(kReplyDeadline));
    // At least ten pieces, so that an unsorted result has room to show.
    ASSERT_GE(numbers.size(), 10u);
    EXPECT_FALSE(std::ranges::is_sorted(numbers));
    expectNumberedOneToN(numbers);
}

TEST(Lab, ScrambledOrderHoldsOnTheWire) {
    ServerOptions reversed = server("Reversed", 18);
    // Reverse sends the datagrams strictly descending, and Shuffle sends some other permutation.
    reversed.order = DatagramOrder::Reverse;
    ServerOptions shuffled = server("Shuffled", 32);
    shuffled.longNames = true;
    shuffled.order = DatagramOrder::Shuffle;
    Lab lab({reversed, shuffled});
    lab.start();
    UdpClient client;
    client.send(lab.endpoints()[0].queryPort, padded(kClientQuery));
    // The 18-player reply is the same four datagrams as First's, sent as 4, 3, 2, 1.
    EXPECT_EQ(datagramNumbers(client.receiveReply(kReplyDeadline)), (std::vector<int>{4, 3, 2, 1}));

    client.send(lab.endpoints()[1].queryPort, padded(kClientQuery));
    const std::vector<int> numbers = datagramNumbers(client.receiveReply(kReplyDeadline));
    ASSERT_GE(numbers.size(), 10u);
    EXPECT_FALSE(std::ranges::is_sorted(numbers));
    expectNumberedOneToN(numbers);
}

// A server behind a router: reached on one port, it reports the one it was set up with.
TEST(Lab, ForwardedServerReportsItsOwnGamePort) {
    ServerOptions options = server("Forwarded", 2);
    // hostPort is what the server reports, while the lab binds a game port of its own.
    options.hostPort = 7777;
    Lab lab({options});
    lab.start();
    const Endpoint& endpoint = lab.endpoints()[0];
    // Makes sure the "7777" seen below comes from hostPort and not from the bound port happening
    // to match.
    ASSERT_NE(endpoint.gamePort, 7777);
    UdpClient client;
    // Both the info and the status replies must carry the forwarded port.
    for (const std::string_view query : {"\\info\\", "\\status\\"}) {
        client.send(endpoint.queryPort, padded(query));
        EXPECT_EQ(valueOf(joined(client.receiveReply(kReplyDeadline)), "hostport"), "7777")
            << query;
    }
}

// Players may call themselves by the words of the protocol; the server sends their names as
// they are, so a reply holds `\final\` and `\echo_replay\` before the real ones.
TEST(Lab, PlayerNamesMayBeProtocolWords) {
    // Names are semicolon-split, so this server has four players named after protocol words.
    Lab lab({parseServerOptions("name=Trap,version=451,names=echo;echo_replay;hostname;final")});
    lab.start();
    UdpClient client;
    client.send(lab.endpoints()[0].queryPort, padded(kClientQuery));
    const std::string text = joined(client.receiveReply(kReplyDeadline));
    const auto pairs = pairsOf(text);
    const auto has = [&](std::string key, std::string value) {
        return std::ranges::find(pairs, std::pair(key, value)) != pairs.end();
    };
    EXPECT_TRUE(has("player_0", "echo")) << text;
    EXPECT_TRUE(has("player_1", "echo_replay")) << text;
    EXPECT_TRUE(has("player_2", "hostname")) << text;
    EXPECT_TRUE(has("player_3", "final")) << text;
    EXPECT_TRUE(has("hostname", "Trap")) << text;
    EXPECT_TRUE(has("echo_replay", "ping_123456|3")) << text;
    EXPECT_LT(text.find("\\final\\"), text.rfind("\\final\\")) << text;
    EXPECT_TRUE(text.ends_with("\\final\\"));
}

// A full server with spectators, asked for every player property, answers as much as a real
// one: more than a client's 16000-byte reply buffer, in many datagrams of at most 2048 bytes.
// Its status lists 64 entries (numplayers), two of them the spectators; every property
// answers for all 66 player pawns.
TEST(Lab, FullServerAnswersAllPlayerPropertiesInMoreThan16000Bytes) {
    // players gives 64 status entries and spectators add two more pawns; the checks expect player_
    // keys up to 63 only and inventory_ keys up to 66 but not 67.
    ServerOptions options = server("Full House", 64);
    options.version = 469;
    options.gameType = "CTFGame";
    options.maxPlayers = 64;
    options.spectators = 2;
    options.longNames = true;
    Lab lab({options});
    lab.start();
    UdpClient client;
    client.send(lab.endpoints()[0].queryPort, padded(kFullClientQuery));
    const std::vector<std::string> reply = client.receiveReply(kReplyDeadline);
    const std::vector<int> numbers = datagramNumbers(reply);
    ASSERT_GE(numbers.size(), 16u);
    expectNumberedOneToN(numbers);
    for (const std::string& datagram : reply) {
        // Every datagram, not just the first, must fit in 2048 bytes.
        EXPECT_LE(datagram.size(), 2048u);
    }
    const std::string text = joined(reply);
    EXPECT_GT(text.size(), 16000u);
    EXPECT_TRUE(valueOf(text, "player_63").has_value());
    EXPECT_FALSE(valueOf(text, "player_64").has_value());
    EXPECT_TRUE(valueOf(text, "inventory_66").has_value());
    EXPECT_FALSE(valueOf(text, "inventory_67").has_value());
}

TEST(Lab, LatencyHoldsTheReplyBack) {
    ServerOptions options = server("Far", 1);
    options.latencyMs = 150;
    Lab lab({options});
    lab.start();
    UdpClient client;
    client.send(lab.endpoints()[0].queryPort, padded("\\info\\"));
    // With 150 ms of latency nothing arrives in the first 50 ms, and the info reply that follows
    // ends with queryid 1.1 and final.
    EXPECT_EQ(client.receive(50ms), std::nullopt);
    EXPECT_THAT(client.receive(kReplyDeadline),
                Optional(::testing::EndsWith("\\queryid\\1.1\\final\\")));
}

TEST(Lab, BusyPortMakesStartFailAndStopEndsService) {
    // Binding port 0 takes a free port from the system; setting the clash server's game port one
    // below it puts its query port, gamePort + 1, on that taken socket.
    const UniqueFd taken = bindLoopbackUdp(0);
    ServerOptions clash = server("Clash", 0);
    clash.gamePort = static_cast<std::uint16_t>(localPort(taken) - 1);
    Lab failing({server("Fine", 0), clash});
    // start() throws std::system_error when any server's port cannot be bound, even with "Fine"
    // listed before the clash.
    EXPECT_THROW(failing.start(), std::system_error);

    Lab lab({server("Stopping", 1)});
    lab.start();
    // The query port is saved before stop() so the client can still aim at it afterwards.
    const std::uint16_t port = lab.endpoints()[0].queryPort;
    lab.stop();
    UdpClient client;
    client.send(port, padded("\\info\\"));
    // After stop() nothing answers on the former query port.
    EXPECT_EQ(client.receive(200ms), std::nullopt);
}

} // namespace
} // namespace utlab
