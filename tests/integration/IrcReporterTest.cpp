// The war reporter end to end: the main window on the Qt backend records a
// war on a live match of the lab and its IRC window, on a real ngircd,
// posts the timed reports and answers the commands of other clients.

#include "IrcTestSupport.h"
#include "LabWarRig.h"

#include "irc/HomePage.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using irctest::Ngircd;
using irctest::Watcher;
using Lines = std::vector<std::string>;

bool startsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

TEST(IrcReporter, ReportsALiveLabWarAndAnswersEveryCommand) {
    Ngircd server;
    const quint16 ircPort = irctest::freePort();
    ASSERT_TRUE(server.start(ircPort, 30));
    Watcher watcher("Watcher"); // in the main channel
    ASSERT_TRUE(watcher.connectTo(ircPort, "#clan"));
    Watcher asker("Asker"); // waits in the channel the bot is kidnapped to
    ASSERT_TRUE(asker.connectTo(ircPort, "#extra"));

    irctest::LabWar war;
    ASSERT_TRUE(war.start(ircPort));
    app::TQueryMain* main = war.main.get();

    // IRC Reporting: connect, then report every 10 s.
    irc::Tircform& bot = main->ircform;
    main->actIRC.execute();
    bot.cmdConnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot.connection.registered(); }, 15000))
        << bot.statusbar.panel(3).text;
    bot.timeselect.setPosition(10);
    EXPECT_EQ(bot.statusbar.panel(1).text, "10 sec");

    // Greetings (2), then a report of four lines.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "#clan").size() >= 6; }, 60000));
    Lines report = watcher.messages("SkarBot", "#clan");
    EXPECT_TRUE(startsWith(report[2], " \x03"
                                      "4Alpha ("))
        << report[2];
    EXPECT_NE(report[2].find(" Frags ["), std::string::npos);
    EXPECT_NE(report[2].find("\x03 vs. \x03"
                             "2Beta ("),
              std::string::npos)
        << report[2];
    EXPECT_TRUE(startsWith(report[3], " Current map is '" + main->warRecorder.warRecord.map.str() +
                                          "'; about "))
        << report[3];
    EXPECT_TRUE(startsWith(report[4], " \x03"
                                      "4Alpha players are "))
        << report[4];
    EXPECT_TRUE(startsWith(report[5], " \x03"
                                      "2Beta players are "))
        << report[5];
    EXPECT_GE(bot.reportsCount, 1);
    // Slower from now on, so the answers below are not held up behind reports.
    bot.timeselect.setPosition(500);

    // The commands, from a client in another channel and from the channel.
    for (const char* command : {"!uhelp", "!uwar", "!uplayer", "!unap #extra", "skarvell?"}) {
        asker.say("SkarBot", command);
    }
    watcher.say("#clan", "Skarvell?");
    const std::string home = irc::homePageText();
    // The bot sends the blank lines as "PRIVMSG Asker :  "; ngircd strips
    // the blanks at the end of a line it passes on.
    const Lines help = {" Here is a list of all commands I understand:",
                        "",
                        " !uhelp : Shows the list you are currently reading",
                        " !uwar  : Shows all information about the current war.",
                        " !unap #channel : Get a clone of me into the channel #channel.",
                        " More commands will follow soon.",
                        "",
                        " You want me? Get me @ " + home + "!"};
    // Help 8, war 4, details 1 + players, kidnap 2, name query 2.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Lines got = asker.messages("SkarBot", "Asker");
            return got.size() >= 17 && startsWith(got.back(), " I'm reporting a war");
        },
        150000))
        << asker.messages("SkarBot", "Asker").size();
    const Lines got = asker.messages("SkarBot", "Asker");
    EXPECT_EQ(Lines(got.begin(), got.begin() + 8), help);
    EXPECT_TRUE(startsWith(got[8], " \x03"
                                   "4Alpha ("))
        << got[8];
    EXPECT_TRUE(startsWith(got[9], " Current map is '")) << got[9];
    EXPECT_EQ(got[12], " Detailed Player Information:");
    std::size_t at = 13;
    while (at < got.size() && got[at] != " You kidnapped me to:") {
        EXPECT_NE(got[at].find(" : "), std::string::npos) << got[at];
        EXPECT_TRUE(got[at].ends_with(" frags")) << got[at];
        ++at;
    }
    EXPECT_GT(at, 13U) << "no player in the details";
    ASSERT_EQ(got.size(), at + 4);
    EXPECT_EQ(got[at + 1], " #extra");
    EXPECT_EQ(got[at + 2], " Asker, me is Skarvell - " + home);
    EXPECT_EQ(got[at + 3], " I'm reporting a war to this channel. For getting a list of "
                           "available commands just type \"!Uhelp\".");
    EXPECT_EQ(
        asker.messages("SkarBot", "#extra"),
        (Lines{" Hi! I'm reporting a war to this channel.", " Asker kidnapped me to this channel.",
               " Type '!UHelp' to get a list of available commands."}));
    EXPECT_EQ(bot.nappings.items(), Lines{"#extra"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Lines in = watcher.messages("SkarBot", "#clan");
            return !in.empty() && startsWith(in.back(), " I'm reporting a war");
        },
        30000));
    const Lines clan = watcher.messages("SkarBot", "#clan");
    EXPECT_EQ(clan[clan.size() - 2], " Watcher, me is Skarvell - " + home);
    EXPECT_TRUE(bot.connection.registered());
    EXPECT_EQ(bot.queriesCount, 4);
    bot.FormCloseQuery();
}

} // namespace
