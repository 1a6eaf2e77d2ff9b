#include "query/PlayerSurvey.h"

#include "support/FakePlatform.h"
#include "toolkit/UdpSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using query::ListedPlayer;
using query::SurveyTarget;

constexpr std::uint16_t kLocalPort = 9876;

SurveyTarget target(const std::string& host, std::uint16_t port, int slot) {
    return {host, port, query::WatchSource::ServerList, slot, "Server " + std::to_string(slot),
            "Map"};
}

// A survey on the fake backend's socket, recording what it reports.
struct SurveyRig {
    fake::FakePlatform platform;
    tk::UdpSocket socket{platform};
    query::PlayerSurvey survey{platform, socket};
    std::vector<std::pair<int, std::vector<ListedPlayer>>> answers; // slot, players
    std::vector<int> silent;
    std::vector<std::string> passedOn; // datagrams the survey left to the socket's owner

    SurveyRig() {
        (void)socket.setLocalPort(kLocalPort);
        survey.setPace(20);
        survey.onPlayers = [this](const SurveyTarget& t, const std::vector<ListedPlayer>& p) {
            answers.emplace_back(t.slot, p);
        };
        survey.onSilent = [this](const SurveyTarget& t) { silent.push_back(t.slot); };
        socket.onDataReceived = [this](std::string_view bytes, const std::string& host,
                                       std::uint16_t port) {
            if (!survey.takeDatagram(bytes, host, port)) {
                passedOn.emplace_back(bytes);
            }
        };
    }
    [[nodiscard]] std::vector<fake::SentDatagram> sent() const {
        return platform.sentFrom(kLocalPort);
    }
};

TEST(PlayerSurvey, AsksOneServerPerTickAtThePaceAndNeverTwiceAtOnce) {
    SurveyRig rig;
    rig.survey.ask(target("192.0.2.1", 7778, 1));
    rig.survey.ask(target("192.0.2.2", 7778, 2));
    rig.survey.ask(target("192.0.2.1", 7778, 1)); // queued already
    rig.platform.clock.advance(19);
    EXPECT_TRUE(rig.sent().empty());
    rig.platform.clock.advance(1);
    ASSERT_EQ(rig.sent().size(), 1u);
    EXPECT_EQ(rig.sent()[0].host, "192.0.2.1");
    EXPECT_EQ(rig.sent()[0].port, 7778);
    EXPECT_EQ(rig.sent()[0].bytes, "\\players\\");
    rig.survey.ask(target("192.0.2.1", 7778, 1)); // waiting for its answer
    rig.platform.clock.advance(100);
    ASSERT_EQ(rig.sent().size(), 2u);
    EXPECT_EQ(rig.sent()[1].host, "192.0.2.2");
    EXPECT_EQ(rig.survey.waiting(), 2u);
}

TEST(PlayerSurvey, GathersAReplyFromItsServerInAnyOrder) {
    SurveyRig rig;
    rig.survey.ask(target("192.0.2.1", 7778, 4));
    rig.platform.clock.advance(20);
    const std::string second = "\\player_1\\Vex\\frags_1\\3\\team_1\\0\\queryid\\7.2\\final\\";
    const std::string first = "\\player_0\\Ragnar\\frags_0\\9\\team_0\\1\\queryid\\7.1";
    // Another server's datagram and the server's own from another port are
    // not the survey's.
    rig.socket.deliver(first, "192.0.2.9", 7778);
    rig.socket.deliver(first, "192.0.2.1", 7777);
    // Nor is the server's "info" answer, which its other conversation awaits.
    rig.socket.deliver("\\hostname\\Lab\\numplayers\\2\\queryid\\8.1\\final\\", "192.0.2.1", 7778);
    EXPECT_EQ(rig.passedOn.size(), 3u);

    rig.socket.deliver(second, "192.0.2.1", 7778);
    EXPECT_TRUE(rig.answers.empty());
    rig.socket.deliver(first, "192.0.2.1", 7778);
    ASSERT_EQ(rig.answers.size(), 1u);
    EXPECT_EQ(rig.answers[0].first, 4);
    const std::vector<ListedPlayer> expected = {{"Ragnar", 1, 9}, {"Vex", 0, 3}};
    EXPECT_EQ(rig.answers[0].second, expected);
    EXPECT_EQ(rig.passedOn.size(), 3u);
    EXPECT_FALSE(rig.survey.busy());
    // A repeat of the reply is no longer awaited.
    rig.socket.deliver(second, "192.0.2.1", 7778);
    EXPECT_EQ(rig.passedOn.size(), 4u);
}

TEST(PlayerSurvey, SilentAndUnreachableServersAreSkippedNotWaitedFor) {
    SurveyRig rig;
    rig.platform.unreachableHosts.insert("nowhere.example");
    rig.survey.ask(target("192.0.2.1", 7778, 1));
    rig.survey.ask(target("nowhere.example", 7778, 2));
    rig.survey.ask(target("192.0.2.3", 7778, 3));
    rig.platform.clock.advance(40);
    // The unreachable one is given up at once, and the next goes out on time.
    EXPECT_EQ(rig.silent, std::vector<int>{2});
    rig.platform.clock.advance(20);
    EXPECT_EQ(rig.sent().size(), 2u);
    rig.socket.deliver("\\player_0\\Nova\\queryid\\1.1\\final\\", "192.0.2.3", 7778);
    ASSERT_EQ(rig.answers.size(), 1u);

    // Slot 1 stays silent: given up once its time is over, with no tick of
    // its own to wait for.
    rig.platform.clock.advance(query::PlayerSurvey::kAnswerTimeoutMs - 20);
    EXPECT_EQ(rig.silent, std::vector<int>{2});
    rig.platform.clock.advance(query::PlayerSurvey::kExpiryCheckMs + 20);
    EXPECT_EQ(rig.silent, (std::vector<int>{2, 1}));
    EXPECT_FALSE(rig.survey.busy());
    EXPECT_FALSE(rig.survey.timer.enabled());
    // Its late reply is passed on, not taken.
    rig.socket.deliver("\\player_0\\Late\\queryid\\1.1\\final\\", "192.0.2.1", 7778);
    EXPECT_EQ(rig.answers.size(), 1u);
    EXPECT_EQ(rig.passedOn.size(), 1u);
}

TEST(PlayerSurvey, ClearForgetsQueuedAndWaitingServers) {
    SurveyRig rig;
    rig.survey.ask(target("192.0.2.1", 7778, 1));
    rig.survey.ask(target("192.0.2.2", 7778, 2));
    rig.platform.clock.advance(20);
    rig.survey.clear();
    rig.platform.clock.advance(10000);
    EXPECT_EQ(rig.sent().size(), 1u);
    EXPECT_TRUE(rig.silent.empty());
    rig.socket.deliver("\\player_0\\X\\queryid\\1.1\\final\\", "192.0.2.1", 7778);
    EXPECT_TRUE(rig.answers.empty());
}

} // namespace
