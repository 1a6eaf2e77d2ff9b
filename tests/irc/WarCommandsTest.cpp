// !ustart and !ustop: only from a sender whose whole mask matches one of the
// operators' masks; everybody else is refused politely (by NOTICE, as every
// answer to one user) and nothing changes.

#include "IrcRig.h"

#include "irc/OperatorMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct MaskCase {
    const char* pattern;
    const char* mask;
    bool matches;
};

TEST(OperatorMask, WildcardsWithoutRegardToCase) {
    const MaskCase cases[] = {
        {"Ragnar!rag@sk.example.net", "Ragnar!rag@sk.example.net", true},
        {"ragnar!RAG@SK.example.NET", "Ragnar!rag@sk.example.net", true},
        {"*!*@sk.example.net", "Freya!fr@sk.example.net", true},
        {"*!*@sk.example.net", "Freya!fr@evil.example.net", false},
        {"*!*@*.example.net", "Freya!fr@sk.example.net", true},
        {"Ragnar!*@*", "Ragnar!x@y", true},
        {"Ragnar!*@*", "Ragnarok!x@y", false},
        {"R?gnar!*@*", "Regnar!x@y", true},
        {"R?gnar!*@*", "Rgnar!x@y", false},
        {"*", "anyone!a@b", true},
        {"**!*@h", "n!u@h", true},
        {"*!*@h", "n!u@hh", false},
        {"n!u@h*", "n!u@h", true},
        {"", "n!u@h", false},
        // A long run of stars against a long mask ends at once.
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!u@h",
         false},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(irc::maskMatches(c.pattern, c.mask), c.matches) << c.pattern << " " << c.mask;
    }
}

TEST(OperatorMask, TheListAndTheSender) {
    EXPECT_EQ(irc::operatorMasks(" a!b@c,d!e@f ,, g!h@i\tj!k@l "),
              (Lines{"a!b@c", "d!e@f", "g!h@i", "j!k@l"}));
    EXPECT_TRUE(irc::operatorMasks("").empty());
    const std::string list = "Ragnar!*@sk.example.net, *!freya@*.example.org";
    EXPECT_TRUE(irc::isOperator(list, "Ragnar!r@sk.example.net"));
    EXPECT_TRUE(irc::isOperator(list, "Anyone!freya@home.example.org"));
    EXPECT_FALSE(irc::isOperator(list, "Ragnar!r@elsewhere.net"));
    EXPECT_FALSE(irc::isOperator("", "Ragnar!r@sk.example.net"));
    // A server's prefix or a bare nick is nobody's mask, even against "*".
    EXPECT_FALSE(irc::isOperator("*", "irc.example.net"));
    EXPECT_FALSE(irc::isOperator("*", "Ragnar"));
    EXPECT_FALSE(irc::isOperator("*", "!u@h"));
}

// A war the commands start and stop, recording what they asked.
class RecordingWar final : public irc::WarControl {
public:
    bool running = false;
    Lines calls;
    Lines askedBy; // the nick of each call

    [[nodiscard]] bool warRunning() const override { return running; }
    std::string startWar(const std::string& a, const std::string& b,
                         const std::string& by) override {
        calls.push_back("start " + a + "/" + b);
        askedBy.push_back(by);
        running = true;
        return (a.empty() ? "[SK]" : a) + " against " + (b.empty() ? "=DoA=" : b);
    }
    void stopWar(const std::string& by) override {
        calls.push_back("stop");
        askedBy.push_back(by);
        running = false;
    }
};

class WarCommands : public ircrig::IrcRig {
protected:
    WarCommands() {
        cfg::SettingsBlock s = settings();
        s.Operators = "Ragnar!*@sk.example.net *!freya@*";
        window.TakeSettings(s);
        bot.setWarControl(&war);
        connectAndRegister();
    }

    // What the bot sent after the line, once the queue had time.
    Lines answer(const std::string& line) {
        receive(line + "\r\n");
        platform.clock.advance(20000);
        return ircrig::linesOf(takeSent());
    }

