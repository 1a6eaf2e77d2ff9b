#include "Config.h"
#include "Lab.h"
#include "LabTestSupport.h"
#include "Validate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace utlab {
namespace {

using namespace labtest;

constexpr auto kDeadline = 3000ms;
// The request sent after validation ends with a backslash after final.
constexpr std::string_view kListRequest = "\\list\\\\gamename\\ut\\final\\";
// The same request without the trailing backslash, sent to masters that give no greeting.
constexpr std::string_view kOldRequest = "\\list\\\\gamename\\ut\\final";

// A lab of two servers and a master server set up by `options` ("greeting=none,...").
class MasterLab {
public:
    // The Lab is started here, so a MasterLab is ready for connections once constructed.
    explicit MasterLab(std::string_view options) {
        LabConfig config;
        config.servers = {parseServerOptions("name=One"), parseServerOptions("name=Two")};
        config.master = parseMasterOptions(options);
        m_lab = std::make_unique<Lab>(std::move(config));
        m_lab->start();
    }

    // value() throws std::bad_optional_access if the lab has no master port.
    [[nodiscard]] std::uint16_t port() const { return m_lab->masterPort().value(); }

    // The list the lab's servers should give, in their order.
    [[nodiscard]] std::string expectedList() const {
        std::string list;
        for (const Endpoint& endpoint : m_lab->endpoints()) {
            // Entries are concatenated without a separator; each begins with \ip\.
            list += "\\ip\\127.0.0.1:" + std::to_string(endpoint.queryPort);
        }
        return list + "\\final\\";
    }

private:
    std::unique_ptr<Lab> m_lab;
};

// Reads the greeting and returns the challenge in it.
std::string readChallenge(TcpClient& client, bool withFinal) {
    const std::string_view prefix = "\\basic\\\\secure\\";
    // The prefix is 15 characters, so the greeting is 15 + 6 = 21 bytes, or 28 with the 7-byte
    // "\final\".
    const std::size_t length = prefix.size() + 6 + (withFinal ? 7 : 0);
    std::string greeting;
    // TCP may split the greeting, so pieces are joined until the expected length, a timeout or an
    // empty read.
    while (greeting.size() < length) {
        const std::optional<std::string> piece = client.read(kDeadline);
        if (!piece || piece->empty()) {
            break;
        }
        greeting += *piece;
    }
    EXPECT_TRUE(greeting.starts_with(prefix)) << greeting;
    EXPECT_EQ(greeting.size(), length) << greeting;
    EXPECT_EQ(greeting.ends_with("\\final\\"), withFinal) << greeting;
    // The challenge is the six characters right after the prefix.
    return greeting.substr(prefix.size(), 6);
}

std::string validation(std::string_view challenge) {
    // The validate value is computed from the challenge and kUtGameKey.
    return "\\gamename\\ut\\location\\0\\validate\\" + validateResponse(challenge, kUtGameKey) +
           "\\final\\";
}

TEST(MasterServer, ClientWithTheRightAnswerGetsTheListAndTheEnd) {
    // Both greeting forms must lead to the same list.
    for (const bool withFinal : {false, true}) {
        MasterLab lab(withFinal ? "greeting=secure-final" : "greeting=secure");
        TcpClient client;
        ASSERT_EQ(client.connect(lab.port()), 0);
        const std::string challenge = readChallenge(client, withFinal);
        client.send(validation(challenge));
        client.send(kListRequest);
        EXPECT_EQ(joined(client.readToEnd(kDeadline)), lab.expectedList());
        // Once the list is sent the master closes the connection.
        EXPECT_TRUE(client.closed());
    }
}

TEST(MasterServer, WrongAnswerClosesTheConnection) {
    MasterLab lab("greeting=secure");
    TcpClient client;
    ASSERT_EQ(client.connect(lab.port()), 0);
    (void)readChallenge(client, false);
    // Eight characters that are not the computed answer; the master then sends nothing and closes.
    client.send("\\gamename\\ut\\location\\0\\validate\\AAAAAAAA\\final\\");
    client.send(kListRequest);
    EXPECT_EQ(joined(client.readToEnd(kDeadline)), "");
    EXPECT_TRUE(client.closed());
}

TEST(MasterServer, EachConnectionGetsItsOwnChallenge) {
    // Even with a fixed seed, five connections must receive five distinct challenges.
    MasterLab lab("greeting=secure,seed=4");
    std::set<std::string> challenges;
    for (int i = 0; i < 5; ++i) {
        TcpClient client;
        ASSERT_EQ(client.connect(lab.port()), 0);
        challenges.insert(readChallenge(client, false));
    }
    EXPECT_EQ(challenges.size(), 5u);
}

TEST(MasterServer, WithoutGreetingTheOldRequestIsAnswered) {
    MasterLab lab("greeting=none,keepopen=true");
    TcpClient client;
    ASSERT_EQ(client.connect(lab.port()), 0);
    client.send(kOldRequest);
    EXPECT_EQ(joined(client.readUntil("\\final\\", kDeadline)), lab.expectedList());
    // keepopen: the master leaves the connection to the client.
    EXPECT_EQ(client.read(200ms), std::nullopt);
    EXPECT_FALSE(client.closed());
}

TEST(MasterServer, ChunksKeepTheBytesAndCutTheEndMarker) {
    // chunks=6 cuts the list into pieces sent 20 ms apart.
    MasterLab lab("greeting=none,chunks=6,gap=20,seed=9");
    TcpClient client;
    ASSERT_EQ(client.connect(lab.port()), 0);
    client.send(kOldRequest);
    const std::vector<std::string> pieces = client.readToEnd(kDeadline);
    EXPECT_EQ(joined(pieces), lab.expectedList());
    // Pieces may merge on the way, but never all of them, and no piece holds the whole marker.
    EXPECT_GE(pieces.size(), 2u);
    EXPECT_TRUE(std::ranges::none_of(pieces, [](const std::string& piece) {
        return piece.find("\\final\\") != std::string::npos;
    }));
}

TEST(MasterServer, ListsAsManyEntriesAsAsked) {
    // entries=5000 pads the list well past the lab's two servers.
    MasterLab lab("greeting=none,entries=5000,chunks=3");
    TcpClient client;
    ASSERT_EQ(client.connect(lab.port()), 0);
    client.send(kOldRequest);
    const std::string list = joined(client.readToEnd(kDeadline));
    ASSERT_TRUE(list.ends_with("\\final\\"));
    const std::string lab2 = lab.expectedList();
    // Dropping the 7-byte "\final\" leaves the lab's two entries, which must come first.
    EXPECT_TRUE(list.starts_with(lab2.substr(0, lab2.size() - 7))); // the lab's own first
    std::size_t entries = 0;
    // Searching from at + 1 moves past the match just counted.
    for (std::size_t at = list.find("\\ip\\"); at != std::string::npos;
         at = list.find("\\ip\\", at + 1)) {
        ++entries;
        EXPECT_EQ(list.compare(at + 4, 10, "127.0.0.1:"), 0) << list.substr(at, 30);
    }
    EXPECT_EQ(entries, 5000u);
}

// Several masters, each on its own port: the first lists the lab, the second
// an overlapping part of it starting further on, the third refuses.
TEST(MasterServer, FurtherMastersListOverlappingPartsOnPortsOfTheirOwn) {
    LabConfig config;
    for (const char* name : {"name=One", "name=Two", "name=Three", "name=Four"}) {
        config.servers.push_back(parseServerOptions(name));
    }
    // entries=3 over four servers lists the first three.
    config.master = parseMasterOptions("greeting=none,entries=3");
    // skip=2 with entries=3 starts at the third server and wraps around: 2, 3, 0.
    config.moreMasters = {parseMasterOptions("greeting=none,skip=2,entries=3"),
                          parseMasterOptions("behaviour=refuse")};
    Lab lab(std::move(config));
    lab.start();
    ASSERT_EQ(lab.masterPorts().size(), 3u);
    EXPECT_EQ(lab.masterPort(), lab.masterPorts()[0]);
    // The three masters must sit on three distinct ports.
    EXPECT_EQ(std::set<std::uint16_t>(lab.masterPorts().begin(), lab.masterPorts().end()).size(),
              3u);
    const auto entry = [&](std::size_t server) {
        return "\\ip\\127.0.0.1:" + std::to_string(lab.endpoints()[server].queryPort);
    };
    const auto list = [&](std::uint16_t port) {
        TcpClient client;
        EXPECT_EQ(client.connect(port), 0);
        client.send(kOldRequest);
        return joined(client.readToEnd(kDeadline));
    };
    EXPECT_EQ(list(lab.masterPorts()[0]), entry(0) + entry(1) + entry(2) + "\\final\\");
    EXPECT_EQ(list(lab.masterPorts()[1]), entry(2) + entry(3) + entry(0) + "\\final\\");
    TcpClient refused;
    // connect() returns the errno value, and the refusing master yields ECONNREFUSED.
    EXPECT_EQ(refused.connect(lab.masterPorts()[2]), ECONNREFUSED);
}

TEST(MasterServer, RefusingMasterRefusesConnections) {
    MasterLab lab("behaviour=refuse");
    TcpClient client;
    // ECONNREFUSED shows that nothing is listening on the master port.
    EXPECT_EQ(client.connect(lab.port()), ECONNREFUSED);
}

TEST(MasterServer, SilentMasterAcceptsAndSaysNothing) {
    MasterLab lab("behaviour=silent");
    TcpClient client;
    ASSERT_EQ(client.connect(lab.port()), 0);
    // A silent master sends no greeting, sends no reply to a request, and leaves the connection
    // open.
    EXPECT_EQ(client.read(300ms), std::nullopt);
    client.send(kListRequest);
    EXPECT_EQ(client.read(300ms), std::nullopt);
    EXPECT_FALSE(client.closed());
}

TEST(MasterServer, SlowMasterSpreadsTheList) {
    MasterLab lab("greeting=none,behaviour=slow,gap=150");
    TcpClient client;
    ASSERT_EQ(client.connect(lab.port()), 0);
    const auto sent = std::chrono::steady_clock::now();
    client.send(kOldRequest);
    const std::vector<std::string> pieces = client.readToEnd(kDeadline);
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(joined(pieces), lab.expectedList());
    EXPECT_GE(pieces.size(), 3u);
    // Six pieces, the first one gap after the request: at least 6 x 150 ms.
    EXPECT_GE(took, 900ms);
}

} // namespace
} // namespace utlab
