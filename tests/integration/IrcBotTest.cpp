// The IRC bot on the Qt backend against real servers on 127.0.0.1: a real
// ngircd in plain text and with TLS (a certificate made by the test), a
// server that behaves as the ircu family does, and a scripted SASL peer.
//
// The real ircd-ircu is the partner of IrcuReporterTest.cpp. IrcuLikeServer
// plays the family's rules here (the cookie PING before the welcome, the
// 10-second flood clock, "Excess Flood" beyond 1 KB unread) and keeps every
// line the bot sent, which a real server does not show.

#include "IrcTestSupport.h"

#include "irc/IrcWindow.h"
#include "qt/QtPlatform.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using irctest::Ngircd;
using irctest::Watcher;
using Lines = std::vector<std::string>;

// Both texts start with a space because the bot sends PRIVMSG lines as target, space, colon,
// space, text, and the watcher's messages keep that space.
constexpr const char* kGreeting = " Hi! I'm reporting a war to this channel.";
constexpr const char* kHelpHint = " Type '!UHelp' to get a list of available commands.";

// Stands in for the war reporter: answers each command with lines of its
// own through the bot, as the reporter does.
class AnsweringReporter final : public irc::Reporter {
public:
    // Set in SetUp before any command can arrive; SendHelp, ReportWarTo and Kidnap answer through
    // it.
    irc::Bot* bot = nullptr;
    // One entry per reporter call, in order, as a kind plus the sender, so tests can check which
    // commands reached the reporter.
    Lines calls;

    void TakeWarRecord(const war::WarRecord&) override {}
    void reporttimerTimer() override {}
    void AnswerNameQuery(const std::string& sender, const std::string&) override {
        calls.push_back("name " + sender);
    }
    void SendHelp(const std::string& sender) override {
        calls.push_back("help " + sender);
        // Eight lines to one user, so the test waits for all eight private messages and checks
        // them in order.
        for (int i = 1; i <= 8; ++i) {
            bot->SayTo(sender, "help line " + std::to_string(i));
        }
    }
    void ReportWarTo(const std::string& sender) override {
        calls.push_back("war " + sender);
        bot->SayTo(sender, "no war");
    }
    void Kidnap(const std::string& sender, const std::string& block) override {
        calls.push_back("nap " + sender);
        // The channel is whatever follows "!unap " in the block; for "!unap #extra" it is #extra.
        const std::string target = block.substr(block.find("!unap ") + 6);
        if (!bot->JoinExtraChannel(target)) {
            bot->SayTo(sender, "This is not a valid channel");
        }
    }
    void SendPlayerDetails(const std::string& sender) override {
        calls.push_back("player " + sender);
    }
};

