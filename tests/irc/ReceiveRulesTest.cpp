// The IRC window on the fake platform: registration and joining, PING, the
// receive rules applied to every received line, and what it sends.

#include "IrcRig.h"

#include "irc/HomePage.h"
#include "irc/IrcText.h"
#include "toolkit/Ascii.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ircrig::IrcRig;
using ircrig::linesOf;
using Lines = std::vector<std::string>;

// The fixture adds nothing to IrcRig, so each test below starts from a fresh rig with its own
// window, bot, reporter, fake platform and socket, and with no connection open.
class ReceiveRules : public IrcRig {};

TEST_F(ReceiveRules, ConnectingRegistersAndJoinsOnlyOnTheWelcome) {
    window.cmdConnectClick();
    EXPECT_EQ(driver().openedHost, "irc.example.net");
    EXPECT_EQ(driver().openedPort, 6667);
    socket().notifyLookup();
    EXPECT_EQ(panel(3), "IRC lookup");
    socket().notifyConnecting();
    EXPECT_EQ(panel(3), "connecting");
    EXPECT_TRUE(historyHas("Attemptimg to connect to: irc.example.net"));
    socket().notifyConnected();
    EXPECT_EQ(panel(3), "connected");
    EXPECT_TRUE(bot.reporttimer.enabled());
    // On connect only NICK and USER go out; no JOIN is sent until the server's 001 welcome
    // arrives.
    EXPECT_EQ(takeSent(), "NICK Bot\nUSER SKARVELL NOT YOU BUTME\n");

    // The ircu family: a cookie PING before the welcome. PONG with the
    // token at once, and no JOIN yet.
    receive("PING :LS2ab3c\r\n");
    // A PING that comes before the welcome is answered with its own token, and that PONG is the
    // whole output, so no JOIN has slipped out early.
    EXPECT_EQ(takeSent(), "PONG :LS2ab3c\n");
    EXPECT_TRUE(historyHas("Ping & Pong, just went along..."));
    receive(":srv 001 Bot :Welcome to the network\r\n");
    // The clock moves on 20 s before the check so that every line the welcome queued has left; the
    // JOIN then leads, and both greetings follow in order.
    platform.clock.advance(20000);
    EXPECT_EQ(linesOf(takeSent()),
              (Lines{"JOIN #main", "PRIVMSG #main : Hi! I'm reporting a war to this channel.",
                     "PRIVMSG #main : Type '!UHelp' to get a list of available "
                     "commands."}));
    // A later PING is answered and joins nothing.
    receive(":srv NOTICE Bot :hello\r\nPING :12345\r\n");
    // A NOTICE and a PING arrive in one read: only the PONG goes out, so the second PING after
    // registration joins no channel again.
    EXPECT_EQ(takeSent(), "PONG :12345\n");
}

TEST_F(ReceiveRules, ACommandCutAnywhereBetweenReadsCountsOnce) {
    connectAndRegister();
    const std::string line = ":Bob!bob@host PRIVMSG #main :!uwar\r\n";
    // The cut runs from 0 to line.size() inclusive, so both halves are empty once. Cut 0 hands an
    // empty read and then the whole line; a cut between CR and LF leaves a bare CR at the end of a
    // read. This 36-byte line gives 37 runs, hence the count checked after the loop.
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
        reporter.calls.clear();
        // Without this advance, the per-user limit would silence Bob's repeated command and the
        // reporter would see no call.
        platform.clock.advance(10000); // one answer per 10 s to each user
        receive(line.substr(0, cut));
        receive(line.substr(cut));
        EXPECT_EQ(reporter.calls, Lines{"war Bob"}) << "cut at " << cut;
    }
    EXPECT_EQ(bot.queriesCount, static_cast<int>(line.size()) + 1);
}

