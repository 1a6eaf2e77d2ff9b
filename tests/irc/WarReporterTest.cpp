// The war reporter on the fake platform: the four report lines and their
// gains against the previous report, the timed reports and the commands,
// as they leave the window.

#include "IrcRig.h"
#include "WarBuilder.h"

#include "irc/HomePage.h"
#include "irc/WarReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using ircrig::IrcRig;
using ircrig::linesOf;
using Lines = std::vector<std::string>;

constexpr char kC = 3; // the colour code

std::string c(std::string_view rest) {
    return std::string(1, kC) + std::string(rest);
}

using ircrig::WarBuilder;

class WarReporterTest : public IrcRig {
protected:
    WarReporterTest() { bot.setReporter(&warReporter); }

    void take(const WarBuilder& w) { window.TakeWarRecord(*w.record); }
    // What the window sent since the last call, once its queue has let it all
    // out.
    Lines sent() {
        for (int i = 0; i < 600 && bot.connection.queued() > 0; ++i) {
            platform.clock.advance(1000);
        }
        EXPECT_EQ(bot.connection.queued(), 0U);
        return linesOf(takeSent());
    }
    // Connects and registers, then stops the report timer (the test ticks
    // by hand) and forgets what was sent so far.
    void connectQuietly() {
        connectAndRegister();
        bot.reporttimer.setEnabled(false);
        (void)sent();
    }
    // Line 1 of a report.
    std::string firstLine() { return warReporter.BuildWarReport().at(0); }

    irc::WarReporter warReporter{bot};
};

TEST_F(WarReporterTest, TheFourLinesWithTheirColoursNamesTimeAndPlayers) {
    WarBuilder w;
    w.sample(7, 9).player("Ann", 0, 4, 50).player("Bo", 1, 9, 120).player("Cy", 0, 3, 80);
    w.player("Spectator", 2, 0, 10);
    w.record->levelSeconds = 125;
    take(w);
    (void)warReporter.BuildWarReport();
    w.sample(12, 9);
    take(w);
    EXPECT_EQ(warReporter.BuildWarReport(),
              (Lines{c("04Red (12 Frags [+5])") + c(" vs. ") + c("02Blue (9 Frags [ 0])") + c(""),
                     "Current map is 'CTF-Face'; about 02:05 minutes played since map started",
                     c("04Red players are Ann (Frags: 4; Ping: 50), Cy (Frags: 3; Ping: 80), "),
                     c("02Blue players are Bo (Frags: 9; Ping: 120), ")}));
    EXPECT_EQ(bot.reportsCount, 2);
    EXPECT_EQ(panel(5), "2");
}

TEST_F(WarReporterTest, TimeTextsNamesAndEmptyTeams) {
    struct Case {
        std::int32_t seconds;
        std::int32_t limit;
        std::string teamA, teamB;
        std::string line1Start, line2, line3, line4;
    };
    const std::vector<Case> cases = {
        {125, 0, "", "", c("04Red (0 Frags"),
         "Current map is 'CTF-Face'; about 02:05 minutes played since map started",
         c("04Red players are "), c("02Blue players are ")},
        {61, 20, "Clan", "Guests", c("04Clan (0 Frags"),
         "Current map is 'CTF-Face'; about 18:59 minutes to play until map ends",
         c("04Clan players are "), c("02Guests players are ")},
        // A name that starts with a digit would be read as part of the
        // colour number: the two-digit colour keeps it apart.
        {0, 0, "1st", "2nd", c("041st (0 Frags"),
         "Current map is 'CTF-Face'; about 00:00 minutes played since map started",
         c("041st players are "), c("022nd players are ")},
        // Names as the game has them (Latin-1) go out as UTF-8, without
        // control characters that would change the colours.
        {0, 0, "Cl\xe4n",
         "B\x03"
         "5x",
         c("04Cl\xc3\xa4n (0 Frags"),
         "Current map is 'CTF-Face'; about 00:00 minutes played since map started",
         c("04Cl\xc3\xa4n players are "), c("02B 5x players are ")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line2);
        WarBuilder w;
        w.sample(0, 0);
        w.record->levelSeconds = k.seconds;
        w.record->timelimit = k.limit;
        w.record->teamAName = k.teamA;
        w.record->teamBName = k.teamB;
        take(w);
        const Lines lines = warReporter.BuildWarReport();
        EXPECT_EQ(lines.at(0).rfind(k.line1Start, 0), 0U) << lines.at(0);
        EXPECT_EQ(lines.at(1), k.line2);
        EXPECT_EQ(lines.at(2), k.line3);
        EXPECT_EQ(lines.at(3), k.line4);
    }
}

