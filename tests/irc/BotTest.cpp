// The IRC bot on its own, without a window: configured with plain values,
// connected to the fake server, answering commands, and telling its
// listeners what happened. And the window as a view that follows a bot
// somebody else configures.

#include "IrcRig.h"

#include "irc/Bot.h"
#include "irc/IrcWindow.h"
#include "irc/WarReporter.h"

#include "support/FakePlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ircrig::linesOf;
using Lines = std::vector<std::string>;

// A bot on the fake platform with a war reporter attached, whose four signals are recorded so a
// test can check what the bot told its listeners and in what order.
class BotAlone : public ::testing::Test {
protected:
    // The wiring happens before any test configures or connects, so the first log line and the
    // first state change are caught; states keeps stateText() at each change, e.g. "IRC lookup",
    // "connecting", "connected".
    BotAlone() {
        bot.setReporter(&reporter);
        bot.log.connect([this](const std::string& line) { logged.push_back(line); });
        bot.chat.connect([this](const std::string& line) { chatted.push_back(line); });
        bot.stateChanged.connect([this] { states.push_back(bot.stateText()); });
        bot.countsChanged.connect([this] { ++countChanges; });
    }

    // A complete set with kidnapping off and a 30 s interval, which the bot turns into a 30000 ms
    // report timer; tests copy it and change one field.
    [[nodiscard]] static irc::BotSettings values() {
        irc::BotSettings s;
        s.server = "irc.example.net";
        s.port = 6668;
        s.channel = "#main";
        s.nickname = "Bot";
        s.allowKidnap = false;
        s.reportIntervalSeconds = 30;
        return s;
    }

