// The connection over time on the fake platform's virtual clock: the pace
// of outgoing lines, the attempts after a loss, the silent link, errors,
// other nicknames, TLS and the SASL login.

#include "IrcRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ircrig::IrcRig;
using ircrig::linesOf;
using Lines = std::vector<std::string>;

// Uses IrcRig's members unchanged.
class Connection : public IrcRig {};

TEST_F(Connection, AReportToThreeChannelsAndAHelpArriveWholeInOrderAtTheirPace) {
    connectAndRegister();
    ASSERT_TRUE(bot.JoinExtraChannel("#b"));
    ASSERT_TRUE(bot.JoinExtraChannel("#c"));
    platform.clock.advance(60000);
    // Discards the greetings and joins, which the minute just passed has let out.
    takeSent();
    Lines expected;
    for (int line = 1; line <= 4; ++line) {
        // Each line goes to #main, #b and #c before the next line, so the twelve report lines come
        // before the eight help lines: twenty in all.
        bot.Say("report line " + std::to_string(line));
        for (const char* channel : {"#main", "#b", "#c"}) {
            expected.push_back(std::string("PRIVMSG ") + channel + " : report line " +
                               std::to_string(line));
        }
    }
    for (int line = 1; line <= 8; ++line) {
        bot.SayTo("Bob", "help line " + std::to_string(line));
        expected.push_back("PRIVMSG Bob : help line " + std::to_string(line));
    }
    // Four at once, then one every 2 s and a bit: never a burst again.
    EXPECT_EQ(linesOf(takeSent()).size(), 4U);
    std::string sent;
    for (int second = 1; second <= 60; ++second) {
        platform.clock.advance(1000);
        const std::string now = takeSent();
        EXPECT_LE(linesOf(now).size(), 1U) << "at " << second << " s";
        sent += now;
    }
    Lines all = linesOf(sent);
    // The first four were taken before the loop and are put back from expected, so the whole order
    // of all twenty is compared.
    all.insert(all.begin(), expected.begin(), expected.begin() + 4);
    EXPECT_EQ(all, expected);
}

TEST_F(Connection, ALostConnectionIsTriedAgainWithGrowingPauses) {
    connectAndRegister();
    ASSERT_TRUE(bot.JoinExtraChannel("#clan"));
    takeSent();
    receive("ERROR :Closing Link: Bot (Excess Flood)\r\n");
    socket().notifyDisconnected();
    EXPECT_EQ(panel(3), "offline: Closing Link: Bot (Excess Flood)");
    EXPECT_FALSE(bot.reporttimer.enabled());
    // Refused each time: 5, 10, 30, 60, 120, 120 s apart.
    const int pauses[] = {5, 10, 30, 60, 120, 120};
    for (const int pause : pauses) {
        const int opens = driver().opens;
        // Each pause is checked one millisecond before it ends (no new attempt) and at its end
        // (exactly one); after 60 s it stays at 120 s.
        platform.clock.advance(static_cast<std::uint64_t>(pause) * 1000 - 1);
        EXPECT_EQ(driver().opens, opens) << pause;
        platform.clock.advance(1);
        ASSERT_EQ(driver().opens, opens + 1) << pause;
        socket().notifyError("Connection refused");
        EXPECT_EQ(panel(3), "offline: Connection refused");
    }
    EXPECT_TRUE(historyHas("Connection ended: Connection refused"));
    // The server is back: register, and join the main and the extra channel.
    platform.clock.advance(120000);
    socket().notifyConnected();
    takeSent();
    receive(":srv 001 Bot :Welcome\r\n");
    platform.clock.advance(20000);
    const Lines lines = linesOf(takeSent());
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], "JOIN #main");
    // The main channel's JOIN is upper case and the extra channel's is lower case, as the bot
    // writes them.
    EXPECT_EQ(lines[1], "join #clan");
    // A registered connection starts the pauses over.
    socket().notifyDisconnected();
    const int opens = driver().opens;
    // The count starts over: the first pause after a registered connection is 5 s again.
    platform.clock.advance(5000);
    EXPECT_EQ(driver().opens, opens + 1);
}

TEST_F(Connection, ConnectPressedWhileWaitingStopsTheAttempts) {
    connectAndRegister();
    socket().notifyDisconnected();
    // The connection stays active after a loss because it is waiting to try again; pressing
    // Connect ends that wait, and ten minutes bring no attempt.
    EXPECT_TRUE(bot.connection.active());
    window.cmdConnectClick();
    EXPECT_EQ(panel(3), "offline");
    const int opens = driver().opens;
    platform.clock.advance(600000);
    EXPECT_EQ(driver().opens, opens);
}

