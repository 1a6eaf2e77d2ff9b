// A war that ends is no longer reported on IRC: whatever stops it (War
// recording pressed, "!ustop" from an operator, the automatic stop at a
// level's end, the program's close), the reporter gets the stopped record,
// its timed reports rest and "!uwar" answers that there is no war; the next
// war is reported again. The main window's own wiring on the fake backend,
// with a server that answers every query and a connected IRC window.

#include "MainWindowRig.h"

#include "war/WarRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_war::Player;
using Lines = std::vector<std::string>;

constexpr std::uint16_t kQueryPort = 40001; // Ports=40000: the watch's socket is the next
constexpr int kReportSeconds = 30; // room for a report of four long lines at the pace of the server
constexpr const char* kNoWar = "Sorry, but there is no war going on at the moment!";

class StoppedWarRig {
public:
    explicit StoppedWarRig(bool autoWar) {
        w.prepare(std::string("[Settings]\r\nPorts=40000\r\nQueryInterval=0\r\nAutoPingFavs=0\r\n"
                              "[Favorites]\r\nFavHost[1]=Home\r\nFavIP[1]=192.0.2.4\r\n"
                              "FavPort[1]=7777\r\nFavCount=2\r\n"
                              "[IRC]\r\nserver=irc.example.org\r\nchannel=#clan\r\n"
                              "nickname=Bot\r\n"
                              "[Reporter]\r\nOperators=Boss!*@*.example.net\r\nAutoWar=") +
                  (autoWar ? "1" : "0") + "\r\nAutoWarMinPlayers=2\r\n");
        main = &w.start();
        reply.timelimit = 20;
        reply.players = {
            {"[SK]Ann", 0, 0}, {"[SK]Bob", 0, 0}, {"=DoA=Cid", 1, 0}, {"=DoA=Dan", 1, 0}};
        main->actQueryServer.execute();
        connectIrc();
    }

    // `seconds` of virtual time; the server answers each query with the
    // level one second further on, and a frag for somebody now and then.
    void play(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            w.platform.clock.advance(1000);
            ++reply.timeSeconds;
            if (reply.timeSeconds % 7 == 0 && !reply.players.empty()) {
                ++reply.players[static_cast<std::size_t>(reply.timeSeconds) % reply.players.size()]
                      .frags;
            }
            const std::size_t asked = w.platform.sentFrom(kQueryPort).size();
            for (; m_answered < asked; ++m_answered) {
                for (const std::string& datagram : testing_war::replyDatagrams(reply, ++m_id)) {
                    main->watch.statusQuery.udpsock.deliver(datagram, "192.0.2.4", 7778);
                }
            }
        }
    }

    // A new level: the level time goes back.
    void newLevel() {
        reply.timeSeconds = 2;
        for (Player& p : reply.players) {
            p.frags = 0;
        }
    }

    void hear(const std::string& line) { ircDriver().socket().notifyRead(line + "\r\n"); }

    // The lines the bot sent since the last call.
    Lines takeSent() {
        fake::FakeTcpDriver& driver = ircDriver();
        Lines lines;
        std::size_t start = 0;
        for (std::size_t end = driver.sent.find('\n'); end != std::string::npos;
             end = driver.sent.find('\n', start)) {
            lines.push_back(driver.sent.substr(start, end - start));
            start = end + 1;
        }
        driver.sent.erase(0, start);
        return lines;
    }

    // The lines of timed or asked-for war reports among them: the first
    // line of each report names both teams' frags.
    static int reportsIn(const Lines& lines) {
        int reports = 0;
        for (const std::string& line : lines) {
            reports += line.find(" Frags [") != std::string::npos ? 1 : 0;
        }
        return reports;
    }

    // The texts sent to one nickname, as a message or a notice.
    static Lines toNick(const Lines& lines, const std::string& nick) {
        Lines out;
        for (const std::string& line : lines) {
            for (const std::string command : {"PRIVMSG ", "NOTICE "}) {
                const std::string head = command + nick + " :";
                if (line.rfind(head, 0) == 0) {
                    std::string text = line.substr(head.size());
                    out.push_back(text.starts_with(' ') ? text.substr(1) : text);
                }
            }
        }
        return out;
    }

    fake::FakeTcpDriver& ircDriver() { return *w.platform.tcp.at(&main->ircBot.connection.irc); }

    testing_app::MainWindow w;
    app::TQueryMain* main = nullptr;
    testing_war::Reply reply;

private:
    void connectIrc() {
        main->actIRC.execute();
        main->ircform.timeselect.setPosition(kReportSeconds);
        main->ircform.cmdConnectClick();
        tk::TcpClientSocket& socket = main->ircBot.connection.irc;
        socket.notifyLookup();
        socket.notifyConnecting();
        socket.notifyConnected();
        hear(":srv 001 Bot :Welcome");
        hear(":Bot!bot@bot.example.net JOIN #clan");
        play(30); // the greetings leave at their pace
        (void)takeSent();
    }

    std::size_t m_answered = 0;
    int m_id = 0;
};