TEST_F(WarReporterTest, GainsCountFromThePreviousReportOfTheSameRecord) {
    // The first report of the run measures from the war's first sample.
    WarBuilder w;
    w.sample(3, 4).sample(8, 4);
    take(w);
    EXPECT_EQ(firstLine(),
              c("04Red (8 Frags [+5])") + c(" vs. ") + c("02Blue (4 Frags [ 0])") + c(""));
    // Two reports in a row: nothing new.
    EXPECT_EQ(firstLine(),
              c("04Red (8 Frags [ 0])") + c(" vs. ") + c("02Blue (4 Frags [ 0])") + c(""));
    // A team that lost frags; frags of players who left still count.
    w.sample(6, 10, 2);
    take(w);
    EXPECT_EQ(firstLine(),
              c("04Red (6 Frags [ -2])") + c(" vs. ") + c("02Blue (10 Frags [+6])") + c(""));

    // A new record (a new war, or a level restart) gives gains of 0 however
    // its totals compare, then counts from its own samples.
    WarBuilder next;
    next.record->serial = 2;
    for (const std::int32_t red : {2, 5, 9, 15, 20}) {
        next.sample(red, 1); // more samples than the old record had
    }
    take(next);
    EXPECT_EQ(firstLine(),
              c("04Red (20 Frags [ 0])") + c(" vs. ") + c("02Blue (1 Frags [ 0])") + c(""));
    next.sample(21, 5);
    take(next);
    EXPECT_EQ(firstLine(),
              c("04Red (21 Frags [+1])") + c(" vs. ") + c("02Blue (5 Frags [+4])") + c(""));

    // The same serial with fewer samples than at the previous report is no
    // continuation of it.
    WarBuilder fewer;
    fewer.record->serial = 2;
    fewer.sample(30, 30);
    take(fewer);
    EXPECT_EQ(firstLine(),
              c("04Red (30 Frags [ 0])") + c(" vs. ") + c("02Blue (30 Frags [ 0])") + c(""));
}

TEST_F(WarReporterTest, ALongThinnedLevelStillGivesTheRightGains) {
    WarBuilder w;
    for (int i = 0; i < 1000; ++i) {
        w.sample(i, 2 * i);
    }
    ASSERT_GT(w.record->redSeries.stride, 1) << "the series was not thinned";
    take(w);
    EXPECT_EQ(firstLine(), c("04Red (999 Frags [+999])") + c(" vs. ") +
                               c("02Blue (1998 Frags [+1998])") + c(""));
    for (int i = 1000; i < 2501; ++i) {
        w.sample(i, 2 * i);
    }
    take(w);
    EXPECT_EQ(firstLine(), c("04Red (2500 Frags [+1501])") + c(" vs. ") +
                               c("02Blue (5000 Frags [+3002])") + c(""));
}

