// A user who keeps asking: the desktop's bot on a real ngircd reports a lab
// war every 20 s while one user sends "!uplayer" twenty times. Every timed
// report reaches the channel whole and on time; the user gets the player
// details once in the minute, and the rest is ignored.

#include "IrcTestSupport.h"
#include "LabWarRig.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using irctest::Ngircd;
using irctest::Watcher;

TEST(IrcFlood, TwentyPlayerRequestsNeitherDelayNorCutAReport) {
    Ngircd server;
    const quint16 ircPort = irctest::freePort();
    ASSERT_TRUE(server.start(ircPort, 30));
    Watcher watcher("Watcher");
    ASSERT_TRUE(watcher.connectTo(ircPort, "#clan"));
    Watcher flooder("Flooder");
    ASSERT_TRUE(flooder.connectTo(ircPort, "#clan"));

    irctest::LabWar war;
    ASSERT_TRUE(war.start(ircPort));
    irc::Tircform& window = war.main->ircform;
    irc::Bot& bot = window.bot;
    war.main->actIRC.execute();
    window.cmdConnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot.connection.registered(); }, 15000))
        << window.statusbar.panel(3).text;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "#clan").size() >= 2; }, 15000));
    window.timeselect.setPosition(20);

    // Twenty requests, one every 2 s, in the channel and in private.
    int sent = 0;
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, &ask, [&] {
        flooder.say(sent % 2 == 0 ? "#clan" : "SkarBot", "!uplayer");
        if (++sent == 20) {
            ask.stop();
        }
    });
    ask.start(2000);
    const std::size_t before = watcher.peer().lines().size();
    // What the bot said in the channel from the first request on, and when
    // it arrived.
    struct Said {
        std::string text;
        qint64 at;
    };
    auto botSaid = [&] {
        std::vector<Said> out;
        const auto& lines = watcher.peer().lines();
        const std::string head = " PRIVMSG #clan :";
        for (std::size_t i = before; i < lines.size(); ++i) {
            const std::size_t at = lines[i].find(head);
            if (lines[i].rfind(":SkarBot!", 0) == 0 && at != std::string::npos) {
                out.push_back({lines[i].substr(at + head.size()), watcher.peer().times()[i]});
            }
        }
        return out;
    };
    auto reportStarts = [&] {
        std::vector<std::size_t> starts;
        const std::vector<Said> said = botSaid();
        for (std::size_t i = 0; i < said.size(); ++i) {
            if (said[i].text.rfind(" \x03"
                                   "04Alpha (",
                                   0) == 0) {
                starts.push_back(i);
            }
        }
        return starts;
    };
    // Four whole reports from the first request on (a fifth has begun).
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent == 20 && reportStarts().size() >= 5; }, 170000))
        << sent << " requests, " << reportStarts().size() << " reports";

    // Whole: the four lines together; on time: one every 20 s, each within
    // a few seconds.
    const std::vector<std::size_t> starts = reportStarts();
    const std::vector<Said> said = botSaid();
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const std::size_t at = starts[k];
        ASSERT_EQ(starts[k + 1] - at, 4U) << "report " << k << " not four lines together";
        EXPECT_EQ(said[at + 1].text.rfind(" Current map is '", 0), 0U) << said[at + 1].text;
        EXPECT_EQ(said[at + 2].text.rfind(" \x03"
                                          "04Alpha players are",
                                          0),
                  0U)
            << said[at + 2].text;
        EXPECT_EQ(said[at + 3].text.rfind(" \x03"
                                          "02Beta players are",
                                          0),
                  0U)
            << said[at + 3].text;
        EXPECT_LT(said[at + 3].at - said[at].at, 15000) << "report " << k;
        if (k > 0) {
            const qint64 gap = said[at].at - said[starts[k - 1]].at;
            EXPECT_GE(gap, 17000) << "report " << k;
            EXPECT_LE(gap, 23000) << "report " << k << " late";
        }
    }
    // Forty seconds of requests: the player details once, by NOTICE.
    const std::vector<std::string> answers = flooder.notices("SkarBot", "Flooder");
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.front(), " Detailed Player Information:");
    EXPECT_EQ(std::count(answers.begin(), answers.end(), " Detailed Player Information:"), 1);
    EXPECT_TRUE(flooder.messages("SkarBot", "Flooder").empty());
    EXPECT_EQ(bot.queriesCount, 1);
    bool told = false;
    for (const std::string& line : window.IRCHistory.lines()) {
        told = told || line.find("Ignored !uplayer from Flooder") != std::string::npos;
    }
    EXPECT_TRUE(told);
    EXPECT_TRUE(bot.connection.registered());
    window.FormCloseQuery();
}

} // namespace