    RecordingWar war;
};

TEST_F(WarCommands, AnOperatorStartsAndStopsTheWar) {
    EXPECT_EQ(answer(":Ragnar!rag@sk.example.net PRIVMSG #main :!ustart Vikings Danes"),
              Lines{"PRIVMSG #main : War started by Ragnar: Vikings against Danes."});
    EXPECT_EQ(war.calls, Lines{"start Vikings/Danes"});
    EXPECT_TRUE(historyHas("War started by Ragnar!rag@sk.example.net"));
    EXPECT_EQ(answer(":Ragnar!rag@sk.example.net PRIVMSG #main :!ustart"),
              Lines{"NOTICE Ragnar : A war is running already; !ustop ends it."});
    EXPECT_EQ(answer(":Ann!freya@home.example.org PRIVMSG Bot :!USTOP"),
              Lines{"PRIVMSG #main : War stopped by Ann."});
    EXPECT_EQ(answer(":Ann!freya@home.example.org PRIVMSG #main :!ustop"),
              Lines{"NOTICE Ann : No war is running."});
    // Without names the war names its teams itself; the case of names stays.
    EXPECT_EQ(answer(":Ragnar!rag@sk.example.net PRIVMSG #main :!UStart"),
              Lines{"PRIVMSG #main : War started by Ragnar: [SK] against =DoA=."});
    EXPECT_EQ(war.calls, (Lines{"start Vikings/Danes", "stop", "start /"}));
    EXPECT_EQ(war.askedBy, (Lines{"Ragnar", "Ann", "Ragnar"}));
    EXPECT_EQ(bot.queriesCount, 5);
}

TEST_F(WarCommands, EveryoneElseIsRefusedAndNothingChanges) {
    const std::vector<std::string> strangers = {
        ":Ragnar!rag@evil.example.net PRIVMSG #main :!ustart A B", // the nick alone is not enough
        ":Mallory!m@sk.example.net PRIVMSG #main :!ustart A B",
        ":Mallory!m@h PRIVMSG Bot :!ustop",
    };
    for (const std::string& line : strangers) {
        const std::string nick = line.substr(1, line.find('!') - 1);
        EXPECT_EQ(answer(line), Lines{"NOTICE " + nick + " : Sorry " + nick +
                                      ", only this reporter's operators may start or stop a war."})
            << line;
    }
    EXPECT_TRUE(war.calls.empty());
    EXPECT_TRUE(historyHas("Refused !ustart from Mallory!m@sk.example.net"));
    // Only a message from a user counts: a server notice is no command.
    EXPECT_EQ(answer(":srv NOTICE Bot :!ustart A B"), Lines{});
    EXPECT_TRUE(war.calls.empty());
}

TEST_F(WarCommands, BadNamesAreAnsweredWithTheUsage) {
    EXPECT_EQ(answer(":Ragnar!rag@sk.example.net PRIVMSG #main :!ustart OnlyOne"),
              Lines{"NOTICE Ragnar : Usage: !ustart [TeamA TeamB]"});
    EXPECT_EQ(answer(":Ragnar!rag@sk.example.net PRIVMSG #main :!ustart A B C"),
              Lines{"NOTICE Ragnar : Usage: !ustart [TeamA TeamB]"});
    EXPECT_TRUE(war.calls.empty());
    // Colour codes and other control bytes do not become part of a name.
    answer(":Ragnar!rag@sk.example.net PRIVMSG #main :!ustart \x03"
           "04Red\x0F \x02"
           "Blue");
    EXPECT_EQ(war.calls, Lines{"start Red/Blue"});
}

TEST_F(WarCommands, WithoutAWarToControlTheOperatorIsTold) {
    bot.setWarControl(nullptr);
    EXPECT_EQ(answer(":Ragnar!rag@sk.example.net PRIVMSG #main :!ustart"),
              Lines{"NOTICE Ragnar : Sorry Ragnar, this reporter cannot start or stop a war."});
}

} // namespace