TEST_F(ReceiveRules, EveryLineOfOneReadIsHandledInOrder) {
    connectAndRegister();
    receive("PING :tok\r\n:Bob!b@h PRIVMSG #main :!uwar\r\n:Ann!a@h PRIVMSG Bot :!UHelp\r\n"
            ":Cid!c@h PRIVMSG #main :!uplayer\r\n");
    EXPECT_EQ(takeSent(), "PONG :tok\n");
    EXPECT_EQ(reporter.calls, (Lines{"war Bob", "help Ann", "player Cid"}));
    // Panel 7 counts the commands, so three queries show as "3"; the PING in the same read is not
    // counted.
    EXPECT_EQ(panel(7), "3");
}

// A command is the first word of a user's PRIVMSG, after blanks and an
// optional address to the bot. Anything else (every NOTICE, the server's
// lines, the bot's own lines, a word later in a sentence) is no command and
// goes to the history between "???" lines. Each case comes from a sender of
// its own, so that no limit of answers plays a part.
TEST_F(ReceiveRules, CommandsOnlyAsTheFirstWordOfAUsersMessage) {
    connectAndRegister();
    // Each row names the reporter call that is expected (empty when there is none) and how much
    // queriesCount should grow.
    struct Case {
        std::string line;
        std::string call; // empty: none
        int counted;
    };
    // Only the first word counts, so A1 gets help, not war. A mention of the bot's name (A2, A8)
    // calls the reporter's name hook with the whole line in lower case and counts nothing. The bot
    // may be addressed with a colon or a comma in any letter case (A6, A7), but a line addressed
    // to Ann is not a command. A11 shows that a word must match whole.
    const Case cases[] = {
        {":A1!b@h PRIVMSG #main :!uhelp and !uwar", "help A1", 1},
        {":A2!b@h PRIVMSG #vrntest :Skarvell? !uwar",
         "name A2 :a2!b@h privmsg #vrntest :skarvell? !uwar", 0},
        {":A3!b@h PRIVMSG #main :!unap #Clan", "nap A3 :a3!b@h privmsg #main :!unap #clan", 1},
        {":A4!b@h PRIVMSG #main :!uplayer", "player A4", 1},
        {":A5!b@h PRIVMSG Bot :   !UWAR", "war A5", 1},
        {":A6!b@h PRIVMSG #main :Bot: !uwar", "war A6", 1},
        {":A7!b@h PRIVMSG #main :bOT,!uhelp", "help A7", 1},
        {":A8!b@h PRIVMSG #main :skarvell?", "name A8 :a8!b@h privmsg #main :skarvell?", 0},
        // The greeting of another Skarvell in the channel.
        {":Other!o@h PRIVMSG #main : Type '!UHelp' to get a list of available commands.", "", 0},
        {":A9!b@h PRIVMSG #main :what is !uwar?", "", 0},
        {":A10!b@h PRIVMSG #main :Ann: !uwar", "", 0},
        {":A11!b@h PRIVMSG #main :!uwarx", "", 0},
        {":A12!b@h PRIVMSG #main :who is skarvell?", "", 0},
        // Automatic replies are never answered.
        {":A13!b@h NOTICE Bot :!uhelp", "", 0},
        {":A14!b@h NOTICE #main :!uwar", "", 0},
        // The server's lines, and the bot's own nick in any letter case.
        {":srv NOTICE Bot :!uhelp", "", 0},
        {":srv PRIVMSG Bot :!uwar", "", 0},
        {"PRIVMSG Bot :!uwar", "", 0},
        {":bot!b@h PRIVMSG #main :!uwar", "", 0},
        // PING inside a user's text is no PING.
        {":Bob!b@h PRIVMSG #main :PING :x", "", 0},
        {":srv 372 Bot :- have fun", "", 0},
    };
    for (const Case& c : cases) {
        reporter.calls.clear();
        window.IRCHistory.clear();
        const int before = bot.queriesCount;
        receive(c.line + "\r\n");
        EXPECT_EQ(reporter.calls, c.call.empty() ? Lines{} : Lines{c.call}) << c.line;
        EXPECT_EQ(bot.queriesCount - before, c.counted) << c.line;
        if (c.call.empty()) {
            const auto& h = window.IRCHistory.lines();
            ASSERT_EQ(h.size(), 3U) << c.line;
            EXPECT_EQ(h[0], "???");
            EXPECT_EQ(h[1], tk::asciiLower(c.line));
            EXPECT_EQ(h[2], "???");
        }
    }
    // Nothing at all was sent for the whole table, including the PING inside Bob's PRIVMSG.
    EXPECT_EQ(takeSent(), "") << "a PING in a message is answered";

    // The bot's nick as the server knows it, after a change too.
    receive(":Bot!b@h NICK :Reporter\r\n");
    reporter.calls.clear();
    // After the NICK the bot is Reporter. "REPORTER" is the bot itself in another case and is
    // ignored, "Bot" is now just another user and is answered, and "reporter:" addresses the bot.
    receive(":REPORTER!b@h PRIVMSG #main :!uhelp\r\n:Bot!b@h PRIVMSG #main :!uhelp\r\n"
            ":B1!b@h PRIVMSG #main :reporter: !uwar\r\n");
    EXPECT_EQ(reporter.calls, (Lines{"help Bot", "war B1"}));
}

