// The received byte stream cut into lines, the lines taken apart as IRC
// messages, and the texts the bot sends made safe and short enough.

#include "irc/IrcMessage.h"
#include "irc/IrcText.h"
#include "irc/LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using irc::LineSplitter;

std::vector<std::string> feedAll(LineSplitter& splitter, const std::vector<std::string>& reads) {
    std::vector<std::string> lines;
    for (const std::string& read : reads) {
        for (std::string& line : splitter.feed(read).lines) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

TEST(LineSplitter, LinesComeWholeAndInOrderWhereverTheStreamIsCut) {
    const std::string stream = ":srv NOTICE * :hello\r\nPING :12345\r\n:Bob!b@h PRIVMSG #c :!uwar\n"
                               ":Ann!a@h PRIVMSG #c :!uhelp\r\n";
    const std::vector<std::string> expected = {":srv NOTICE * :hello", "PING :12345",
                                               ":Bob!b@h PRIVMSG #c :!uwar",
                                               ":Ann!a@h PRIVMSG #c :!uhelp"};
    for (std::size_t a = 0; a <= stream.size(); ++a) {
        for (std::size_t b = a; b <= stream.size(); b += 7) {
            LineSplitter splitter;
            EXPECT_EQ(
                feedAll(splitter, {stream.substr(0, a), stream.substr(a, b - a), stream.substr(b)}),
                expected)
                << "cut at " << a << " and " << b;
        }
    }
    LineSplitter bytewise;
    std::vector<std::string> bytes;
    for (const char c : stream) {
        bytes.emplace_back(1, c);
    }
    EXPECT_EQ(feedAll(bytewise, bytes), expected);
}

TEST(LineSplitter, AnOverlongLineIsDroppedToItsEndAndTheNextOneKept) {
    LineSplitter splitter;
    const std::string longLine(LineSplitter::kMaxLine + 1, 'x');
    auto first = splitter.feed("PING :a\r\n" + longLine.substr(0, 5000));
    EXPECT_EQ(first.lines, std::vector<std::string>{"PING :a"});
    auto second = splitter.feed(longLine.substr(5000) + "tail\r\nPING :b\r\n");
    EXPECT_EQ(second.dropped, 1);
    EXPECT_EQ(second.lines, std::vector<std::string>{"PING :b"});
    // A line of exactly the limit is kept, even when its CR comes alone.
    const std::string full(LineSplitter::kMaxLine, 'y');
    EXPECT_EQ(splitter.feed(full + "\r").lines.size(), 0U);
    auto third = splitter.feed("\n");
    EXPECT_EQ(third.dropped, 0);
    EXPECT_EQ(third.lines, std::vector<std::string>{full});
    // The incomplete tail is forgotten by a new connection.
    (void)splitter.feed(":half of a li");
    splitter.reset();
    EXPECT_EQ(splitter.feed("ne\r\n").lines, std::vector<std::string>{"ne"});
}

TEST(IrcMessage, PrefixCommandAndParameters) {
    struct Case {
        std::string line;
        std::string prefix;
        std::string command;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"PING :12345", "", "PING", {"12345"}},
        {"ping LS2ab", "", "PING", {"LS2ab"}},
        {":Bob!bob@host PRIVMSG #clan :PING :not a ping",
         "Bob!bob@host",
         "PRIVMSG",
         {"#clan", "PING :not a ping"}},
        {":irc.example 005 bot TARGMAX=PRIVMSG:4 BOT=B :are supported",
         "irc.example",
         "005",
         {"bot", "TARGMAX=PRIVMSG:4", "BOT=B", "are supported"}},
        {"@time=2024-01-01T00:00:00Z :srv 001 bot :Welcome", "srv", "001", {"bot", "Welcome"}},
        {":srv  433  *  Bot :Nickname is already in use",
         "srv",
         "433",
         {"*", "Bot", "Nickname is already in use"}},
        {"ERROR :Closing Link: bot (Excess Flood)",
         "",
         "ERROR",
         {"Closing Link: bot (Excess Flood)"}},
        {":srv 001 bot :", "srv", "001", {"bot", ""}},
        {"", "", "", {}},
    };
    for (const Case& c : cases) {
        const irc::IrcMessage m = irc::parseMessage(c.line);
        EXPECT_EQ(m.prefix, c.prefix) << c.line;
        EXPECT_EQ(m.command, c.command) << c.line;
        EXPECT_EQ(m.params, c.params) << c.line;
    }
    EXPECT_EQ(irc::nickOf("Bob!bob@host"), "Bob");
    EXPECT_EQ(irc::nickOf("irc.example.net"), "");
    EXPECT_EQ(irc::parseMessage("PING").last(), "");
}

TEST(IrcText, CleaningLeavesNoLineEndOrNulInside) {
    EXPECT_EQ(irc::cleanText(std::string("Bob\r\nQUIT :bye\0x", 16)), "Bob  QUIT :bye x");
    EXPECT_EQ(irc::cleanText("\x03"
                             "4Red (12)"),
              "\x03"
              "4Red (12)");
}

TEST(IrcText, OneValidChannelOnly) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"#clan", true},
        {"&local", true},
        {"#" + std::string(49, 'a'), true},
        {"#" + std::string(50, 'a'), false},
        {"#", false},
        {"", false},
        {"clan", false},
        {"#a,#b", false},
        {"#my chan", false},
        {"#bell\x07", false},
        {"#clan\r\nQUIT", false},
        {"#\xc3\xa9t\xc3\xa9", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(irc::isValidChannel(c.name), c.valid) << c.name;
    }
    EXPECT_TRUE(irc::isValidTarget("Bob"));
    EXPECT_FALSE(irc::isValidTarget(""));
    EXPECT_FALSE(irc::isValidTarget(":Bob"));
    EXPECT_FALSE(irc::isValidTarget("Bob Ann"));
    EXPECT_FALSE(irc::isValidTarget("#"));
}

