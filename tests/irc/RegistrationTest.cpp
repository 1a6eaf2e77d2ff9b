// Registration of one connection (NICK and USER, other nicknames, the SASL
// login through CAP), and what the server tells of itself in 005.

#include "irc/Registration.h"
#include "irc/Sasl.h"
#include "irc/ServerSupport.h"
#include "toolkit/Base64.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using irc::parseMessage;
using irc::Registration;
using Lines = std::vector<std::string>;

TEST(Registration, NickAndUserThenTheWelcomeNamesTheNick) {
    Registration r;
    // Because the account and password are empty, no CAP is sent, only NICK and USER.
    EXPECT_EQ(r.start({"Bot", "", ""}), (Lines{"NICK Bot", "USER SKARVELL NOT YOU BUTME"}));
    EXPECT_FALSE(r.registered());
    const auto welcome = r.take(parseMessage(":srv 001 Bot :Welcome to the network"));
    EXPECT_TRUE(welcome.registered);
    EXPECT_TRUE(r.registered());
    EXPECT_EQ(r.nick(), "Bot");
    // The bot's own nick change is followed; somebody else's is not.
    (void)r.take(parseMessage(":Ann!a@h NICK Other"));
    EXPECT_EQ(r.nick(), "Bot");
    (void)r.take(parseMessage(":Bot!b@h NICK :Bot2"));
    EXPECT_EQ(r.nick(), "Bot2");
}

TEST(Registration, ARefusedNickIsTriedThreeTimesOtherwiseThenGivenUp) {
    Registration r;
    (void)r.start({"Bot", "", ""});
    Lines sent;
    // Each refusal before the welcome gives a single new NICK: Bot becomes Bot_, then Bot1, then
    // Bot2. The fourth refusal, even with the other code 432, sends nothing and reports a failure.
    for (const char* refused : {"Bot", "Bot_", "Bot1"}) {
        const auto out = r.take(
            parseMessage(std::string(":srv 433 * ") + refused + " :Nickname is already in use"));
        ASSERT_TRUE(out.failure.empty());
        ASSERT_EQ(out.send.size(), 1U);
        sent.push_back(out.send.front());
        EXPECT_EQ(out.notes.front(),
                  std::string("Nickname ") + refused + " refused: Nickname is already in use");
    }
    EXPECT_EQ(sent, (Lines{"NICK Bot_", "NICK Bot1", "NICK Bot2"}));
    const auto last = r.take(parseMessage(":srv 432 * Bot2 :Erroneous Nickname"));
    EXPECT_TRUE(last.send.empty());
    EXPECT_FALSE(last.failure.empty());
}

TEST(Registration, AfterTheWelcomeARefusedChangeShowsTheServersReason) {
    Registration r;
    (void)r.start({"Bot", "", ""});
    (void)r.take(parseMessage(":srv 001 Bot :Welcome"));
    // After the welcome, a 433 is a refused change. There is no retry and no failure, and the nick
    // stays Bot.
    const auto out = r.take(parseMessage(":srv 433 Bot Ann :Nickname is already in use"));
    EXPECT_TRUE(out.send.empty());
    EXPECT_TRUE(out.failure.empty());
    EXPECT_EQ(out.notes, Lines{"Nick change refused: Ann: Nickname is already in use"});
    EXPECT_EQ(r.nick(), "Bot");
}

// The whole exchange with a server that offers SASL, line by line.
TEST(Registration, SaslPlainLoginBeforeTheRegistrationEnds) {
    Registration r;
    // With an account and a password set, CAP LS 302 goes out ahead of NICK and USER.
    EXPECT_EQ(r.start({"Bot", "clan", "pw"}),
              (Lines{"CAP LS 302", "NICK Bot", "USER SKARVELL NOT YOU BUTME"}));
    // The "*" marks an LS reply that continues, so nothing is requested until its last line.
    EXPECT_TRUE(r.take(parseMessage(":srv CAP * LS * :multi-prefix away-notify")).send.empty());
    // CAP REQ is sent only because the offer lists PLAIN among the sasl mechanisms.
    EXPECT_EQ(r.take(parseMessage(":srv CAP * LS :sasl=PLAIN,EXTERNAL server-time")).send,
              Lines{"CAP REQ :sasl"});
    EXPECT_EQ(r.take(parseMessage(":srv CAP * ACK :sasl")).send, Lines{"AUTHENTICATE PLAIN"});
    EXPECT_EQ(r.take(parseMessage("AUTHENTICATE +")).send,
              Lines{"AUTHENTICATE " + tk::base64(std::string("clan\0clan\0pw", 12))});
    EXPECT_EQ(r.take(parseMessage(":srv 903 Bot :SASL authentication successful")).send,
              Lines{"CAP END"});
    EXPECT_TRUE(r.take(parseMessage(":srv 001 Bot :Welcome")).registered);
}