TEST_F(ReceiveRules, SayToEveryChannelNeverWithAnEmptyTarget) {
    connectAndRegister();
    bot.Say("alone");
    // Say goes to the main channel, and the text follows a space after the colon.
    EXPECT_EQ(takeSent(), "PRIVMSG #main : alone\n");
    ASSERT_TRUE(bot.JoinExtraChannel("#a"));
    ASSERT_TRUE(bot.JoinExtraChannel("#b"));
    // A channel name with a space is refused, so only #a and #b are added.
    EXPECT_FALSE(bot.JoinExtraChannel("my chan"));
    EXPECT_EQ(window.nappings.count(), 2);
    takeSent();
    bot.Say("to all");
    platform.clock.advance(20000);
    // Without TARGMAX one target per message.
    EXPECT_EQ(linesOf(takeSent()),
              (Lines{"PRIVMSG #main : to all", "PRIVMSG #a : to all", "PRIVMSG #b : to all"}));
    // With TARGMAX PRIVMSG:2 one message may carry two targets, so three channels take two lines:
    // #main with #a, then #b alone.
    receive(":srv 005 Bot TARGMAX=PRIVMSG:2,NOTICE:2 :are supported by this server\r\n");
    platform.clock.advance(20000);
    takeSent();
    bot.Say("two at once");
    platform.clock.advance(20000);
    EXPECT_EQ(linesOf(takeSent()),
              (Lines{"PRIVMSG #main,#a : two at once", "PRIVMSG #b : two at once"}));
    // An empty target and a target holding a space send nothing; only the third call reaches the
    // socket.
    bot.SayTo("", "nobody");
    bot.SayTo("Bob Ann", "two words");
    bot.SayTo("Bob", "to Bob");
    EXPECT_EQ(takeSent(), "PRIVMSG Bob : to Bob\n");
}

TEST_F(ReceiveRules, NoTextFromAGameServerOrAUserEndsALine) {
    connectAndRegister();
    // The CR LF inside the text comes out as two spaces, so the injected QUIT stays inside the
    // PRIVMSG. A target with CR LF, and channel names holding CR LF or NUL, send nothing at all.
    bot.Say("Red players are Evil\r\nQUIT :pwned (Frags: 3; Ping: 80), ");
    bot.SayTo("Bob\r\nQUIT", "x");
    EXPECT_FALSE(bot.JoinExtraChannel("#clan\r\nQUIT :bye"));
    EXPECT_FALSE(bot.JoinExtraChannel(std::string("#clan\0QUIT", 10)));
    const std::string sent = takeSent();
    EXPECT_EQ(linesOf(sent),
              Lines{"PRIVMSG #main : Red players are Evil  QUIT :pwned (Frags: 3; Ping: 80), "});
    EXPECT_EQ(sent.find('\r'), std::string::npos);
    EXPECT_EQ(sent.find('\0'), std::string::npos);
}