TEST_F(WarReporterTest, TimedReportsGoToEveryChannelOnlyWhileConnectedWithAWar) {
    WarBuilder w;
    w.sample(1, 2).player("Ann", 0, 1, 40);
    take(w);
    warReporter.reporttimerTimer(); // not connected
    EXPECT_EQ(bot.reportsCount, 0);

    // The window's timer drives it at the chosen interval.
    window.timeselect.setPosition(10);
    connectAndRegister();
    EXPECT_GE(bot.reportsCount, 1);
    const int ticked = bot.reportsCount;
    platform.clock.advance(10000);
    EXPECT_EQ(bot.reportsCount, ticked + 1);
    bot.reporttimer.setEnabled(false);
    (void)sent();
    bot.reportsCount = 0;
    ASSERT_TRUE(bot.JoinExtraChannel("#extra"));
    EXPECT_EQ(sent(), Lines{"join #extra"});
    warReporter.reporttimerTimer();
    const std::string line1 =
        c("04Red (1 Frags [ 0])") + c(" vs. ") + c("02Blue (2 Frags [ 0])") + c("");
    const std::string line2 =
        "Current map is 'CTF-Face'; about 00:00 minutes played since map started";
    const std::string line3 = c("04Red players are Ann (Frags: 1; Ping: 40), ");
    const std::string line4 = c("02Blue players are ");
    EXPECT_EQ(sent(), (Lines{"PRIVMSG #main : " + line1, "PRIVMSG #extra : " + line1,
                             "PRIVMSG #main : " + line2, "PRIVMSG #extra : " + line2,
                             "PRIVMSG #main : " + line3, "PRIVMSG #extra : " + line3,
                             "PRIVMSG #main : " + line4, "PRIVMSG #extra : " + line4}));
    EXPECT_EQ(bot.reportsCount, 1);

    w.record->active = false;
    take(w);
    warReporter.reporttimerTimer();
    EXPECT_EQ(sent(), Lines{});
    EXPECT_EQ(bot.reportsCount, 1);
}

// The total and the gain of one team in line 1 of a report ("(8 Frags [+5])").
struct TeamFigures {
    std::int64_t total = 0;
    std::int64_t gain = 0;
};

TeamFigures redFigures(const std::string& line) {
    const std::size_t open = line.find(" (");
    const std::size_t bracket = line.find(" Frags [");
    if (open == std::string::npos || bracket == std::string::npos) {
        ADD_FAILURE() << "no figures in " << line;
        return {};
    }
    std::string gain = line.substr(bracket + 8, line.find(']', bracket) - bracket - 8);
    if (!gain.empty() && (gain.front() == '+' || gain.front() == ' ')) {
        gain.erase(0, 1);
    }
    return {std::stoll(line.substr(open + 2, bracket - open - 2)), std::stoll(gain)};
}