TEST_F(Connection, ASilentLinkIsAskedThenDroppedAndTriedAgain) {
    connectAndRegister();
    platform.clock.advance(239000 - 60000);
    EXPECT_EQ(takeSent(), "");
    receive(":srv NOTICE Bot :still here\r\n"); // the silence starts over
    // The 240 s of silence count from the notice: nothing at 239 s, a PING at 240 s, and the
    // socket is closed 60 s later, at 300 s in all, with a new attempt 5 s after that.
    platform.clock.advance(239000);
    EXPECT_EQ(takeSent(), "");
    platform.clock.advance(1000);
    EXPECT_EQ(takeSent(), "PING :skarvell\n");
    platform.clock.advance(59000);
    EXPECT_TRUE(socket().active());
    platform.clock.advance(1000);
    EXPECT_FALSE(socket().active());
    EXPECT_EQ(panel(3), "offline: no answer from the server for 300 s");
    const int opens = driver().opens;
    platform.clock.advance(5000);
    EXPECT_EQ(driver().opens, opens + 1);
}

TEST_F(Connection, AnErrorBeforeConnectingIsShownNotHidden) {
    window.cmdConnectClick();
    socket().notifyError("Host irc.example.net not found");
    EXPECT_EQ(panel(3), "offline: Host irc.example.net not found");
    EXPECT_TRUE(historyHas("Host irc.example.net not found"));
    // The error goes to the state and the history; no message box is shown.
    EXPECT_TRUE(platform.messages.empty());
    window.txtIRCHost.setText("  ");
    // The first click only stops the waiting attempts; the second finds the blank host and
    // connects to nothing.
    window.cmdConnectClick(); // stops the attempts
    window.cmdConnectClick();
    EXPECT_EQ(panel(3), "offline: no IRC server");
    window.txtIRCHost.setText("irc.example.net");
    // 70000 is no valid port, and 6667 is used in its place.
    window.txtIRCPort.setText("70000");
    window.cmdConnectClick();
    EXPECT_EQ(driver().openedPort, 6667);
}

TEST_F(Connection, ARefusedNicknameIsVariedThenGivenUp) {
    connect();
    takeSent();
    receive(":srv 433 * Bot :Nickname is already in use\r\n");
    receive(":srv 433 * Bot_ :Nickname is already in use\r\n");
    receive(":srv 433 * Bot1 :Nickname is already in use\r\n");
    platform.clock.advance(10000);
    // Each refusal brings the next name: Bot_, then Bot1, then Bot2; the fourth refusal ends the
    // connection, and no attempt follows.
    EXPECT_EQ(takeSent(), "NICK Bot_\nNICK Bot1\nNICK Bot2\n");
    EXPECT_TRUE(historyHas("Nickname Bot refused: Nickname is already in use"));
    receive(":srv 433 * Bot2 :Nickname is already in use\r\n");
    EXPECT_FALSE(socket().active());
    EXPECT_EQ(panel(3).rfind("offline: nickname Bot", 0), 0U) << panel(3);
    const int opens = driver().opens;
    platform.clock.advance(600000);
    EXPECT_EQ(driver().opens, opens);
}

TEST_F(Connection, TheBotModeWhenTheServerHasOne) {
    connectAndRegister();
    receive(":srv 005 Bot BOT=B CHANTYPES=# :are supported by this server\r\n");
    // BOT=B names the mode letter; the second time it is advertised, no second MODE is sent.
    receive(":srv 005 Bot BOT=B :are supported by this server\r\n");
    EXPECT_EQ(takeSent(), "MODE Bot +B\n");
}

TEST_F(Connection, SaslLoginThenRegistration) {
    cfg::SettingsBlock s = settings();
    s.SaslAccount = "clan";
    s.SaslPassword = "pw";
    s.UseTLS = true;
    window.TakeSettings(s);
    connect();
    // CAP LS 302 goes ahead of NICK and USER, so registration waits for CAP END.
    EXPECT_EQ(takeSent(), "CAP LS 302\nNICK Bot\nUSER SKARVELL NOT YOU BUTME\n");
    receive(":srv CAP * LS :sasl\r\n:srv CAP * ACK :sasl\r\nAUTHENTICATE +\r\n");
    // A failed login is written to the history, but the bot still ends CAP and registers, up to
    // the JOIN.
    receive(":srv 904 Bot :SASL authentication failed\r\n:srv 001 Bot :Welcome\r\n");
    platform.clock.advance(20000);
    const Lines lines = linesOf(takeSent());
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines[0], "CAP REQ :sasl");
    EXPECT_EQ(lines[1], "AUTHENTICATE PLAIN");
    EXPECT_EQ(lines[2], "AUTHENTICATE Y2xhbgBjbGFuAHB3");
    EXPECT_EQ(lines[3], "CAP END");
    EXPECT_EQ(lines[4], "JOIN #main");
    EXPECT_TRUE(historyHas("SASL login failed: SASL authentication failed"));
}