TEST_F(ReceiveRules, ALongReportGoesInPiecesThatFitALine) {
    connectAndRegister();
    ASSERT_TRUE(bot.JoinExtraChannel("#clan-of-the-long-names"));
    takeSent();
    // The colour byte and "04" are separate literals, because "\x0304" would be read as a single
    // hex escape.
    std::string text = "\x03"
                       "04Red players are ";
    for (int i = 0; i < 40; ++i) {
        // The players' names include non-ASCII bytes, and the text is far longer than one line, so
        // it has to be split into several pieces.
        text += "|XX|Player\xc3\xa9" + std::to_string(i) + " (Frags: " + std::to_string(i) +
                "; Ping: 123), ";
    }
    bot.Say(text);
    Lines lines;
    // 200 seconds lets the paced queue send every piece to both channels; a line is received each
    // second while this happens.
    for (int second = 0; second < 200; ++second) {
        platform.clock.advance(1000);
        receive(":srv NOTICE Bot :keeps the link awake\r\n");
        for (const std::string& line : linesOf(takeSent())) {
            lines.push_back(line);
        }
    }
    ASSERT_GT(lines.size(), 4U);
    std::string main;
    for (const std::string& line : lines) {
        // Each piece, plus its CR LF, must fit in 512 bytes less the room kept for the relay's
        // prefix.
        EXPECT_LE(line.size() + 2, 512U - irc::kRelayReserve) << line;
        const std::string head = line.substr(0, line.find(" : ") + 3);
        EXPECT_TRUE(line.substr(head.size())
                        .starts_with("\x03"
                                     "04"))
            << line;
        if (head == "PRIVMSG #main : ") {
            // Every piece opens with the three-byte colour code again. The first piece is taken
            // whole and the later ones skip those three bytes, so joining the #main pieces must
            // give back the text exactly.
            main += main.empty() ? line.substr(head.size()) : line.substr(head.size() + 3);
        }
    }
    EXPECT_EQ(main, text);
}

TEST_F(ReceiveRules, TheSendBoxAndTheNickBox) {
    window.txtSend.setText("hello");
    window.cmdSendClick(); // offline: dropped
    connectAndRegister();
    // The box still holds "hello" from the offline click, which dropped it without sending; now
    // that the bot is connected, the same click sends it to #main.
    window.cmdSendClick();
    window.txtSend.setText("/MODE Bot +i");
    // A text starting with "/" goes out raw without the slash, and an empty box sends nothing.
    window.cmdSendClick();
    window.txtSend.setText("");
    window.cmdSendClick();
    window.txtNick.setText("Bot2");
    window.cmdChangeNickClick();
    EXPECT_EQ(linesOf(takeSent()), (Lines{"PRIVMSG #main :hello", "MODE Bot +i", "NICK Bot2"}));
    EXPECT_EQ(window.txtSend.text(), "");
    // After the welcome, a 433 only reports the refused change along with the server's reason.
    receive(":srv 433 Bot Bot2 :Nickname is already in use\r\n");
    EXPECT_TRUE(historyHas("Nick change refused: Bot2: Nickname is already in use"));
}