enum class Stop { ByHand, IrcOperator, LevelEnd };

struct StopCase {
    const char* name;
    Stop stop;
};

TEST(StoppedWarReport, NoReportAfterAStopAndTheNextWarIsReportedAgain) {
    const StopCase cases[] = {
        {"War recording pressed", Stop::ByHand},
        {"!ustop from an operator", Stop::IrcOperator},
        {"the automatic stop at the level's end", Stop::LevelEnd},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoppedWarRig rig(c.stop == Stop::LevelEnd);
        app::TQueryMain& m = *rig.main;
        if (c.stop != Stop::LevelEnd) {
            m.actWarRecord.execute();
        }
        rig.play(3 * kReportSeconds);
        ASSERT_TRUE(m.records.warRecording);
        EXPECT_GE(StoppedWarRig::reportsIn(rig.takeSent()), 2) << "the running war is reported";

        switch (c.stop) {
        case Stop::ByHand:
            m.actWarRecord.execute();
            break;
        case Stop::IrcOperator:
            rig.hear(":Boss!boss@home.example.net PRIVMSG #clan :!ustop");
            break;
        case Stop::LevelEnd:
            // A player leaves: the level ends with two against one.
            rig.reply.players.pop_back();
            rig.play(2);
            rig.newLevel();
            break;
        }
        rig.play(2);
        ASSERT_FALSE(m.records.warRecording);
        EXPECT_FALSE(m.ircReporter.warCopy().active);
        // Several report intervals later, not a single report.
        rig.play(5 * kReportSeconds);
        EXPECT_EQ(StoppedWarRig::reportsIn(rig.takeSent()), 0);
        rig.hear(":Asker!ask@elsewhere.example.org PRIVMSG Bot :!uwar");
        rig.play(kReportSeconds);
        EXPECT_EQ(StoppedWarRig::toNick(rig.takeSent(), "Asker"), Lines{kNoWar});

        // The next war: reported again, and "!uwar" answers with it.
        if (c.stop == Stop::LevelEnd) {
            rig.reply.players.push_back({"=DoA=Dan", 1, 0}); // back: a war starts by itself
        } else {
            m.actWarRecord.execute();
        }
        rig.play(3 * kReportSeconds);
        EXPECT_TRUE(m.records.warRecording);
        EXPECT_GE(StoppedWarRig::reportsIn(rig.takeSent()), 2);
        rig.hear(":Asker!ask@elsewhere.example.org PRIVMSG Bot :!uwar");
        rig.play(kReportSeconds); // the lines leave at the server's pace
        const Lines answer = StoppedWarRig::toNick(rig.takeSent(), "Asker");
        ASSERT_EQ(answer.size(), 4U);
        EXPECT_NE(answer[2].find("[SK]Ann (Frags: "), std::string::npos) << answer[2];
    }
}

// Closing the program stops the war before the reporter says goodbye: its
// copy is the stopped record, and no report goes out on the way.
TEST(StoppedWarReport, TheCloseHandsTheStoppedWarToTheReporter) {
    StoppedWarRig rig(false);
    app::TQueryMain& m = *rig.main;
    m.actWarRecord.execute();
    rig.play(2 * kReportSeconds);
    ASSERT_TRUE(m.ircReporter.warCopy().active);
    (void)rig.takeSent();

    EXPECT_TRUE(m.FormCloseQuery());
    EXPECT_FALSE(m.records.warRecording);
    EXPECT_FALSE(m.ircReporter.warCopy().active);
    EXPECT_TRUE(m.ircReporter.warCopy().finished);
    rig.play(3 * kReportSeconds);
    const Lines sent = rig.takeSent();
    EXPECT_EQ(StoppedWarRig::reportsIn(sent), 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().starts_with("QUIT :")) << sent.back();
}

// A stopped war's record goes on reaching the reporter with every reply, as
// every record does, and keeps the figures it had at the stop.
TEST(StoppedWarReport, EveryReplyAfterTheStopHandsTheStoppedRecord) {
    StoppedWarRig rig(false);
    app::TQueryMain& m = *rig.main;
    m.actWarRecord.execute();
    rig.play(20);
    m.actWarRecord.execute();
    const std::int64_t taken = m.warRecorder.warRecord.samplesTaken();
    // A copy made by hand goes stale unless each reply hands the record.
    auto stale = std::make_unique<war::WarRecord>();
    stale->active = true;
    m.ircReporter.TakeWarRecord(*stale);
    rig.play(3);
    EXPECT_FALSE(m.ircReporter.warCopy().active);
    EXPECT_TRUE(m.ircReporter.warCopy().finished);
    EXPECT_EQ(m.ircReporter.warCopy().samplesTaken(), taken);
}

} // namespace