// At the shortest interval with three channels a report of twelve lines
// takes longer to leave than the interval: the ticks that find the previous
// report still waiting are held back instead of piling reports up.
TEST_F(WarReporterTest, TimedReportsAtAPaceSlowerThanTheIntervalAreHeldBackNotPiledUp) {
    WarBuilder w;
    std::int32_t red = 0;
    w.sample(red, 0).player("Ann", 0, 1, 40).player("Bob", 1, 2, 50);
    take(w);
    connectQuietly();
    ASSERT_TRUE(bot.JoinExtraChannel("#second"));
    ASSERT_TRUE(bot.JoinExtraChannel("#third"));
    (void)sent();
    const Lines channels{"#main", "#second", "#third"};
    bot.reportsCount = 0;
    window.timeselect.setPosition(10);
    bot.reporttimer.setEnabled(true);

    std::size_t mostQueued = 0;
    bool asked = false;
    for (int ms = 500; ms <= 10 * 60 * 1000; ms += 500) {
        platform.clock.advance(500);
        if (ms % 2000 == 0) {
            w.sample(++red, 0); // the war goes on between and during reports
            take(w);
        }
        if (ms % 60000 == 0) {
            receive(":srv PONG srv :skarvell\r\n"); // a link that is alive
        }
        // Halfway, while a report is on its way, somebody asks for one.
        if (!asked && ms >= 5 * 60 * 1000 && bot.reportWaiting()) {
            receive(":Bob!b@h PRIVMSG #main :!uwar\r\n");
            asked = true;
        }
        mostQueued = std::max(mostQueued, bot.connection.queued());
    }
    bot.reporttimer.setEnabled(false);
    ASSERT_TRUE(asked) << "no report was ever on its way";
    const Lines lines = sent();

    // No more than one report and the command's answer ever waited.
    EXPECT_LE(mostQueued, 4 * channels.size() + 4);
    // Each report arrives whole: its four lines, each to every channel in
    // turn, never mixed with another report.
    Lines firstLines; // line 1 of every report, channel or private, as sent
    Lines answer;
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].rfind("NOTICE Bob : ", 0) == 0) {
            answer.push_back(lines[i].substr(13));
            if (answer.size() == 1) {
                firstLines.push_back(answer[0]);
            }
            ++i;
            continue;
        }
        ASSERT_LE(i + 4 * channels.size(), lines.size()) << "a report cut short at " << i;
        const std::string head = "PRIVMSG " + channels[0] + " : ";
        ASSERT_EQ(lines[i].rfind(head, 0), 0U) << lines[i];
        firstLines.push_back(lines[i].substr(head.size()));
        const std::string starts[] = {"", "Current map is ", c("04Red players are "),
                                      c("02Blue players are ")};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string text = lines[i].substr(head.size());
            ASSERT_EQ(text.rfind(starts[k], 0), 0U) << "line " << k + 1 << ": " << text;
            for (const std::string& channel : channels) {
                ASSERT_EQ(lines[i], "PRIVMSG " + channel + " : " + text) << i;
                ++i;
            }
        }
    }
    // The answer to !uwar: whole, not dropped.
    ASSERT_EQ(answer.size(), 4U) << ::testing::PrintToString(lines);
    EXPECT_EQ(answer[1].rfind("Current map is ", 0), 0U);

    // Held-back ticks built nothing; the reports that went still came
    // several times a minute.
    const auto reports = static_cast<int>(firstLines.size());
    EXPECT_EQ(bot.reportsCount, reports);
    EXPECT_GE(reports, 15);
    EXPECT_LT(reports, 50);
    // The gains of every report cover the whole time since the one before,
    // held-back ticks included: together they are the war's whole gain. The
    // answer waits behind the reports, so it is put back where it was built:
    // the totals only grow, and of two equal ones the later shows no gain.
    std::vector<std::pair<TeamFigures, std::string>> built;
    for (const std::string& line : firstLines) {
        built.emplace_back(redFigures(line), line);
    }
    std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) {
        return a.first.total != b.first.total ? a.first.total < b.first.total
                                              : a.first.gain > b.first.gain;
    });
    std::int64_t previous = 0;
    for (const auto& [figures, line] : built) {
        EXPECT_EQ(figures.gain, figures.total - previous) << line;
        previous = figures.total;
    }
    EXPECT_GT(previous, 250);
    // The history says it once, and drops nothing.
    int told = 0;
    for (const std::string& line : window.IRCHistory.lines()) {
        told += line.find("Reports held back") != std::string::npos ? 1 : 0;
        EXPECT_EQ(line.find("dropped"), std::string::npos) << line;
    }
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(historyHas("the lines of one report longer than 10 sec"));

    // At an interval the server's pace keeps up with, every tick reports.
    window.timeselect.setPosition(60);
    bot.reporttimer.setEnabled(true);
    for (int minute = 0; minute < 5; ++minute) {
        platform.clock.advance(60000);
        receive(":srv PONG srv :skarvell\r\n");
    }
    EXPECT_EQ(bot.reportsCount, reports + 5);
    EXPECT_FALSE(historyHas("longer than 60 sec"));
}