    tk::TcpClientSocket& socket() { return bot.connection.irc; }
    // at() throws for a socket the platform never opened, so call this only after connect(); the
    // test of unusable values checks with find() first.
    fake::FakeTcpDriver& driver() { return *platform.tcp.at(&socket()); }
    // Moves the virtual clock a minute so the paced queue empties, then hands over and clears what
    // the driver got; the bot's timers see that minute too.
    std::string takeSent() {
        platform.clock.advance(60000); // everything queued leaves at its pace
        std::string out = driver().sent;
        driver().sent.clear();
        return out;
    }
    // The 001 welcome is what makes the bot count as registered; the lookup, connecting and
    // connected notices before it each change the state.
    void connectAndRegister() {
        bot.connect();
        socket().notifyLookup();
        socket().notifyConnecting();
        socket().notifyConnected();
        socket().notifyRead(":srv 001 Bot :Welcome\r\n");
    }
    [[nodiscard]] bool loggedHas(std::string_view text) const {
        for (const std::string& line : logged) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Members are built in this order: the bot takes the platform and the reporter takes the bot,
    // so the platform has to stay first.
    fake::FakePlatform platform;
    irc::Bot bot{platform};
    irc::WarReporter reporter{bot};
    Lines logged;
    Lines chatted;
    Lines states;
    int countChanges = 0;
};

TEST_F(BotAlone, ConnectsGreetsAnswersAndRefusesAKidnapWithoutAWindow) {
    bot.configure(values());
    EXPECT_EQ(bot.reporttimer.interval(), 30000);
    connectAndRegister();
    EXPECT_EQ(driver().openedHost, "irc.example.net");
    EXPECT_EQ(driver().openedPort, 6668);
    EXPECT_EQ(states, (Lines{"IRC lookup", "connecting", "connected"}));
    EXPECT_TRUE(bot.connected());
    EXPECT_TRUE(bot.reporttimer.enabled());
    EXPECT_EQ(linesOf(takeSent()),
              (Lines{"NICK Bot", "USER SKARVELL NOT YOU BUTME", "JOIN #main",
                     "PRIVMSG #main : Hi! I'm reporting a war to this channel.",
                     "PRIVMSG #main : Type '!UHelp' to get a list of available commands."}));
    // The server's lines reach the chat listeners in lower case.
    EXPECT_EQ(chatted, Lines{":srv 001 bot :welcome"}) << "the server's lines, lowered";
    chatted.clear();

    // Plain chat, a war query with no war, and a kidnap to another channel while kidnapping is
    // off: each of the two commands is answered by a NOTICE to its sender and counted, and
    // countsChanged fires once for each.
    socket().notifyRead(":Ann!a@h PRIVMSG #main :good game all\r\n"
                        ":Bob!b@h PRIVMSG #main :!uwar\r\n"
                        ":Cid!c@h PRIVMSG #main :!unap #elsewhere\r\n");
    EXPECT_EQ(linesOf(takeSent()),
              (Lines{"NOTICE Bob : Sorry, but there is no war going on at the moment!",
                     "NOTICE Cid : I'm sorry, but kidnapping is disabled."}));
    EXPECT_TRUE(bot.extraChannels().empty());
    EXPECT_EQ(bot.queriesCount, 2);
    EXPECT_EQ(countChanges, 2);
    EXPECT_EQ(chatted, Lines{":ann!a@h privmsg #main :good game all"});

    EXPECT_TRUE(loggedHas("Attemptimg to connect to: irc.example.net"));
    EXPECT_TRUE(loggedHas("Registered as Bot"));
    for (const std::string& line : logged) {
        EXPECT_EQ(line.find("good game"), std::string::npos) << "chat in the log: " << line;
        EXPECT_NE(line, "???");
    }
}

// Two bots with two log listeners each: every listener of a bot gets the same lines, and both bots
// log alike. No lookup notice is given here.
TEST_F(BotAlone, EveryLogListenerGetsTheSameLinesWhateverTheOrderOfWiring) {
    Lines first;
    Lines second;
    bot.log.connect([&](const std::string& line) { first.push_back(line); });
    bot.log.connect([&](const std::string& line) { second.push_back(line); });
    irc::Bot other{platform};
    Lines otherSecond;
    Lines otherFirst;
    other.log.connect([&](const std::string& line) { otherSecond.push_back(line); });
    other.log.connect([&](const std::string& line) { otherFirst.push_back(line); });

    for (irc::Bot* b : {&bot, &other}) {
        b->configure(values());
        b->connect();
        b->connection.irc.notifyConnecting();
        b->connection.irc.notifyConnected();
        b->connection.irc.notifyRead(":srv 001 Bot :Welcome\r\n");
        b->connection.irc.notifyDisconnected();
    }
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(otherFirst, otherSecond);
    EXPECT_EQ(first, otherFirst);
    EXPECT_TRUE(loggedHas("Connection ended: connection closed by the server"));
}

TEST_F(BotAlone, UnusableValuesAreNamedAndNothingConnects) {
    irc::BotSettings s = values();
    s.server = "   ";
    bot.configure(s);
    bot.connect();
    // Either the platform never made a driver for the socket or it never opened it.
    EXPECT_TRUE(platform.tcp.find(&socket()) == platform.tcp.end() || driver().opens == 0);
    EXPECT_EQ(logged, Lines{"No IRC server given"});
    EXPECT_EQ(bot.stateText(), "offline: no IRC server");

    // A report interval outside the track bar's range takes its nearer end.
    s.reportIntervalSeconds = 5000;
    // 5000 s lies above the range, so kMaxReportSeconds is stored and the timer takes it in
    // milliseconds.
    bot.configure(s);
    EXPECT_EQ(bot.settings().reportIntervalSeconds, irc::Bot::kMaxReportSeconds);
    EXPECT_EQ(bot.reporttimer.interval(), irc::Bot::kMaxReportSeconds * 1000);
}

TEST_F(BotAlone, AChangedIntervalTakesEffectWhileConnected) {
    bot.configure(values());
    connectAndRegister();
    irc::BotSettings s = values();
    s.reportIntervalSeconds = 120;
    // A new interval reaches the running timer at once; the other values wait for connect().
    bot.configure(s);
    EXPECT_TRUE(bot.reporttimer.enabled());
    EXPECT_EQ(bot.reporttimer.interval(), 120000);
    EXPECT_TRUE(bot.connected()) << "new values wait for the next connect()";

    // connect() on a standing connection starts a new one with the new values.
    s.port = 7000;
    bot.configure(s);
    bot.queriesCount = 3;
    // The queries count starts again at 0, and the report timer stays off until the new connection
    // registers.
    bot.connect();
    EXPECT_EQ(driver().opens, 2);
    EXPECT_EQ(driver().openedPort, 7000);
    EXPECT_EQ(bot.queriesCount, 0);
    EXPECT_FALSE(bot.reporttimer.enabled()) << "not connected yet";
}

TEST_F(BotAlone, LeavingSaysQuitFirstAndLetsTheServerCloseWithoutComingBack) {
    bot.configure(values());
    connectAndRegister();
    (void)takeSent();
    for (int i = 0; i < 20; ++i) {
        // Twenty lines are more than the first burst lets out, so some still wait when leave() is
        // called.
        bot.Say("report line " + std::to_string(i)); // more than leave at once
    }
    const std::string before = driver().sent;
    driver().sent.clear();
    // The QUIT skips the queue, and the lines still waiting are never sent; the socket stays open
    // until the server closes it.
    ASSERT_TRUE(bot.leave("bye"));
    EXPECT_EQ(driver().sent, "QUIT :bye\n") << "QUIT goes ahead of the lines that wait";
    EXPECT_NE(before.find("report line 0"), std::string::npos);
    EXPECT_TRUE(bot.socketOpen()) << "the server closes";
    platform.clock.advance(60000);
    EXPECT_EQ(driver().sent, "QUIT :bye\n") << "nothing follows the QUIT";

    const int opens = driver().opens;
    // After a leave the loss is final: no attempt to connect again even ten minutes on, and a
    // second leave() returns false.
    socket().notifyDisconnected();
    EXPECT_FALSE(bot.socketOpen());
    EXPECT_FALSE(bot.connection.active());
    platform.clock.advance(600000);
    EXPECT_EQ(driver().opens, opens) << "no attempt to connect again";
    EXPECT_FALSE(bot.leave("again")) << "not connected";
}

// The reporter service configures the bot itself; the window, where there is
// one, shows what the bot does.
class WindowFollowsBot : public BotAlone {
protected:
    // Built after the base's members, so the window takes a bot that already exists and shows
    // whatever configure() sets.
    irc::Tircform window{platform, bot};
};

TEST_F(WindowFollowsBot, TheIntervalKidnappingStateCountsAndChatShowInTheWindow) {
    bot.configure(values());
    EXPECT_FALSE(window.allowNaps.checked());
    // configure() alone moves the check box, the track bar to 30 and the interval panel, with no
    // click in the window.
    EXPECT_EQ(window.timeselect.position(), 30);
    EXPECT_EQ(window.statusbar.panel(irc::Tircform::kIntervalPanel).text, "30 sec");
    connectAndRegister();
    EXPECT_EQ(window.statusbar.panel(irc::Tircform::kStatePanel).text, "connected");
    socket().notifyRead(":Ann!a@h PRIVMSG #main :hello\r\n:Bob!b@h PRIVMSG #main :!uwar\r\n");
    const auto& history = window.IRCHistory.lines();
    const Lines tail(history.end() - 3, history.end());
    // The plain chat line is shown lowered, as the chat listeners get it; the war query's line is
    // not shown with its text.
    EXPECT_EQ(tail, (Lines{"???", ":ann!a@h privmsg #main :hello", "???"}));
    EXPECT_EQ(window.statusbar.panel(irc::Tircform::kQueriesPanel).text, "1");

    // The user's box changes the bot.
    window.allowNaps.setChecked(true);
    EXPECT_TRUE(bot.settings().allowKidnap);
    // Position 45 gives the bot's timer 45000 ms and the panel "45 sec".
    window.timeselect.setPosition(45);
    EXPECT_EQ(bot.reporttimer.interval(), 45000);
    EXPECT_EQ(window.statusbar.panel(irc::Tircform::kIntervalPanel).text, "45 sec");
}

TEST_F(WindowFollowsBot, ChannelsJoinedByTheBotKeepTheUsersSelection) {
    bot.configure(values());
    connectAndRegister();
    ASSERT_TRUE(bot.JoinExtraChannel("#a"));
    ASSERT_TRUE(bot.JoinExtraChannel("#b"));
    ASSERT_TRUE(bot.JoinExtraChannel("#c"));
    // Index 2 is #c; adding #d at the end keeps it, and after #a leaves, #c is at index 1 and the
    // selection follows it.
    window.nappings.setItemIndex(2);
    EXPECT_EQ(bot.KidnapTo("#d"), irc::Bot::Kidnapping::Joined);
    EXPECT_EQ(window.nappings.items(), (Lines{"#a", "#b", "#c", "#d"}));
    EXPECT_EQ(window.nappings.itemIndex(), 2);
    bot.leaveExtraChannel(0);
    EXPECT_EQ(window.nappings.items(), (Lines{"#b", "#c", "#d"}));
    EXPECT_EQ(window.nappings.itemIndex(), 1) << "the selection moves with #c";
    // Removes the selected #c from the bot, which leaves nothing selected (-1); Removeall1Click
    // then empties both the bot and the list.
    window.Remove1Click();
    EXPECT_EQ(bot.extraChannels(), (Lines{"#b", "#d"}));
    EXPECT_EQ(window.nappings.itemIndex(), -1);
    window.Removeall1Click();
    EXPECT_TRUE(bot.extraChannels().empty());
    EXPECT_TRUE(window.nappings.items().empty());
}

} // namespace