// SASL PLAIN carries the password readable: over plain TCP only when the
// user allows it, and otherwise the history says why there is no login.
TEST_F(Connection, TheSaslPasswordGoesOutWithoutTlsOnlyWhenAllowed) {
    struct Case {
        bool tls;
        bool withoutTls;
        bool login;
    };
    // A login is refused only on plain TCP when going without TLS is not allowed; the driver's TLS
    // flag follows tls alone.
    const Case cases[] = {
        {false, false, false},
        {false, true, true},
        {true, false, true},
        {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tls ? "TLS" : "plain") +
                     (c.withoutTls ? ", allowed without TLS" : ""));
        cfg::SettingsBlock s = settings();
        s.SaslAccount = "clan";
        s.SaslPassword = "pw";
        s.UseTLS = c.tls;
        s.SaslWithoutTls = c.withoutTls;
        window.TakeSettings(s);
        window.IRCHistory.clear();
        connect();
        EXPECT_EQ(driver().tls.enabled, c.tls);
        EXPECT_EQ(takeSent(), std::string(c.login ? "CAP LS 302\n" : "") +
                                  "NICK Bot\nUSER SKARVELL NOT YOU BUTME\n");
        EXPECT_EQ(historyHas("No SASL login: the connection is without TLS"), !c.login);
        // A second click ends the connection, so each case starts from nothing.
        window.cmdConnectClick(); // off again
    }
}

TEST_F(Connection, TlsWithACertificateTheUserAccepts) {
    // Ticking TLS moves the port to 6697 and stores the choice at once; unticking it puts 6667
    // back.
    window.chkUseTLS.setChecked(true);
    EXPECT_EQ(window.txtIRCPort.text(), "6697");
    EXPECT_TRUE(stored.UseTLS);
    window.cmdConnectClick();
    EXPECT_TRUE(driver().tls.enabled);
    EXPECT_EQ(driver().tls.acceptedFingerprint, "");
    EXPECT_FALSE(window.chkAcceptCertificate.enabled());
    // A rejected certificate shows its reason as the state, its fingerprint in the history and on
    // the label, and makes the accept box usable.
    socket().notifyCertificateRejected("The certificate is self-signed, and untrusted", "AB:CD");
    EXPECT_EQ(panel(3), "offline: The certificate is self-signed, and untrusted");
    EXPECT_TRUE(historyHas("AB:CD"));
    EXPECT_TRUE(window.chkAcceptCertificate.enabled());
    EXPECT_EQ(window.lblCertificate.caption(), "Certificate AB:CD");
    // The same certificate again would fail again: no attempts.
    platform.clock.advance(600000);
    EXPECT_EQ(driver().opens, 1);
    // Accepting stores the fingerprint, and the next connect hands it to the driver; unticking
    // clears what is stored.
    window.chkAcceptCertificate.setChecked(true);
    EXPECT_EQ(stored.AcceptedCertificate.str(), "AB:CD");
    window.cmdConnectClick();
    EXPECT_EQ(driver().tls.acceptedFingerprint, "AB:CD");
    window.cmdConnectClick();
    window.chkAcceptCertificate.setChecked(false);
    EXPECT_EQ(stored.AcceptedCertificate.str(), "");
    window.chkUseTLS.setChecked(false);
    EXPECT_EQ(window.txtIRCPort.text(), "6667");
    EXPECT_FALSE(stored.UseTLS);
}

TEST_F(Connection, TakingTheSettingsChangesNoPortAndStoresNothing) {
    cfg::SettingsBlock s = settings();
    s.Port = 6667;
    s.UseTLS = true;
    s.AcceptedCertificate = "12:34";
    // Unlike ticking the box, taking settings keeps port 6667 with TLS on, ticks the accept box
    // from the stored fingerprint and writes nothing to the store.
    window.TakeSettings(s);
    EXPECT_EQ(window.txtIRCPort.text(), "6667");
    EXPECT_TRUE(window.chkAcceptCertificate.checked());
    EXPECT_EQ(stores, 0);
    window.cmdConnectClick();
    EXPECT_EQ(driver().tls.acceptedFingerprint, "12:34");
}

} // namespace