TEST(IrcText, ALongListSplitsAfterCommasAndKeepsItsColour) {
    std::string text = "\x03"
                       "4Red players are ";
    for (int i = 0; i < 40; ++i) {
        text +=
            "Player" + std::to_string(i) + " (Frags: " + std::to_string(i * 3) + "; Ping: 80), ";
    }
    const auto pieces = irc::splitText(text, 300);
    ASSERT_GT(pieces.size(), 1U);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].size(), 300U);
        EXPECT_TRUE(pieces[i].starts_with("\x03"
                                          "4"))
            << i;
        if (i + 1 < pieces.size()) {
            EXPECT_TRUE(pieces[i].ends_with(", ")) << pieces[i];
        }
        joined += i == 0 ? pieces[i] : pieces[i].substr(2);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(irc::splitText("short", 300), std::vector<std::string>{"short"});
    EXPECT_EQ(irc::leadingColour("\x03"
                                 "12,4text"),
              "\x03"
              "12,4");
    EXPECT_EQ(irc::leadingColour("\x03"
                                 "4,text"),
              "\x03"
              "4");
    EXPECT_EQ(irc::leadingColour("plain"), "");
}

TEST(IrcText, NoCutInsideAUtf8Character) {
    // Two-byte characters only, no ", ": every cut must fall between them.
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "\xc3\xa9";
    }
    for (std::size_t limit = 3; limit < 40; ++limit) {
        std::string joined;
        for (const std::string& piece : irc::splitText(text, limit)) {
            EXPECT_LE(piece.size(), limit);
            EXPECT_EQ(piece.size() % 2, 0U) << "cut inside a character at limit " << limit;
            joined += piece;
        }
        EXPECT_EQ(joined, text);
    }
    EXPECT_EQ(irc::cutAtCharacter("a\xe2\x82\xac", 3), "a");
    // Latin-1 bytes are characters of their own, even those that look like
    // the middle of a UTF-8 character.
    EXPECT_EQ(irc::cutAtCharacter("\xb0\xb0\xb0\xb0\xb0\xb0", 4), "\xb0\xb0\xb0\xb0");
}

} // namespace