TEST_F(WarReporterTest, UwarAnswersTheSenderWithTheReportOrTheSorryText) {
    connectQuietly();
    receive(":Bob!b@h PRIVMSG #main :!uwar\r\n");
    EXPECT_EQ(sent(), Lines{"NOTICE Bob : Sorry, but there is no war going on at the moment!"});
    EXPECT_EQ(bot.reportsCount, 0);
    EXPECT_EQ(bot.queriesCount, 1);

    WarBuilder w;
    w.sample(5, 6);
    take(w);
    platform.clock.advance(10000); // one answer per 10 s to each user
    receive(":Bob!b@h PRIVMSG Bot :!UWAR\r\n");
    const Lines lines = sent();
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0], "NOTICE Bob : " + c("04Red (5 Frags [ 0])") + c(" vs. ") +
                            c("02Blue (6 Frags [ 0])") + c(""));
    EXPECT_EQ(lines[1], "NOTICE Bob : Current map is 'CTF-Face'; about 00:00 minutes played "
                        "since map started");
    // A full report: it counts and moves the baseline.
    EXPECT_EQ(bot.reportsCount, 1);
    w.sample(7, 6);
    take(w);
    EXPECT_EQ(firstLine(),
              c("04Red (7 Frags [+2])") + c(" vs. ") + c("02Blue (6 Frags [ 0])") + c(""));
}

TEST_F(WarReporterTest, HelpHasTheKidnapLineOnlyWhileKidnappingIsAllowed) {
    connectQuietly();
    const std::string to = "NOTICE Ann : ";
    Lines full = {to + "Here is a list of all commands I understand:",
                  to + " ",
                  to + "!uhelp : Shows the list you are currently reading",
                  to + "!uwar  : Shows all information about the current war.",
                  to + "!unap #channel : Get a clone of me into the channel #channel.",
                  to + "More commands will follow soon.",
                  to + " ",
                  to + "You want me? Get me @ " + irc::homePageText() + "!"};
    receive(":Ann!a@h PRIVMSG #main :!uhelp\r\n");
    EXPECT_EQ(sent(), full);

    window.allowNaps.setChecked(false);
    platform.clock.advance(10000);
    receive(":Ann!a@h PRIVMSG #main :!uhelp\r\n");
    full.erase(full.begin() + 4);
    EXPECT_EQ(sent(), full);
    platform.clock.advance(10000);
    receive(":Ann!a@h PRIVMSG #main :!unap #clan\r\n");
    EXPECT_EQ(sent(), Lines{"NOTICE Ann : I'm sorry, but kidnapping is disabled."});
    EXPECT_TRUE(window.nappings.items().empty());
}

TEST_F(WarReporterTest, KidnapJoinsTellsTheSenderAndGreetsTheChannel) {
    connectQuietly();
    receive(":Bob!b@h PRIVMSG #main :!unap #Clan\r\n");
    EXPECT_EQ(sent(),
              (Lines{"join #clan", "NOTICE Bob : You kidnapped me to:", "NOTICE Bob : #clan",
                     "PRIVMSG #clan : Hi! I'm reporting a war to this channel.",
                     "PRIVMSG #clan : Bob kidnapped me to this channel.",
                     "PRIVMSG #clan : Type '!UHelp' to get a list of available commands."}));
    EXPECT_EQ(window.nappings.items(), Lines{"#clan"});
}

// A user may bring the bot to ten extra channels at most, and never to a
// channel it is in already (the main one included, in any letter case).
TEST_F(WarReporterTest, KidnappingStopsAtTenExtraChannelsAndNeverJoinsTwice) {
    connectQuietly();
    int sender = 0;
    // The answers to one kidnap command from a sender of its own.
    auto kidnap = [&](const std::string& channel) {
        const std::string nick = "U" + std::to_string(++sender);
        receive(":" + nick + "!u@h PRIVMSG #main :!unap " + channel + "\r\n");
        Lines out;
        for (const std::string& line : sent()) {
            out.push_back(line.rfind("NOTICE " + nick + " : ", 0) == 0
                              ? "to sender: " + line.substr(10 + nick.size())
                              : line);
        }
        return out;
    };
    EXPECT_EQ(kidnap("#MAIN"), Lines{"to sender: I'm in #main already."});
    for (int i = 1; i <= 10; ++i) {
        const std::string channel = "#c" + std::to_string(i);
        const Lines out = kidnap(channel);
        ASSERT_EQ(out.size(), 6U) << ::testing::PrintToString(out);
        EXPECT_EQ(out[0], "join " + channel);
        EXPECT_EQ(out[2], "to sender: " + channel);
    }
    EXPECT_EQ(kidnap("#C3"), Lines{"to sender: I'm in #c3 already."});
    EXPECT_EQ(kidnap("#c11"),
              Lines{"to sender: Sorry, I'm in 10 extra channels already: no more kidnapping."});
    EXPECT_EQ(window.nappings.count(), 10);
    // The user removes one: room for one more.
    window.nappings.setItemIndex(0);
    window.Remove1Click();
    (void)sent();
    EXPECT_EQ(kidnap("#c11").at(0), "join #c11");
    EXPECT_EQ(window.nappings.count(), 10);
}

