// The received byte stream cut into lines, the lines taken apart as IRC
// messages, and the texts the bot sends made safe and short enough.

#include "irc/IrcMessage.h"
#include "irc/IrcText.h"
#include "irc/LineSplitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using irc::LineSplitter;

// Each read goes to the same splitter in turn, so a line that spans reads only comes out once its
// end arrives. The collected lines keep their order across reads.
std::vector<std::string> feedAll(LineSplitter& splitter, const std::vector<std::string>& reads) {
    std::vector<std::string> lines;
    for (const std::string& read : reads) {
        for (std::string& line : splitter.feed(read).lines) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The stream mixes CRLF and bare LF endings, and the expected lines carry neither.
TEST(LineSplitter, LinesComeWholeAndInOrderWhereverTheStreamIsCut) {
    const std::string stream = ":srv NOTICE * :hello\r\nPING :12345\r\n:Bob!b@h PRIVMSG #c :!uwar\n"
                               ":Ann!a@h PRIVMSG #c :!uhelp\r\n";
    const std::vector<std::string> expected = {":srv NOTICE * :hello", "PING :12345",
                                               ":Bob!b@h PRIVMSG #c :!uwar",
                                               ":Ann!a@h PRIVMSG #c :!uhelp"};
    // Each (a, b) pair cuts the stream into three reads, any of which may be empty. For example, a
    // = 3 and b = 10 give ":sr", "v NOTI" and the rest, while a = b = 0 gives two empty reads and
    // then the whole stream.
    for (std::size_t a = 0; a <= stream.size(); ++a) {
        for (std::size_t b = a; b <= stream.size(); b += 7) {
            LineSplitter splitter;
            EXPECT_EQ(
                feedAll(splitter, {stream.substr(0, a), stream.substr(a, b - a), stream.substr(b)}),
                expected)
                << "cut at " << a << " and " << b;
        }
    }
    // With one byte per read, every CR and its LF arrive in separate calls, and so does every
    // other byte of every line.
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
    // The overlong line arrives over two reads: its first 5000 bytes here, and the rest with
    // "tail" next. The splitter must therefore remember across calls that it is discarding.
    auto first = splitter.feed("PING :a\r\n" + longLine.substr(0, 5000));
    EXPECT_EQ(first.lines, std::vector<std::string>{"PING :a"});
    auto second = splitter.feed(longLine.substr(5000) + "tail\r\nPING :b\r\n");
    // The whole overlong line, "tail" included, counts as one dropped line. The PING after it
    // survives.
    EXPECT_EQ(second.dropped, 1);
    EXPECT_EQ(second.lines, std::vector<std::string>{"PING :b"});
    // A line of exactly the limit is kept, even when its CR comes alone.
    const std::string full(LineSplitter::kMaxLine, 'y');
    // The LF has not arrived, so no line is out yet, and the held CR must not push the line past
    // the limit.
    EXPECT_EQ(splitter.feed(full + "\r").lines.size(), 0U);
    auto third = splitter.feed("\n");
    EXPECT_EQ(third.dropped, 0);
    EXPECT_EQ(third.lines, std::vector<std::string>{full});
    // The incomplete tail is forgotten by a new connection.
    (void)splitter.feed(":half of a li");
    splitter.reset();
    // Only "ne" comes out, so reset discarded ":half of a li".
    EXPECT_EQ(splitter.feed("ne\r\n").lines, std::vector<std::string>{"ne"});
}

// The cases expect the command to be upper-cased ("ping" becomes "PING") and a leading "@..." tag
// section to be skipped. Runs of spaces separate parameters like one space does. Everything after
// " :" is one parameter, colons included, even when it is empty.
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
    // The nickname is what comes before '!'. A server name has no '!' and so gives an empty
    // nickname.
    EXPECT_EQ(irc::nickOf("Bob!bob@host"), "Bob");
    EXPECT_EQ(irc::nickOf("irc.example.net"), "");
    // With no parameters at all, last() expects an empty string rather than a failure.
    EXPECT_EQ(irc::parseMessage("PING").last(), "");
}

TEST(IrcText, CleaningLeavesNoLineEndOrNulInside) {
    // The explicit length 16 keeps the NUL inside the string. CR, LF and NUL each become a space:
    // "Bob", two spaces, "QUIT :bye", one space, "x".
    EXPECT_EQ(irc::cleanText(std::string("Bob\r\nQUIT :bye\0x", 16)), "Bob  QUIT :bye x");
    // The colour control byte is not a line end, so it passes through unchanged.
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
    // The cases expect a '#' or '&' start and at most 50 bytes in all ('#' plus 49 passes, plus 50
    // fails). A bare prefix fails, as do a comma, space, BEL or CR/LF inside. Bytes above 0x7F are
    // accepted.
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
    // A target must be non-empty, must not start with ':' and must have no space. A lone "#" is
    // rejected like an empty channel.
    EXPECT_TRUE(irc::isValidTarget("Bob"));
    EXPECT_FALSE(irc::isValidTarget(""));
    EXPECT_FALSE(irc::isValidTarget(":Bob"));
    EXPECT_FALSE(irc::isValidTarget("Bob Ann"));
    EXPECT_FALSE(irc::isValidTarget("#"));
}

TEST(IrcText, ALongListSplitsAfterCommasAndKeepsItsColour) {
    std::string text = "\x03"
                       "04Red players are ";
    for (int i = 0; i < 40; ++i) {
        text +=
            "Player" + std::to_string(i) + " (Frags: " + std::to_string(i * 3) + "; Ping: 80), ";
    }
    // The text is far over 300 bytes, and its only comma breaks are the ", " after each player.
    const auto pieces = irc::splitText(text, 300);
    ASSERT_GT(pieces.size(), 1U);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].size(), 300U);
        EXPECT_TRUE(pieces[i].starts_with("\x03"
                                          "04"))
            << i;
        if (i + 1 < pieces.size()) {
            EXPECT_TRUE(pieces[i].ends_with(", ")) << pieces[i];
        }
        // Every later piece repeats the three-byte colour "\x03" "04" in front, so stripping three
        // bytes rebuilds the original text exactly.
        joined += i == 0 ? pieces[i] : pieces[i].substr(3);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(irc::splitText("short", 300), std::vector<std::string>{"short"});
    EXPECT_EQ(irc::leadingColour("\x03"
                                 "12,4text"),
              "\x03"
              "12,4");
    // "4," is read as a foreground only; the comma with no digit after it stays text.
    EXPECT_EQ(irc::leadingColour("\x03"
                                 "4,text"),
              "\x03"
              "4");
    EXPECT_EQ(irc::leadingColour("plain"), "");
}

