// Two Skarvells in one channel (the clan's service and a member's desktop):
// wired to each other through a small relay that plays the server for one
// channel, on one virtual clock. Each must say its greetings and its timed
// reports to the channel and nothing else: no answer to the other's
// greeting, nothing in private, for as long as both run.

#include "WarBuilder.h"

#include "irc/IrcMessage.h"
#include "irc/IrcWindow.h"
#include "irc/WarReporter.h"

#include "support/FakePlatform.h"
#include "toolkit/Ascii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One bot: the bot, its window, its reporter and a running war.
struct Bot {
    Bot(fake::FakePlatform& platform, const std::string& nick)
        : bot(platform), window(platform, bot) {
        cfg::SettingsBlock s;
        s.server = "irc.example.net";
        s.channel = "#clan";
        s.nickname = nick;
        window.TakeSettings(s);
        bot.setReporter(&reporter);
        war.sample(3, 5).player("Ann", 0, 3, 40).player("Bo", 1, 5, 60);
        window.TakeWarRecord(*war.record);
    }

    irc::Bot bot;
    irc::Tircform window;
    irc::WarReporter reporter{bot};
    ircrig::WarBuilder war;
    std::string nick; // as the relay knows it
    Lines sent;       // every line the bot sent, in order
};

// Plays the server: registers each bot, keeps the members of the channels
// they join, and passes every PRIVMSG and NOTICE on as a server does, with
// the sender's prefix, to the channel's other members or to one nick.
class Relay {
public:
    Relay(fake::FakePlatform& platform, std::vector<Bot*> bots)
        : m_platform(platform), m_bots(std::move(bots)) {}

    // Hands on what the bots sent until nobody has anything more to say.
    void pump() {
        for (int round = 0; round < 100; ++round) {
            bool any = false;
            for (std::size_t i = 0; i < m_bots.size(); ++i) {
                std::string& out = m_platform.tcp.at(&m_bots[i]->bot.connection.irc)->sent;
                if (out.empty()) {
                    continue;
                }
                any = true;
                const std::string bytes = std::move(out);
                out.clear();
                for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != bytes.npos;
                     start = end + 1) {
                    const std::string line = bytes.substr(start, end - start);
                    m_bots[i]->sent.push_back(line);
                    take(i, line);
                }
            }
            if (!any) {
                return;
            }
        }
        ADD_FAILURE() << "the bots never stop talking";
    }

private:
    void deliver(std::size_t to, const std::string& line) {
        m_bots[to]->bot.connection.irc.notifyRead(line + "\r\n");
    }
    [[nodiscard]] std::string prefix(std::size_t from) const {
        return ":" + m_bots[from]->nick + "!bot@relay.test ";
    }

    void take(std::size_t from, const std::string& line) {
        const irc::IrcMessage m = irc::parseMessage(line);
        Bot& bot = *m_bots[from];
        if (m.is("NICK")) {
            bot.nick = std::string(m.param(0));
        } else if (m.is("USER")) {
            deliver(from, ":relay.test 001 " + bot.nick + " :Welcome");
        } else if (m.is("PING")) {
            deliver(from, ":relay.test PONG relay.test :" + std::string(m.last()));
        } else if (m.is("JOIN")) {
            m_members.push_back(from);
            for (const std::size_t member : m_members) {
                deliver(member, prefix(from) + "JOIN " + std::string(m.param(0)));
            }
        } else if (m.is("PRIVMSG") || m.is("NOTICE")) {
            const std::string targets(m.param(0));
            for (std::size_t at = 0; at <= targets.size();) {
                const std::size_t comma = std::min(targets.find(',', at), targets.size());
                const std::string target = targets.substr(at, comma - at);
                at = comma + 1;
                const std::string relayed =
                    prefix(from) + m.command + " " + target + " :" + std::string(m.last());
                for (std::size_t to = 0; to < m_bots.size(); ++to) {
                    const bool member =
                        std::find(m_members.begin(), m_members.end(), to) != m_members.end();
                    if (to != from &&
                        (target == "#clan" ? member
                                           : tk::equalsIgnoreAsciiCase(target, m_bots[to]->nick))) {
                        deliver(to, relayed);
                        ++m_passed;
                    }
                }
            }
        }
    }

public:
    // Messages handed from one bot to the other.
    [[nodiscard]] int passedOn() const { return m_passed; }

private:
    int m_passed = 0;
    fake::FakePlatform& m_platform;
    std::vector<Bot*> m_bots;
    std::vector<std::size_t> m_members; // of #clan
};

TEST(TwoBots, InOneChannelTheyExchangeTheirGreetingsAndReportsAndNothingElse) {
    fake::FakePlatform platform;
    Bot service(platform, "Skarvell");
    Bot desktop(platform, "Skarvell_desk");
    Relay relay(platform, {&service, &desktop});
    for (Bot* bot : {&service, &desktop}) {
        bot->window.cmdConnectClick();
        bot->bot.connection.irc.notifyLookup();
        bot->bot.connection.irc.notifyConnecting();
        bot->bot.connection.irc.notifyConnected();
        relay.pump();
    }
    // Ten minutes; the wars go on, a sample every 10 s.
    for (int ms = 100; ms <= 10 * 60 * 1000; ms += 100) {
        platform.clock.advance(100);
        if (ms % 10000 == 0) {
            for (Bot* bot : {&service, &desktop}) {
                bot->war.sample(3 + ms / 10000, 5);
                bot->window.TakeWarRecord(*bot->war.record);
            }
        }
        relay.pump();
    }

    int said = 0;
    for (Bot* bot : {&service, &desktop}) {
        SCOPED_TRACE(bot->nick);
        ASSERT_TRUE(bot->bot.connection.registered());
        Lines messages;
        for (const std::string& line : bot->sent) {
            const irc::IrcMessage m = irc::parseMessage(line);
            if (m.is("PRIVMSG") || m.is("NOTICE")) {
                EXPECT_EQ(line.rfind("PRIVMSG #clan : ", 0), 0U)
                    << "said elsewhere than in the channel: " << line;
                messages.push_back(std::string(m.last()));
            }
        }
        said += static_cast<int>(messages.size());
        ASSERT_GE(messages.size(), 2U + 4 * 9);
        EXPECT_EQ(messages[0], " Hi! I'm reporting a war to this channel.");
        EXPECT_EQ(messages[1], " Type '!UHelp' to get a list of available commands.");
        // Then reports, four lines each, one a minute.
        EXPECT_EQ((messages.size() - 2) % 4, 0U) << ::testing::PrintToString(messages);
        for (std::size_t i = 2; i < messages.size(); i += 4) {
            EXPECT_NE(messages[i].find(" Frags ["), std::string::npos) << messages[i];
            EXPECT_EQ(messages[i + 1].rfind(" Current map is ", 0), 0U) << messages[i + 1];
        }
        EXPECT_EQ(bot->bot.reportsCount, static_cast<int>(messages.size() - 2) / 4);
        EXPECT_EQ(bot->bot.queriesCount, 0);
    }
    // Each heard what the other said once both were in the channel (the
    // first greeting may come before the other's join).
    EXPECT_GE(relay.passedOn(), said - 2);
}

} // namespace
