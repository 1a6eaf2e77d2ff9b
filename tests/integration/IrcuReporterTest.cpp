// The war reporter on a real ircd-ircu (Debian's package, made ready by
// scripts/prepare-ircu.sh), the server family of the networks where clans
// have their channels: it registers through the cookie PING, joins, answers
// another client, reports a live lab war every 10 s for over a minute
// without being dropped for flood, and comes back after a server restart.

#include "IrcTestSupport.h"
#include "LabWarRig.h"

#include "irc/HomePage.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using irctest::Watcher;
using Lines = std::vector<std::string>;

bool startsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

// Lines that begin a war report ("Alpha (…) Frags [...] vs. Beta (…)").
std::size_t reportsIn(const Lines& lines) {
    std::size_t count = 0;
    for (const std::string& line : lines) {
        if (startsWith(line, " \x03"
                             "04Alpha (")) {
            ++count;
        }
    }
    return count;
}

bool historyHas(const irc::Tircform& window, const std::string& text) {
    for (const std::string& line : window.IRCHistory.lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(IrcuReporter, OnARealIrcuItRegistersReportsForAMinuteAndComesBackAfterARestart) {
    irctest::Ircu server;
    const quint16 ircPort = irctest::freePort();
    ASSERT_TRUE(server.start(ircPort, 30));
    auto watcher = std::make_unique<Watcher>("Watcher"); // in the main channel
    ASSERT_TRUE(watcher->connectTo(ircPort, "#clan"));
    Watcher asker("Asker");
    ASSERT_TRUE(asker.connectTo(ircPort, "#other"));
    Watcher warAsker("Warrior"); // one answer per 10 s to each user
    ASSERT_TRUE(warAsker.connectTo(ircPort, "#other"));

    irctest::LabWar war;
    ASSERT_TRUE(war.start(ircPort));
    irc::Tircform& window = war.main->ircform;
    irc::Bot& bot = window.bot;
    war.main->actIRC.execute();
    window.cmdConnectClick();
    // ircu welcomes only after the PONG to its cookie.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot.connection.registered(); }, 20000))
        << window.statusbar.panel(3).text << "\n"
        << server.output().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher->messages("SkarBot", "#clan").size() >= 2; }, 20000));
    EXPECT_EQ(watcher->messages("SkarBot", "#clan"),
              (Lines{" Hi! I'm reporting a war to this channel.",
                     " Type '!UHelp' to get a list of available commands."}));

    // Two other clients ask for the help and the war; the answers are
    // NOTICEs.
    asker.say("SkarBot", "!uhelp");
    warAsker.say("SkarBot", "!uwar");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return asker.notices("SkarBot", "Asker").size() >= 9 &&
                   warAsker.notices("SkarBot", "Warrior").size() >= 4;
        },
        60000))
        << asker.notices("SkarBot", "Asker").size();
    Lines answers = asker.notices("SkarBot", "Asker");
    for (const std::string& line : warAsker.notices("SkarBot", "Warrior")) {
        answers.push_back(line);
    }
    ASSERT_EQ(answers.size(), 13U);
    EXPECT_EQ(answers[0], " Here is a list of all commands I understand:");
    EXPECT_EQ(answers[3], " !uwar  : Shows all information about the current war.");
    EXPECT_EQ(answers[4], " !useason [clan] : Shows the clan's record of the season.");
    EXPECT_EQ(answers[8], " You want me? Get me @ " + irc::homePageText() + "!");
    EXPECT_TRUE(startsWith(answers[9], " \x03"
                                       "04Alpha ("))
        << answers[9];
    EXPECT_NE(answers[9].find("\x03 vs. \x03"
                              "02Beta ("),
              std::string::npos)
        << answers[9];
    EXPECT_TRUE(startsWith(answers[10], " Current map is '")) << answers[10];

    // A report every 10 s for 75 s. The bot stays registered throughout: no
    // "Excess Flood", no ping timeout.
    window.timeselect.setPosition(10);
    bool droppedOnce = false;
    for (int second = 0; second < 75; ++second) {
        QTest::qWait(1000);
        droppedOnce = droppedOnce || !bot.connection.registered();
    }
    EXPECT_FALSE(droppedOnce) << window.statusbar.panel(3).text;
    EXPECT_FALSE(historyHas(window, "Excess Flood"));
    const Lines clan = watcher->messages("SkarBot", "#clan");
    EXPECT_GE(reportsIn(clan), 4U) << clan.size() << " lines in #clan";
    EXPECT_GE(bot.reportsCount, 6);

    // The server restarts: the bot comes back, registers through a new
    // cookie and joins again.
    window.timeselect.setPosition(500);
    server.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bot.connection.connected(); }, 10000));
    EXPECT_EQ(window.statusbar.panel(3).text.rfind("offline: ", 0), 0U)
        << window.statusbar.panel(3).text;
    ASSERT_TRUE(server.start(ircPort, 30));
    watcher = std::make_unique<Watcher>("Watcher");
    ASSERT_TRUE(watcher->connectTo(ircPort, "#clan"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher->messages("SkarBot", "#clan").size() >= 2; }, 60000))
        << window.statusbar.panel(3).text;
    EXPECT_EQ(watcher->messages("SkarBot", "#clan")[0],
              " Hi! I'm reporting a war to this channel.");
    EXPECT_TRUE(bot.connection.registered());
    window.FormCloseQuery();
}

} // namespace