class IrcBot : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform is made first, the bot and the window are built on it, and the window is
        // given the bot.
        m_platform = std::make_unique<gui::QtPlatform>(QStringLiteral("Skarvell test"));
        bot = std::make_unique<irc::Bot>(*m_platform);
        window = std::make_unique<irc::Tircform>(*m_platform, *bot);
        reporter.bot = bot.get();
        bot->setReporter(&reporter);
    }
    void TearDown() override {
        // Dumps the window's IRC history only when the test failed, to show what the bot saw.
        if (HasFailure()) {
            for (const std::string& line : window->IRCHistory.lines()) {
                std::cerr << "history: " << line << "\n";
            }
        }
        window->FormCloseQuery();
    }

    void configure(quint16 port, bool tls = false) {
        cfg::SettingsBlock s;
        s.server = "127.0.0.1";
        s.Port = port;
        s.channel = "#clan";
        s.nickname = "SkarBot";
        s.UseTLS = tls;
        window->TakeSettings(s);
    }
    // Panel 3 of the status bar holds the connection state, such as connected or a text starting
    // with "offline: ".
    [[nodiscard]] std::string state() const { return window->statusbar.panel(3).text; }
    bool waitRegistered(int ms) {
        return QTest::qWaitFor([&] { return bot->connection.registered(); }, ms);
    }
    [[nodiscard]] bool historyHas(const std::string& text) const {
        for (const std::string& line : window->IRCHistory.lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<gui::QtPlatform> m_platform;
    std::unique_ptr<irc::Bot> bot;
    std::unique_ptr<irc::Tircform> window; // goes before the bot
    AnsweringReporter reporter;
};

TEST_F(IrcBot, OnNgircdItJoinsGreetsAnswersAndOutlivesTheServersPings) {
    Ngircd server;
    const quint16 port = irctest::freePort();
    ASSERT_TRUE(server.start(port, 5));
    Watcher watcher("Watcher");
    // The watchers join before the bot connects, so they are already in #clan and #extra to see
    // its greetings.
    ASSERT_TRUE(watcher.connectTo(port, "#clan"));
    Watcher other("Other");
    ASSERT_TRUE(other.connectTo(port, "#extra"));

    configure(port);
    window->cmdConnectClick();
    ASSERT_TRUE(waitRegistered(15000)) << state();
    EXPECT_EQ(state(), "connected");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "#clan").size() >= 2; }, 15000));
    EXPECT_EQ(watcher.messages("SkarBot", "#clan"), (Lines{kGreeting, kHelpHint}));

    watcher.say("#clan", "!UHelp");
    // Help goes to the sender in private; the wide deadline leaves room for the bot to pace its
    // answers.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "Watcher").size() >= 8; }, 40000));
    Lines help;
    for (int i = 1; i <= 8; ++i) {
        help.push_back(" help line " + std::to_string(i));
    }
    EXPECT_EQ(watcher.messages("SkarBot", "Watcher"), help);
    EXPECT_EQ(reporter.calls, Lines{"help Watcher"});

    // Kidnapped into a channel where somebody waits (by somebody else: one
    // answer per 10 s to each user).
    other.say("SkarBot", "!unap #extra");
    // Waits for a line with the bot's prefix at Other, which shares only #extra with the bot, as
    // the sign that the bot joined there.
    ASSERT_TRUE(other.peer().waitFor(":SkarBot!", 20000));
    EXPECT_EQ(window->nappings.items(), Lines{"#extra"});

    // Quiet for longer than the server's ping time: its PINGs are answered.
    QTest::qWait(14000);
    // The history line shows that the server's PINGs were answered while the channel was quiet.
    EXPECT_TRUE(historyHas("Ping & Pong, just went along..."));
    ASSERT_TRUE(bot->connection.registered()) << state();
    watcher.say("#clan", "!uwar");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "Watcher").size() == 9; }, 20000));
    // Three commands reached the bot: the help, the kidnap and the war.
    EXPECT_EQ(bot->queriesCount, 3);
}

TEST_F(IrcBot, AfterTheServerIsRestartedItComesBackAndJoinsAgain) {
    const quint16 port = irctest::freePort();
    auto server = std::make_unique<Ngircd>();
    ASSERT_TRUE(server->start(port, 60));
    configure(port);
    window->cmdConnectClick();
    ASSERT_TRUE(waitRegistered(15000)) << state();
    // An extra channel joined before the drop, to check that it is joined again after
    // reconnecting.
    ASSERT_TRUE(bot->JoinExtraChannel("#extra"));

    // Destroying the Ngircd stops the server, which drops the bot's connection.
    server.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bot->connection.connected(); }, 10000));
    EXPECT_EQ(state().rfind("offline: ", 0), 0U) << state();
    server = std::make_unique<Ngircd>();
    ASSERT_TRUE(server->start(port, 60));
    // The watchers connect to the new server before the bot comes back, so both greetings can be
    // seen.
    Watcher watcher("Watcher");
    ASSERT_TRUE(watcher.connectTo(port, "#clan"));
    Watcher other("Other");
    ASSERT_TRUE(other.connectTo(port, "#extra"));
    // The first pause is 5 s; the next attempt, 10 s later, finds it up.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "#clan").size() >= 2; }, 40000))
        << state();
    EXPECT_EQ(watcher.messages("SkarBot", "#clan"), (Lines{kGreeting, kHelpHint}));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return other.messages("SkarBot", "#extra").size() >= 2; }, 20000));
    // The history records the 5-second pause before the first new attempt.
    EXPECT_TRUE(historyHas("Connecting again in 5 s"));
}