// Every piece of a split text starts in the colour that was in effect where
// the piece before it was cut, always with two digits, and no cut falls
// inside a colour code.
TEST(IrcText, EachPieceStartsInTheColourInEffectAtTheCut) {
    const std::string C = "\x03";
    struct Case {
        std::string name;
        std::string text;
        std::size_t limit;
        std::vector<std::string> pieces;
    };
    // For "a name that starts with a digit", the first piece "\x03" "2players: 1st" is exactly 14
    // bytes. The next starts with "\x03" "02", because a one-digit "2" followed by "Player1st..."
    // could absorb a text digit. "\x03" "02Player1stPl" is again 14.
    const std::vector<Case> cases = {
        {"a colour that goes on",
         C + "04Red players are Ann, Bob, Cy, ",
         20,
         {C + "04Red players are A", C + "04nn, Bob, Cy, "}},
        {"one digit becomes two",
         C + "4Red players are Ann, ",
         20,
         {C + "4Red players are An", C + "04n, "}},
        {"a name that starts with a digit",
         C + "2players: 1stPlayer1stPlayer",
         14,
         {C + "2players: 1st", C + "02Player1stPl", C + "02ayer"}},
        {"the colouring ended before the cut",
         C + "04Red (1)" + C + " vs. Blue, more text",
         20,
         {C + "04Red (1)" + C + " vs. Blue", ", more text"}},
        {"a new colour before the cut",
         "vs. " + C + "02Blue (9 Frags), etc",
         18,
         {"vs. " + C + "02Blue (9 Fra", C + "02gs), etc"}},
        {"a background colour",
         C + "4,12both colours here",
         12,
         {C + "4,12both co", C + "04,12lours ", C + "04,12here"}},
        {"the reset byte ends it",
         C + "04red\x0F plain text follows",
         16,
         {C + "04red\x0F plain te", "xt follows"}},
        {"after the last comma that fits",
         C + "04Ann, Bob, Cy, Dan",
         16,
         {C + "04Ann, Bob, ", C + "04Cy, Dan"}},
        {"never inside a colour code",
         "abcdefgh" + C + "04colour",
         10,
         {"abcdefgh", C + "04colour"}},
        {"never between the code and its digits",
         "abcdefg" + C + "12,04x",
         10,
         {"abcdefg", C + "12,04x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = irc::splitText(c.text, c.limit);
        EXPECT_EQ(pieces, c.pieces);
        for (const std::string& piece : pieces) {
            EXPECT_LE(piece.size(), c.limit) << piece;
        }
    }
    // colourAfter gives the colour in effect at the end of a text, always with two-digit numbers.
    // Its second argument is the colour in effect at the start.
    EXPECT_EQ(irc::colourAfter(C + "4text"), C + "04");
    EXPECT_EQ(irc::colourAfter("text", C + "04"), C + "04");
    EXPECT_EQ(irc::colourAfter(C + "4x" + C), "");
    // A new foreground keeps the earlier background: "4,1" then "2" leaves "02,01".
    EXPECT_EQ(irc::colourAfter(C + "4,1x" + C + "2y"), C + "02,01");
}

// A message to many targets goes out in as many lines as it takes: each
// names at most as many targets as the server takes, and each (targets and
// text) fits 510 bytes; the text fits the line the server relays to one
// target. Every target gets every piece of the text, in order.
TEST(IrcText, TargetsAreGroupedSoThatEveryLineFits) {
    std::string text = "\x03"
                       "04Red players are ";
    for (int i = 0; i < 30; ++i) {
        text += "Player" + std::to_string(i) + " (Frags: 12; Ping: 80), ";
    }
    for (const int limit : {1, 4, 9, 20}) {
        for (const std::size_t nameLength : {3U, 10U, 30U, 50U}) {
            for (const std::string& message : {std::string("short"), text}) {
                SCOPED_TRACE("limit " + std::to_string(limit) + ", names of " +
                             std::to_string(nameLength) + ", text of " +
                             std::to_string(message.size()));
                std::vector<std::string> targets;
                for (int i = 0; i < 25; ++i) {
                    // Names are "#<i>" padded with 'c' up to nameLength. When "#<i>" is already
                    // longer than that, the min keeps the padding count at zero instead of
                    // wrapping around.
                    std::string name = "#" + std::to_string(i);
                    name += std::string(nameLength - std::min(nameLength, name.size()), 'c');
                    targets.push_back(name);
                }
                const auto lines = irc::messageLines("PRIVMSG", targets, " : ", message, limit);
                ASSERT_FALSE(lines.empty());
                std::map<std::string, std::string> received;
                for (const std::string& line : lines) {
                    EXPECT_LE(line.size(), irc::kMaxLineBytes) << line;
                    ASSERT_EQ(line.rfind("PRIVMSG ", 0), 0U);
                    const std::size_t colon = line.find(" : ");
                    ASSERT_NE(colon, std::string::npos);
                    const std::string named = line.substr(8, colon - 8);
                    const std::string piece = line.substr(colon + 3);
                    std::vector<std::string> group;
                    // The loop runs to named.size() inclusive and clamps npos to the size, so the
                    // segment after the last comma is collected too. For "#0,#1" the groups are
                    // "#0" and "#1".
                    for (std::size_t at = 0; at <= named.size();) {
                        const std::size_t comma = std::min(named.find(',', at), named.size());
                        group.push_back(named.substr(at, comma - at));
                        at = comma + 1;
                    }
                    EXPECT_LE(group.size(), static_cast<std::size_t>(limit)) << line;
                    for (const std::string& target : group) {
                        // What the server relays to this target, behind a
                        // prefix of up to 100 bytes.
                        EXPECT_LE(8 + target.size() + 2 + piece.size() + irc::kRelayReserve,
                                  irc::kMaxLineBytes);
                        std::string& got = received[target];
                        // Continuation pieces repeat the colour prefix; this is stripped here as
                        // in the single-target split test.
                        got += got.empty() ? piece : piece.substr(3); // without the colour again
                    }
                }
                ASSERT_EQ(received.size(), targets.size());
                for (const std::string& target : targets) {
                    EXPECT_EQ(received[target], message) << target;
                }
                // Only a short text with room for several targets per line proves that targets are
                // grouped. With limit 1, every line names one target anyway.
                if (message == "short" && limit >= 4) {
                    EXPECT_LT(lines.size(), targets.size()) << "targets go together";
                }
            }
        }
    }
    // A target so long that no text fits beside it gets nothing.
    EXPECT_TRUE(irc::messageLines("NOTICE", {std::string(400, 'n')}, " : ", "x", 1).empty());
    EXPECT_TRUE(irc::messageLines("NOTICE", {}, " : ", "x", 1).empty());
}

TEST(IrcText, TheCommandIsTheFirstWordAfterAnOptionalAddress) {
    struct Case {
        std::string text;
        std::string word;
        std::string argument;
    };
    // The cases expect that an address is the bot's nick, in any case, followed directly by ':' or
    // ','. "Bot !uwar" and "Botty:" are not addresses, so their first word is the command. The
    // word is lower-cased and the argument trimmed. An address with nothing after it gives an
    // empty command.
    const Case cases[] = {
        {"!uwar", "!uwar", ""},
        {"  !UNAP   #Clan  ", "!unap", "#Clan"},
        {"Bot: !uwar", "!uwar", ""},
        {"BOT,!uhelp now", "!uhelp", "now"},
        {"Bot:", "", ""},
        {"Bot !uwar", "bot", "!uwar"},
        {"Botty: !uwar", "botty:", "!uwar"},
        {"Type '!UHelp' to get a list", "type", "'!UHelp' to get a list"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const irc::Command command = irc::commandOf(c.text, "Bot");
        EXPECT_EQ(command.word, c.word) << c.text;
        EXPECT_EQ(command.argument, c.argument) << c.text;
    }
}

TEST(IrcText, NoCutInsideAUtf8Character) {
    // Two-byte characters only, no ", ": every cut must fall between them.
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "\xc3\xa9";
    }
    // Every piece must have an even length. Limit 3, for example, allows only two-byte pieces,
    // because a third byte would split the next "é".
    for (std::size_t limit = 3; limit < 40; ++limit) {
        std::string joined;
        for (const std::string& piece : irc::splitText(text, limit)) {
            EXPECT_LE(piece.size(), limit);
            EXPECT_EQ(piece.size() % 2, 0U) << "cut inside a character at limit " << limit;
            joined += piece;
        }
        EXPECT_EQ(joined, text);
    }
    // The euro sign is three bytes, so a cut at 3 would split it, and only "a" remains.
    EXPECT_EQ(irc::cutAtCharacter("a\xe2\x82\xac", 3), "a");
    // Latin-1 bytes are characters of their own, even those that look like
    // the middle of a UTF-8 character.
    EXPECT_EQ(irc::cutAtCharacter("\xb0\xb0\xb0\xb0\xb0\xb0", 4), "\xb0\xb0\xb0\xb0");
}

} // namespace
