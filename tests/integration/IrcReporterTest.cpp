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
    // One answer per 10 s to each user: every command from a user of its own.
    Watcher helpAsker("Helper");
    ASSERT_TRUE(helpAsker.connectTo(ircPort, "#other"));
    Watcher warAsker("Warrior");
    ASSERT_TRUE(warAsker.connectTo(ircPort, "#other"));
    Watcher playerAsker("Player");
    ASSERT_TRUE(playerAsker.connectTo(ircPort, "#other"));
    Watcher seasonAsker("Seasoner");
    ASSERT_TRUE(seasonAsker.connectTo(ircPort, "#other"));

    irctest::LabWar war;
    ASSERT_TRUE(war.start(ircPort));
    app::TQueryMain* main = war.main.get();

    // IRC Reporting: connect, then report every 10 s.
    irc::Tircform& window = main->ircform;
    irc::Bot& bot = window.bot;
    main->actIRC.execute();
    window.cmdConnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot.connection.registered(); }, 15000))
        << window.statusbar.panel(3).text;
    window.timeselect.setPosition(10);
    EXPECT_EQ(window.statusbar.panel(1).text, "10 sec");

    // Greetings (2), then a report of four lines.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "#clan").size() >= 6; }, 60000));
    Lines report = watcher.messages("SkarBot", "#clan");
    EXPECT_TRUE(startsWith(report[2], " \x03"
                                      "04Alpha ("))
        << report[2];
    EXPECT_NE(report[2].find(" Frags ["), std::string::npos);
    EXPECT_NE(report[2].find("\x03 vs. \x03"
                             "02Beta ("),
              std::string::npos)
        << report[2];
    EXPECT_TRUE(startsWith(report[3], " Current map is '" + main->warRecorder.warRecord.map.str() +
                                          "'; about "))
        << report[3];
    EXPECT_TRUE(startsWith(report[4], " \x03"
                                      "04Alpha players are "))
        << report[4];
    EXPECT_TRUE(startsWith(report[5], " \x03"
                                      "02Beta players are "))
        << report[5];
    EXPECT_GE(bot.reportsCount, 1);
    // Slower from now on, so the answers below are not held up behind reports.
    window.timeselect.setPosition(500);

    // The commands, from clients in other channels and from the channel. The
    // answers to one user are NOTICEs; the name query asked in a channel is
    // answered there.
    helpAsker.say("SkarBot", "!uhelp");
    warAsker.say("SkarBot", "!uwar");
    playerAsker.say("SkarBot", "!uplayer");
    seasonAsker.say("SkarBot", "!useason");
    asker.say("SkarBot", "!unap #extra");
    watcher.say("#clan", "Skarvell?");
    const std::string home = irc::homePageText();
    // The bot sends the blank lines as "NOTICE Helper :  "; ngircd strips
    // the blanks at the end of a line it passes on.
    const Lines help = {" Here is a list of all commands I understand:",
                        "",
                        " !uhelp : Shows the list you are currently reading",
                        " !uwar  : Shows all information about the current war.",
                        " !useason [clan] : Shows the clan's record of the season.",
                        " !unap #channel : Get a clone of me into the channel #channel.",
                        " More commands will follow soon.",
                        "",
                        " You want me? Get me @ " + home + "!"};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return helpAsker.notices("SkarBot", "Helper").size() >= 9 &&
                   !seasonAsker.notices("SkarBot", "Seasoner").empty() &&
                   warAsker.notices("SkarBot", "Warrior").size() >= 4 &&
                   playerAsker.notices("SkarBot", "Player").size() >= 2 &&
                   asker.notices("SkarBot", "Asker").size() >= 2 &&
                   asker.messages("SkarBot", "#extra").size() >= 3;
        },
        150000));
    EXPECT_EQ(helpAsker.notices("SkarBot", "Helper"), help);
    const Lines war4 = warAsker.notices("SkarBot", "Warrior");
    ASSERT_EQ(war4.size(), 4U);
    EXPECT_TRUE(startsWith(war4[0], " \x03"
                                    "04Alpha ("))
        << war4[0];
    EXPECT_TRUE(startsWith(war4[1], " Current map is '")) << war4[1];
    const Lines details = playerAsker.notices("SkarBot", "Player");
    EXPECT_EQ(details[0], " Detailed Player Information:");
    for (std::size_t at = 1; at < details.size(); ++at) {
        EXPECT_NE(details[at].find(" : "), std::string::npos) << details[at];
        EXPECT_TRUE(details[at].ends_with(" frags")) << details[at];
    }
    // The season of the desktop's night: empty, or the war's maps that
    // ended by now.
    const Lines season = seasonAsker.notices("SkarBot", "Seasoner");
    EXPECT_TRUE(season[0] == " No war is kept in the season yet." ||
                season[0].find(" this season: wars ") != std::string::npos)
        << season[0];
    EXPECT_EQ(asker.notices("SkarBot", "Asker"), (Lines{" You kidnapped me to:", " #extra"}));
    EXPECT_EQ(
        asker.messages("SkarBot", "#extra"),
        (Lines{" Hi! I'm reporting a war to this channel.", " Asker kidnapped me to this channel.",
               " Type '!UHelp' to get a list of available commands."}));
    EXPECT_EQ(window.nappings.items(), Lines{"#extra"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Lines in = watcher.messages("SkarBot", "#clan");
            return !in.empty() && startsWith(in.back(), " I'm reporting a war");
        },
        30000));
    const Lines clan = watcher.messages("SkarBot", "#clan");
    EXPECT_EQ(clan[clan.size() - 2], " Watcher, me is Skarvell - " + home);
    // Nothing reached anybody by PRIVMSG in private.
    for (Watcher* client : {&helpAsker, &warAsker, &playerAsker, &seasonAsker}) {
        for (const std::string& line : client->peer().lines()) {
            EXPECT_EQ(line.find(" PRIVMSG Helper "), std::string::npos) << line;
            EXPECT_EQ(line.find(" PRIVMSG Warrior "), std::string::npos) << line;
            EXPECT_EQ(line.find(" PRIVMSG Player "), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(bot.connection.registered());
    EXPECT_EQ(bot.queriesCount, 5);
    window.FormCloseQuery();
}

} // namespace