TEST_F(IrcBot, OverTlsACertificateOfItsOwnIsRefusedUntilTheUserAcceptsIt) {
    Ngircd server;
    // The server gets a certificate of its own, made in its folder; its fingerprint is what the
    // window must show.
    const irctest::Certificate certificate = irctest::makeCertificate(server.folder());
    ASSERT_FALSE(certificate.fingerprint.empty());
    const quint16 port = irctest::freePort();
    const quint16 tlsPort = irctest::freePort();
    ASSERT_TRUE(server.start(port, 60, &certificate, tlsPort));
    Watcher watcher("Watcher");
    ASSERT_TRUE(watcher.connectTo(port, "#clan"));

    configure(tlsPort, true);
    window->cmdConnectClick();
    // The refusal shows as the accept box becoming enabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->chkAcceptCertificate.enabled(); }, 15000))
        << state();
    EXPECT_EQ(state().rfind("offline: ", 0), 0U);
    EXPECT_NE(state().find("self"), std::string::npos) << state(); // self-signed
    EXPECT_EQ(window->lblCertificate.caption(), "Certificate " + certificate.fingerprint);
    EXPECT_FALSE(bot->connection.active()) << "no attempts with a refused certificate";

    // Accepting the shown certificate and connecting again lets the TLS connection through.
    window->chkAcceptCertificate.setChecked(true);
    window->cmdConnectClick();
    ASSERT_TRUE(waitRegistered(15000)) << state();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return watcher.messages("SkarBot", "#clan").size() >= 2; }, 15000));
    EXPECT_EQ(watcher.messages("SkarBot", "#clan"), (Lines{kGreeting, kHelpHint}));
}

