// A war stopped from IRC stays stopped: the main window on the Qt backend
// records a war on a live match of the lab, its IRC window on a real ngircd
// reports it every 10 s; an operator's "!ustop" ends it, after which another
// client's "!uwar" gets the sorry text and no timed report follows for two
// intervals. "!ustart" brings the reports back.

#include "IrcTestSupport.h"
#include "LabWarRig.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using irctest::Ngircd;
using irctest::Watcher;
using Lines = std::vector<std::string>;

constexpr int kReportSeconds = 10;

// The texts `from` sent to `target`, as a message or a notice, without the
// blank the bot puts before each.
Lines textsTo(Watcher& client, const std::string& from, const std::string& target) {
    Lines out;
    const std::string head = ":" + from + "!";
    for (const std::string& line : client.peer().lines()) {
        if (line.rfind(head, 0) != 0) {
            continue;
        }
        for (const std::string command : {" PRIVMSG ", " NOTICE "}) {
            const std::string middle = command + target + " :";
            const std::size_t at = line.find(middle);
            if (at != std::string::npos) {
                std::string text = line.substr(at + middle.size());
                out.push_back(text.starts_with(' ') ? text.substr(1) : text);
            }
        }
    }
    return out;
}

// Timed reports among the channel's lines from index `from` on: the first
// line of each names the frags of both teams.
int reportsFrom(const Lines& lines, std::size_t from) {
    int reports = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        reports += lines[i].find(" Frags [") != std::string::npos ? 1 : 0;
    }
    return reports;
}

std::size_t indexOf(const Lines& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == text) {
            return i;
        }
    }
    return lines.size();
}

TEST(StoppedWarIrc, AfterUstopNoReportFollowsAndUwarSaysThereIsNoWar) {
    Ngircd server;
    const quint16 ircPort = irctest::freePort();
    ASSERT_TRUE(server.start(ircPort, 60));
    Watcher watcher("Watcher");
    ASSERT_TRUE(watcher.connectTo(ircPort, "#clan"));
    Watcher boss("Boss"); // the operator
    ASSERT_TRUE(boss.connectTo(ircPort, "#clan"));
    Watcher asker("Asker");
    ASSERT_TRUE(asker.connectTo(ircPort, "#lobby"));

    irctest::LabWar war;
    ASSERT_TRUE(war.start(ircPort));
    app::TQueryMain* main = war.main.get();
    main->settings.Operators = "Boss!*@*";
    irc::Tircform& window = main->ircform;
    irc::Bot& bot = window.bot;
    main->actIRC.execute();
    window.cmdConnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bot.connection.registered(); }, 15000))
        << window.statusbar.panel(3).text;
    window.timeselect.setPosition(kReportSeconds);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reportsFrom(textsTo(watcher, "SkarBot", "#clan"), 0) >= 1; }, 60000))
        << "the running war is reported";

    boss.say("#clan", "!ustop");
    const std::string stopped = "War stopped by Boss.";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Lines clan = textsTo(watcher, "SkarBot", "#clan");
            return indexOf(clan, stopped) < clan.size();
        },
        30000));
    EXPECT_FALSE(main->records.warRecording);

    asker.say("SkarBot", "!uwar");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !textsTo(asker, "SkarBot", "Asker").empty(); }, 30000));
    EXPECT_EQ(textsTo(asker, "SkarBot", "Asker"),
              Lines{"Sorry, but there is no war going on at the moment!"});

    // Two report intervals and some: not one report after the stop. Lines
    // leave in order, so anything built before the stop came before its
    // message.
    const int ticks = bot.reportsCount;
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            const Lines clan = textsTo(watcher, "SkarBot", "#clan");
            return reportsFrom(clan, indexOf(clan, stopped)) > 0;
        },
        (2 * kReportSeconds + 5) * 1000))
        << "a timed report of the stopped war";
    EXPECT_EQ(bot.reportsCount, ticks);

    // A new war is reported again.
    boss.say("#clan", "!ustart Alpha Beta");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Lines clan = textsTo(watcher, "SkarBot", "#clan");
            return reportsFrom(clan, indexOf(clan, stopped)) >= 1;
        },
        (3 * kReportSeconds + 15) * 1000))
        << "the new war is not reported";
    EXPECT_TRUE(main->records.warRecording);
    window.FormCloseQuery();
}

} // namespace