// The war hands over a stopped record (not active) when it ends: from then
// on no timed report, and !uwar is answered with the sorry text.
TEST_F(WarReporterTest, AStoppedWarIsNeitherReportedNorAnswered) {
    WarBuilder w;
    w.sample(3, 4).player("Ann", 0, 3, 40);
    take(w);
    connectQuietly();
    bot.reportsCount = 0;
    bot.reporttimer.setEnabled(true);
    platform.clock.advance(60000);
    EXPECT_EQ(sent().size(), 4U);
    EXPECT_EQ(bot.reportsCount, 1);

    w.sample(5, 4);
    w.record->active = false;
    take(w);
    receive(":srv PONG srv :skarvell\r\n"); // a link that is alive
    platform.clock.advance(3 * 60000);
    EXPECT_EQ(sent(), Lines{});
    receive(":Bob!b@h PRIVMSG #main :!uwar\r\n");
    EXPECT_EQ(sent(), Lines{"NOTICE Bob : Sorry, but there is no war going on at the moment!"});
    EXPECT_EQ(bot.reportsCount, 1);
}

TEST_F(WarReporterTest, KidnapToWhatIsNoChannelIsRefused) {
    connectQuietly();
    for (const std::string text : {"!unap", "!unap clan", "!unap #", "!unap #a b",
                                   "!unap #clan,#other", "!unap #clan\rJOIN #evil"}) {
        SCOPED_TRACE(text);
        platform.clock.advance(10000);
        receive(":Bob!b@h PRIVMSG #main :" + text + "\r\n");
        EXPECT_EQ(sent(), Lines{"NOTICE Bob : This is not a valid channel"});
    }
    EXPECT_TRUE(window.nappings.items().empty());
}

TEST_F(WarReporterTest, TheNameQueryIsAnsweredWhereItWasAsked) {
    connectQuietly();
    const std::string second = "I'm reporting a war to this channel. For getting a list of "
                               "available commands just type \"!Uhelp\".";
    receive(":Ann!a@h PRIVMSG #vrntest :Skarvell?\r\n");
    EXPECT_EQ(sent(), (Lines{"PRIVMSG #vrntest : Ann, me is Skarvell - " + irc::homePageText(),
                             "PRIVMSG #vrntest : " + second}));
    EXPECT_TRUE(historyHas("Skarvell?"));
    EXPECT_EQ(bot.queriesCount, 0);
    // Asked in a private message: answered to the one who asked, by
    // NOTICE, even when the text names a channel.
    platform.clock.advance(10000);
    receive(":Ann!a@h PRIVMSG Bot :skarvell? #elsewhere\r\n");
    EXPECT_EQ(sent(), (Lines{"NOTICE Ann : Ann, me is Skarvell - " + irc::homePageText(),
                             "NOTICE Ann : " + second}));
}

TEST_F(WarReporterTest, PlayerDetailsGiveTheFragsOfEachPlayersLatestSample) {
    WarBuilder w;
    w.sample(0, 0).player("Ann", 0, 9, 40, 7).player("Bo", 1, 2, 90, 3);
    take(w);
    connectQuietly();
    receive(":Cy!c@h PRIVMSG #main :!uplayer\r\n");
    EXPECT_EQ(sent(), (Lines{"NOTICE Cy : Detailed Player Information:",
                             "NOTICE Cy : Ann : 7 frags", "NOTICE Cy : Bo : 3 frags"}));
}

