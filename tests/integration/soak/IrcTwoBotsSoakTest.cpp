// Two Skarvells in one channel for ten minutes, as a clan has them: the
// service (the skarvell-reporter program) and a member's desktop (the main
// window on the Qt backend, in this process), on a real ngircd, during a
// lab war. A plain client in the channel keeps every line each bot says
// there; a proxy between each bot and the server keeps every line each bot
// sends, private ones included. Neither may answer the other: each says its
// greetings and its reports (and the service the war's start), nothing else.
//
// Ten minutes of wall time, nearly all of it waiting: registered with a
// timeout of its own.

#include "IrcTestSupport.h"
#include "LabWarRig.h"

#include "irc/IrcMessage.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#ifdef SKARVELL_REPORTER_BINARY

namespace {

using Lines = std::vector<std::string>;

constexpr int kReports = 10; // one a minute

bool startsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

// The reports of one bot in the channel: the first line of each.
Lines firstLines(const Lines& messages) {
    Lines out;
    for (const std::string& text : messages) {
        if (startsWith(text, " \x03"
                             "04Alpha (")) {
            out.push_back(text);
        }
    }
    return out;
}

// The total and gain of the first team in line 1 ("(8 Frags [+5])").
std::pair<long, long> redFigures(const std::string& line) {
    const std::size_t open = line.find(" (");
    const std::size_t bracket = line.find(" Frags [");
    std::string gain = line.substr(bracket + 8, line.find(']', bracket) - bracket - 8);
    if (!gain.empty() && (gain.front() == '+' || gain.front() == ' ')) {
        gain.erase(0, 1);
    }
    return {std::stol(line.substr(open + 2, bracket - open - 2)), std::stol(gain)};
}

TEST(IrcTwoBots, TheServiceAndADesktopInOneChannelForTenMinutesStayQuiet) {
    irctest::Ngircd server;
    const quint16 ircPort = irctest::freePort();
    ASSERT_TRUE(server.start(ircPort, 60));
    irctest::RecordingProxy proxy(ircPort);
    irctest::Watcher watcher("Watcher");
    ASSERT_TRUE(watcher.connectTo(ircPort, "#clan"));

    // The desktop: its war between Alpha and Beta, its bot through the proxy.
    irctest::LabWar war;
    ASSERT_TRUE(war.start(proxy.port()));
    irc::Tircform& desktop = war.main->ircform;
    war.main->actIRC.execute();
    desktop.cmdConnectClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.bot.connection.registered(); }, 15000));

    // The service watches the same lab server; the watcher is its operator.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("skarvell.ini"));
    std::ofstream(path.toStdString(), std::ios::binary)
        << "[Settings]\r\nFirstRun=0\r\nQueryInterval=1\r\nQueryTimeout=500\r\nMaxTimeout=5\r\n"
           "[IRC]\r\nserver=127.0.0.1\r\nport="
        << proxy.port() << "\r\nchannel=#clan\r\nnickname=SkarSvc\r\n[Reporter]\r\nWatch=127.0.0.1:"
        << war.gamePort() << "\r\nReportInterval=60\r\nOperators=Watcher!*@*\r\n";
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    service.setProcessEnvironment(env);
    std::string log;
    auto readLog = [&] {
        log += service.readAllStandardError().toStdString();
        return log;
    };
    service.start(QStringLiteral(SKARVELL_REPORTER_BINARY), {QStringLiteral("--config"), path});
    ASSERT_TRUE(service.waitForStarted(10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarSvc", "#clan").size() >= 2; }, 30000))
        << readLog();
    // Started by its operator, addressed to the service alone: the desktop
    // takes a line that starts with another nick for no command.
    watcher.say("#clan", "SkarSvc: !ustart Alpha Beta");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return readLog().find("War started by") != log.npos; }, 20000))
        << log;

    // Ten reports from each, a minute apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return firstLines(watcher.messages("SkarBot", "#clan")).size() >= kReports &&
                   firstLines(watcher.messages("SkarSvc", "#clan")).size() >= kReports;
        },
        (kReports + 2) * 60000))
        << firstLines(watcher.messages("SkarBot", "#clan")).size() << " and "
        << firstLines(watcher.messages("SkarSvc", "#clan")).size() << " reports";
    // The last report of each may still be on its way: let it arrive.
    auto lastReportWhole = [&](const std::string& nick) {
        const Lines said = watcher.messages(nick, "#clan");
        for (std::size_t i = said.size(); i > 0; --i) {
            if (startsWith(said[i - 1], " \x03"
                                        "02Beta players are")) {
                return true;
            }
            if (startsWith(said[i - 1], " \x03"
                                        "04Alpha (")) {
                return false;
            }
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lastReportWhole("SkarBot") && lastReportWhole("SkarSvc"); }, 60000));

    for (const std::string nick : {"SkarBot", "SkarSvc"}) {
        SCOPED_TRACE(nick);
        // Everything it sent: messages only to the channel, never a NOTICE.
        for (const std::string& line : proxy.sentBy(nick)) {
            const irc::IrcMessage m = irc::parseMessage(line);
            if (m.is("PRIVMSG") || m.is("NOTICE")) {
                EXPECT_TRUE(startsWith(line, "PRIVMSG #clan : ")) << line;
            }
        }
        // What the channel saw: the greetings, then reports of four lines
        // (and from the service the war's start). A team's player list may
        // come in pieces, each after the first again in the team's colour.
        const Lines said = watcher.messages(nick, "#clan");
        ASSERT_GE(said.size(), 2U);
        EXPECT_EQ(said[0], " Hi! I'm reporting a war to this channel.");
        EXPECT_EQ(said[1], " Type '!UHelp' to get a list of available commands.");
        const std::string red = " \x03"
                                "04";
        const std::string blue = " \x03"
                                 "02";
        std::size_t reports = 0;
        for (std::size_t i = 2; i < said.size();) {
            if (startsWith(said[i], " War started by Watcher: ")) {
                EXPECT_EQ(nick, "SkarSvc");
                ++i;
                continue;
            }
            ASSERT_LT(i + 3, said.size()) << "a report cut short";
            ASSERT_TRUE(startsWith(said[i], red + "Alpha (")) << said[i];
            EXPECT_NE(said[i].find("\x03 vs. \x03"
                                   "02Beta ("),
                      std::string::npos);
            EXPECT_TRUE(startsWith(said[i + 1], " Current map is '")) << said[i + 1];
            // (ngircd drops the blank that ends the line of a team without
            // players.)
            std::size_t at = i + 2;
            EXPECT_TRUE(startsWith(said[at], red + "Alpha players are")) << said[at];
            for (++at; at < said.size() && startsWith(said[at], red) &&
                       !startsWith(said[at], red + "Alpha (");
                 ++at) {
            }
            ASSERT_LT(at, said.size()) << "a report cut short";
            EXPECT_TRUE(startsWith(said[at], blue + "Beta players are")) << said[at];
            for (++at; at < said.size() && startsWith(said[at], blue); ++at) {
            }
            i = at;
            ++reports;
        }
        EXPECT_GE(reports, static_cast<std::size_t>(kReports));
        // Each report's gain is measured from the report before it: nothing
        // else moved the baseline. A new level starts a new record, whose
        // first report shows no gain (and its total may fall).
        const Lines first = firstLines(said);
        for (std::size_t i = 1; i < first.size(); ++i) {
            const auto [total, gain] = redFigures(first[i]);
            const long previous = redFigures(first[i - 1]).first;
            if (gain != 0) {
                EXPECT_EQ(gain, total - previous) << first[i];
            }
        }
    }
    EXPECT_EQ(desktop.bot.queriesCount, 0);
    EXPECT_EQ(readLog().find("Ignored"), std::string::npos) << log;

    service.terminate();
    EXPECT_TRUE(service.waitForFinished(10000));
    desktop.FormCloseQuery();
}

} // namespace

#endif // SKARVELL_REPORTER_BINARY