TEST_F(IrcBot, OnAnIrcuServerItPassesTheCookieAndIsNeverDroppedForFlood) {
    irctest::IrcuLikeServer server(25);
    configure(server.port());
    window->cmdConnectClick();
    ASSERT_TRUE(waitRegistered(15000)) << state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.parsed.size() >= 4; }, 10000));
    // The bot answers the cookie PING before the welcome and sends JOIN only after it, as
    // joinedBeforeWelcome confirms; the cookie is the value the IrcuLikeServer sends.
    EXPECT_EQ(
        Lines(server.parsed.begin(), server.parsed.begin() + 4),
        (Lines{"NICK SkarBot", "USER SKARVELL NOT YOU BUTME", "PONG :4F2B9A1C", "JOIN #clan"}));
    EXPECT_FALSE(server.joinedBeforeWelcome);

    // A war report of four lines to three channels and a help of eight
    // lines to one user, all at once.
    ASSERT_TRUE(bot->JoinExtraChannel("#b"));
    ASSERT_TRUE(bot->JoinExtraChannel("#c"));
    Lines expected;
    for (int line = 1; line <= 4; ++line) {
        // Each report line is about 90 bytes on the wire; twelve of them and eight help lines come
        // to roughly 1.3 KB, more than the 1 KB an ircu server lets stay unread.
        bot->Say("report line " + std::to_string(line) + std::string(60, '.'));
        for (const char* channel : {"#clan", "#b", "#c"}) {
            expected.push_back(std::string("PRIVMSG ") + channel + " : report line " +
                               std::to_string(line) + std::string(60, '.'));
        }
    }
    for (int line = 1; line <= 8; ++line) {
        bot->SayTo("Watcher", "help line " + std::to_string(line));
        expected.push_back("PRIVMSG Watcher : help line " + std::to_string(line));
    }
    auto privmsgs = [&] {
        Lines out;
        for (const std::string& line : server.parsed) {
            if (line.rfind("PRIVMSG ", 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    };
    // Stops early if the server flagged Excess Flood; otherwise waits for all twenty lines plus
    // the two greetings, allowing two minutes for the bot's pacing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.excessFlood || privmsgs().size() >= expected.size() + 2; }, 120000))
        << privmsgs().size();
    ASSERT_FALSE(server.excessFlood);
    Lines got = privmsgs();
    got.erase(got.begin(), got.begin() + 2); // the greetings
    // The same lines in the order they were given, so pacing may delay lines but must not reorder
    // them.
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(server.excessFlood);
    EXPECT_TRUE(bot->connection.registered());
    // The bot also answered the server's PINGs while its queue was being held back.
    EXPECT_GE(server.pongsForPings, 1);
}

// The scripted peer speaks plain TCP: the password goes there only with
// "Send the password without TLS" ticked.
TEST_F(IrcBot, SaslPlainAgainstAScriptedPeerAndOnWithoutItWhenItFails) {
    struct Case {
        bool allowed;
        bool succeed;
    };
    // Three runs: login allowed and accepted, allowed and refused, and not allowed over plain TCP.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        const bool succeed = c.succeed;
        SCOPED_TRACE(!c.allowed ? "not over plain TCP"
                                : (succeed ? "login accepted" : "login refused"));
        Lines received;
        // A new peer for each run; received collects every line the bot sends it.
        irctest::ScriptedServer server([&](irctest::LinePeer& peer, const std::string& line) {
            received.push_back(line);
            if (line == "CAP LS 302") {
                peer.send(":sasl.test CAP * LS :multi-prefix sasl=PLAIN,EXTERNAL");
            } else if (line == "CAP REQ :sasl") {
                peer.send(":sasl.test CAP * ACK :sasl");
            } else if (line == "AUTHENTICATE PLAIN") {
                peer.send("AUTHENTICATE +");
            } else if (line.rfind("AUTHENTICATE ", 0) == 0) {
                // Accepts only when the run should succeed and the payload equals this exact
                // string; the wrong password gives another payload and a 904 reply.
                peer.send(succeed && line == "AUTHENTICATE Y2xhbgBjbGFuAHNlY3JldA=="
                              ? ":sasl.test 903 SkarBot :SASL authentication successful"
                              : ":sasl.test 904 SkarBot :SASL authentication failed");
            } else if (line == "CAP END" ||
                       (line.rfind("USER ", 0) == 0 && received.front() != "CAP LS 302")) {
                // The welcome ends the negotiation, or comes at once without one.
                peer.send(":sasl.test 001 SkarBot :Welcome");
            }
        });
        cfg::SettingsBlock s;
        s.server = "127.0.0.1";
        s.Port = server.port();
        s.channel = "#clan";
        s.nickname = "SkarBot";
        s.SaslAccount = "clan";
        s.SaslPassword = succeed ? "secret" : "wrong";
        // Allows sending the password over this plain TCP connection only in the runs marked
        // allowed.
        s.SaslWithoutTls = c.allowed;
        window->TakeSettings(s);
        window->cmdConnectClick();
        // Registration happens in every run, also after a 904 failure.
        ASSERT_TRUE(waitRegistered(15000)) << state();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::find(received.begin(), received.end(), "JOIN #clan") != received.end();
            },
            10000));
        // Not allowed: the bot starts with NICK, never asks for capabilities and sends no
        // AUTHENTICATE.
        if (!c.allowed) {
            EXPECT_EQ(received.front(), "NICK SkarBot");
            EXPECT_TRUE(historyHas("No SASL login: the connection is without TLS"));
            for (const std::string& line : received) {
                EXPECT_NE(line.rfind("AUTHENTICATE", 0), 0U) << line;
            }
            // Disconnects before the next run, which brings its own server.
            window->cmdConnectClick();
            continue;
        }
        // Allowed: the bot first asks the server for its capabilities.
        EXPECT_EQ(received.front(), "CAP LS 302");
        EXPECT_TRUE(historyHas(succeed ? "SASL login as clan succeeded" : "SASL login failed"));
        window->cmdConnectClick(); // off again
    }
}

} // namespace