TEST_F(WarReporterTest, AFortyPlayerReportIsSplitIntoLinesAServerTakes) {
    WarBuilder w;
    w.sample(100, 100);
    Lines names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("Player_with_a_long_name_" + std::to_string(100 + i));
        w.player(names.back(), i % 2, i, 100 + i);
    }
    take(w);
    connectQuietly();
    warReporter.reporttimerTimer();
    const Lines lines = sent();
    EXPECT_GT(lines.size(), 4U);
    std::string all;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size() + 2, 512U) << line;
        ASSERT_EQ(line.rfind("PRIVMSG #main : ", 0), 0U) << line;
        const std::string text = line.substr(16);
        EXPECT_TRUE(text.rfind(c("04"), 0) == 0 || text.rfind(c("02"), 0) == 0 ||
                    text.rfind("Current map", 0) == 0)
            << "every piece starts in its team's colour: " << line;
        all += text;
    }
    for (const std::string& name : names) {
        EXPECT_NE(all.find(name + " (Frags: "), std::string::npos) << name;
    }
}

TEST_F(WarReporterTest, NoTextFromAServerOrAPlayerStartsALineOfItsOwn) {
    WarBuilder w;
    w.sample(1, 1)
        .player("Evil\r\nQUIT :bye", 0, 1, 1)
        .player(std::string("Null\0JOIN #x", 12), 1, 1, 1);
    w.record->map = "Map\nPART #main";
    w.record->teamAName = "A\r\nKICK";
    take(w);
    connectQuietly();
    warReporter.reporttimerTimer();
    receive(":Cy!c@h PRIVMSG #main :!uplayer\r\n");
    const Lines lines = sent();
    EXPECT_EQ(lines.size(), 7U) << ::testing::PrintToString(lines);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("PRIVMSG #main : ") || line.starts_with("NOTICE Cy : "))
            << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        EXPECT_EQ(line.find('\0'), std::string::npos) << line;
    }
}

} // namespace

namespace {

// "!useason [clan]" is answered with the lines the night's hook gives, as a
// NOTICE to the asker, one answer per 10 s like every command; the help
// lists it while there is a season to answer from.
TEST_F(WarReporterTest, TheSeasonIsAnsweredToTheAskerFromTheHook) {
    connectQuietly();
    receive(":Ann!a@h PRIVMSG #main :!useason\r\n");
    EXPECT_EQ(sent(), Lines{"NOTICE Ann : Sorry Ann, this reporter keeps no season."});

    std::vector<std::string> asked;
    bot.seasonLines = [&](const std::string& clan) {
        asked.push_back(clan);
        return Lines{"[SK] this season: wars 2-0-1", "Last war: [SK] 2 : 1 =DoA= on 2026-12-12"};
    };
    platform.clock.advance(10000);
    receive(":Ann!a@h PRIVMSG #main :Bot: !USEASON  \x02[SK]\x02 \r\n");
    EXPECT_EQ(sent(), (Lines{"NOTICE Ann : [SK] this season: wars 2-0-1",
                             "NOTICE Ann : Last war: [SK] 2 : 1 =DoA= on 2026-12-12"}));
    receive(":Ann!a@h PRIVMSG #main :!useason\r\n"); // too soon
    EXPECT_EQ(sent(), Lines{});
    receive(":Bob!b@h PRIVMSG Bot :!useason\r\n");
    EXPECT_EQ(sent().size(), 2U);
    EXPECT_EQ(asked, (Lines{"[SK]", ""}));
    EXPECT_EQ(bot.queriesCount, 3);

    platform.clock.advance(10000);
    receive(":Ann!a@h PRIVMSG #main :!uhelp\r\n");
    const Lines help = sent();
    ASSERT_EQ(help.size(), 9U);
    EXPECT_EQ(help[4], "NOTICE Ann : !useason [clan] : Shows the clan's record of the season.");
    EXPECT_EQ(help[5],
              "NOTICE Ann : !unap #channel : Get a clone of me into the channel #channel.");
}

} // namespace