TEST(Registration, WithoutSaslTheBotCarriesOnUnauthenticated) {
    struct Case {
        const char* name;
        Lines server;
        std::string note;
    };
    const Case cases[] = {
        {"failed login",
         {":srv CAP * LS :sasl", ":srv CAP * ACK :sasl", "AUTHENTICATE +",
          ":srv 904 Bot :SASL authentication failed"},
         "SASL login failed: SASL authentication failed - going on without login"},
        {"no sasl offered",
         {":srv CAP * LS :multi-prefix"},
         "The server offers no SASL PLAIN login: going on without"},
        {"only other mechanisms",
         {":srv CAP * LS :sasl=EXTERNAL"},
         "The server offers no SASL PLAIN login: going on without"},
        {"refused",
         {":srv CAP * LS :sasl", ":srv CAP * NAK :sasl"},
         "The server refused SASL: going on without login"},
    };
    for (const Case& c : cases) {
        Registration r;
        (void)r.start({"Bot", "clan", "pw"});
        Lines sent;
        Lines notes;
        for (const std::string& line : c.server) {
            const auto out = r.take(parseMessage(line));
            sent.insert(sent.end(), out.send.begin(), out.send.end());
            notes.insert(notes.end(), out.notes.begin(), out.notes.end());
        }
        // Every failure path sends CAP END exactly once and as its last line, and its last note
        // explains why no login took place.
        ASSERT_FALSE(sent.empty()) << c.name;
        EXPECT_EQ(sent.back(), "CAP END") << c.name;
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "CAP END"), 1) << c.name;
        EXPECT_EQ(notes.back(), c.note) << c.name;
    }
}

TEST(Sasl, Base64AndPiecesOf400Bytes) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(tk::base64(plain), encoded) << plain;
    }
    // 300 bytes encode to exactly 400: a "+" line closes them.
    const std::string account(149, 'a');
    const auto lines = irc::plainAuthenticateLines(account, "");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].size(), std::string("AUTHENTICATE ").size() + 400);
    EXPECT_EQ(lines[1], "AUTHENTICATE +");
    // 200+1+200+1+2 = 404 bytes encode to 540 characters, which split into 400 and 140. The short
    // piece closes the login, so no "+" line is needed.
    EXPECT_EQ(irc::plainAuthenticateLines(std::string(200, 'a'), "pw").size(), 2U);
}

TEST(ServerSupport, TargetsAndTheBotMode) {
    struct Case {
        std::vector<std::string> lines;
        int targets;
        std::string bot;
    };
    // With no 005, one target. TARGMAX's PRIVMSG entry wins over a later MAXTARGETS. An empty
    // limit gives 20 and a limit of 0 gives 1. A MAXTARGETS in a line other than 005 is ignored.
    const Case cases[] = {
        {{}, 1, ""},
        {{":s 005 b TARGMAX=NAMES:1,PRIVMSG:4,NOTICE:4 BOT=B :are supported"}, 4, "B"},
        {{":s 005 b MAXTARGETS=3 :are supported"}, 3, ""},
        {{":s 005 b TARGMAX=PRIVMSG:2 :x", ":s 005 b MAXTARGETS=6 :x"}, 2, ""},
        {{":s 005 b TARGMAX=PRIVMSG:,NOTICE: :x"}, 20, ""},
        {{":s 005 b TARGMAX=PRIVMSG:0 :x"}, 1, ""},
        {{":s 001 b MAXTARGETS=9 :not a 005"}, 1, ""},
    };
    for (const Case& c : cases) {
        irc::ServerSupport support;
        for (const std::string& line : c.lines) {
            support.take(parseMessage(line));
        }
        EXPECT_EQ(support.privmsgTargets, c.targets) << testing::PrintToString(c.lines);
        EXPECT_EQ(support.botMode, c.bot);
    }
}

} // namespace