TEST_F(ReceiveRules, ExtraChannelsFromThePopUpMenu) {
    connectAndRegister();
    // The answers are used in click order. "#" alone, a cancelled prompt and "#my chan" each show
    // the invalid-channel message. "#CLAN" then matches the "#clan" already joined, ignoring case,
    // and adds nothing.
    platform.inputAnswers = {std::string("#"), std::nullopt, std::string("#my chan"),
                             std::string("#clan"), std::string("#CLAN")};
    for (int i = 0; i < 3; ++i) {
        window.Add1Click();
    }
    EXPECT_EQ(platform.messages, Lines(3, "This is not a valid channel"));
    EXPECT_EQ(platform.inputQueries.front().title, "Add new channel");
    EXPECT_EQ(platform.inputQueries.front().prompt, "Enter the name of the channel:");
    EXPECT_EQ(platform.inputQueries.front().preset, "#");
    window.Add1Click();
    window.Add1Click(); // the same channel again
    platform.clock.advance(20000);
    EXPECT_EQ(window.nappings.items(), Lines{"#clan"});
    EXPECT_EQ(linesOf(takeSent()),
              (Lines{"join #clan", "PRIVMSG #clan : Hi! I'm reporting a war to this channel.",
                     "PRIVMSG #clan : Type '!UHelp' to get a list of available commands."}));

    // With nothing selected, Remove sends nothing.
    window.Remove1Click(); // nothing selected
    EXPECT_EQ(takeSent(), "");
    ASSERT_TRUE(bot.JoinExtraChannel("#two"));
    takeSent();
    window.nappings.setItemIndex(0);
    // Item 0 is #clan. Remove parts it, and Remove all then parts the remaining #two; each part
    // carries the farewell text.
    window.Remove1Click();
    window.Removeall1Click();
    platform.clock.advance(20000);
    const std::string farewell = " :I'm off. That's all. Get me @ " + irc::homePageText();
    EXPECT_EQ(linesOf(takeSent()), (Lines{"part #clan" + farewell, "part #two" + farewell}));
    EXPECT_EQ(window.nappings.count(), 0);
}

TEST_F(ReceiveRules, ConnectWhileConnectedClosesWithoutQuitAndZeroesTheCounters) {
    connectAndRegister();
    receive(":Bob!b@h PRIVMSG #main :!uwar\r\n");
    bot.CountReport();
    EXPECT_EQ(panel(5), "1");
    EXPECT_EQ(bot.queriesCount, 1);
    // A second Connect click closes the link without a QUIT, sets both counters to zero and stops
    // the report timer.
    window.cmdConnectClick();
    EXPECT_EQ(takeSent(), "");
    EXPECT_EQ(panel(3), "offline");
    EXPECT_EQ(bot.queriesCount, 0);
    EXPECT_EQ(bot.reportsCount, 0);
    EXPECT_FALSE(bot.reporttimer.enabled());
    // Nobody connects again.
    platform.clock.advance(600000);
    EXPECT_EQ(driver().opens, 1);
}

TEST_F(ReceiveRules, ClosingTheWindowSaysGoodbyeOnlyWhenConnected) {
    // Closing while offline is allowed, and it sends nothing.
    EXPECT_TRUE(window.FormCloseQuery());
    connectAndRegister();
    EXPECT_TRUE(window.FormCloseQuery());
    EXPECT_EQ(takeSent(), "QUIT :I'm off. That's all. Get me @ " + irc::homePageText() + "\n");
    EXPECT_FALSE(socket().active());
    EXPECT_EQ(panel(3), "offline");
}

TEST_F(ReceiveRules, TheReportIntervalAndTheReporterHooks) {
    EXPECT_EQ(panel(1), "60 sec");
    // The slider position is in seconds: panel 1 shows "10 sec" and the timer runs at 10000 ms.
    window.timeselect.setPosition(10);
    EXPECT_EQ(panel(1), "10 sec");
    EXPECT_EQ(bot.reporttimer.interval(), 10000);
    connectAndRegister();
    const int before = reporter.ticks;
    platform.clock.advance(30000);
    // At a 10 s interval, 30 s gives exactly three reporter ticks.
    EXPECT_EQ(reporter.ticks - before, 3);
    // The temporary unique_ptr lives until the end of the full expression, so the reference it
    // yields stays valid for the whole call.
    window.TakeWarRecord(*std::make_unique<war::WarRecord>());
    EXPECT_EQ(reporter.records, 1);
}

} // namespace
