/*
 * Tests manyServers, which expands ManyOptions (count, latency range, seed, share of empty
 * servers) into that many ServerOptions. It also tests a Lab running 4000 such servers with a
 * master that lists them all. The same seed yields the same latencies, and a different seed yields
 * different ones. Empty servers are interleaved evenly rather than bunched.
 */
#include "ManyServers.h"
#include "Config.h"
#include "Lab.h"
#include "LabTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace utlab {
namespace {

using namespace labtest;

TEST(ManyServers, SeededSpreadOfLatenciesWithinTheRange) {
    const ManyOptions options = parseManyOptions("count=500,latency=25-250,seed=3");
    // The count is passed separately from the options; here both are 500.
    const std::vector<ServerOptions> servers = manyServers(options, options.count);
    ASSERT_EQ(servers.size(), 500u);
    std::set<int> latencies;
    std::set<std::string> names;
    for (const ServerOptions& server : servers) {
        EXPECT_GE(server.latencyMs, 25);
        EXPECT_LE(server.latencyMs, 250);
        latencies.insert(server.latencyMs);
        names.insert(server.name);
        // Every generated server must pass completed(), so the generator stays within its range
        // checks.
        EXPECT_NO_THROW((void)completed(server)) << server.name;
    }
    // 25 to 250 inclusive offers 226 values, so more than 100 distinct ones shows a real spread
    // and not a handful.
    EXPECT_GT(latencies.size(), 100u);
    EXPECT_EQ(names.size(), 500u);
    // The extremes land near both ends: below 60 and above 215.
    EXPECT_LT(*latencies.begin(), 60);
    EXPECT_GT(*latencies.rbegin(), 215);

    const std::vector<ServerOptions> again = manyServers(options, options.count);
    // "count=500,seed=4" keeps the default 25 to 250 range, so only the seed differs.
    const std::vector<ServerOptions> other = manyServers(parseManyOptions("count=500,seed=4"), 500);
    const auto latencyOf = [](const ServerOptions& s) { return s.latencyMs; };
    // Compares servers pairwise by latency alone, projecting both sides.
    EXPECT_TRUE(std::ranges::equal(servers, again, {}, latencyOf, latencyOf));
    EXPECT_FALSE(std::ranges::equal(servers, other, {}, latencyOf, latencyOf));
}

TEST(ManyServers, EmptyShareIsSpreadEvenlyAndTheRestHavePlayers) {
    struct Case {
        int count;
        int percent;
        int empty;
    };
    // Seven servers at 50% give 3 empty, so the half of 7 is rounded down; 0% and 100% give none
    // and all.
    for (const Case c : {Case{4000, 50, 2000}, Case{10, 0, 0}, Case{10, 100, 10}, Case{7, 50, 3}}) {
        const ManyOptions options = parseManyOptions("count=" + std::to_string(c.count) +
                                                     ",empty=" + std::to_string(c.percent));
        const std::vector<ServerOptions> servers = manyServers(options, options.count);
        const auto empty =
            std::ranges::count_if(servers, [](const ServerOptions& s) { return s.players == 0; });
        EXPECT_EQ(empty, c.empty) << c.count << " at " << c.percent << "%";
        if (c.percent == 50 && c.count == 4000) {
            // Every second one: no long runs of either kind.
            for (std::size_t i = 0; i + 1 < servers.size(); ++i) {
                // Neighbours never share a kind, so at 50% empty and populated servers strictly
                // alternate.
                EXPECT_NE(servers[i].players == 0, servers[i + 1].players == 0) << i;
            }
        }
    }
    // A share above 100 percent is refused.
    EXPECT_THROW((void)parseManyOptions("count=10,empty=101"), ConfigError);
}

// 4000 servers in one process, one poll() thread; a sample of them is asked at once and every
// one answers, after its own latency.
TEST(ManyServers, FourThousandServersAnswerInfo) {
    LabConfig config;
    // A bare "4000" is read as the count.
    config.many = parseManyOptions("4000");
    // With greeting=none the list request below is answered without a challenge.
    config.master = parseMasterOptions("greeting=none");
    Lab lab(std::move(config));
    lab.start();
    ASSERT_EQ(lab.manyReport().requested, 4000);
    // started falls short of requested when servers fail to start; shortfall explains why and is
    // printed on failure.
    ASSERT_EQ(lab.manyReport().started, 4000) << lab.manyReport().shortfall;
    ASSERT_EQ(lab.endpoints().size(), 4000u);
    std::set<std::uint16_t> ports;
    for (const Endpoint& endpoint : lab.endpoints()) {
        ports.insert(endpoint.queryPort);
    }
    EXPECT_EQ(ports.size(), 4000u);

    constexpr std::size_t kSample = 80;
    UdpClient client;
    std::set<std::string> expected;
    for (std::size_t i = 0; i < kSample; ++i) {
        // i * 4000 / 80 steps by 50, and the i % 7 offset of 0 to 6 keeps samples off multiples of
        // 50; the last, i = 79, picks 3950 + 2 = 3952.
        const Endpoint& endpoint = lab.endpoints()[i * 4000 / kSample + i % 7];
        client.send(endpoint.queryPort, padded("\\info\\"));
        expected.insert(endpoint.name);
    }
    std::set<std::string> answered;
    // Stops once every sampled name has answered, or after 2 seconds with no reply.
    while (answered.size() < expected.size()) {
        const std::optional<std::string> reply = client.receive(2000ms);
        if (!reply) {
            break;
        }
        // A reply without hostname counts as "?", which makes the sets differ.
        answered.insert(valueOf(*reply, "hostname").value_or("?"));
    }
    EXPECT_EQ(answered, expected);

    // The master lists every one of them.
    TcpClient master;
    ASSERT_EQ(master.connect(lab.masterPort().value()), 0);
    master.send("\\list\\\\gamename\\ut\\final");
    const std::string list = joined(master.readToEnd(3000ms));
    for (const std::uint16_t port :
         {lab.endpoints().front().queryPort, lab.endpoints().back().queryPort}) {
        EXPECT_NE(list.find("\\ip\\127.0.0.1:" + std::to_string(port) + "\\"), std::string::npos);
    }
    EXPECT_EQ(std::ranges::count(list, ':'), 4000);
}

} // namespace
} // namespace utlab
