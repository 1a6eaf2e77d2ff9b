/*
 * Sends query datagrams to an EmulatedServer built from ServerOptions and checks the replies byte
 * by byte or key by key. ask builds a new server for each request, so its queryid always starts at
 * 1; tests that need a counter across requests, or the roster behind a reply, keep one server and
 * call handle themselves. Replies are taken apart into backslash key/value pairs by the lab
 * support helpers, and datagrams are joined back in the order handle returns them. The tests cover
 * which requests get no reply, the order of keys in each block, packing into numbered datagrams
 * within kDatagramBudget, delivery order, echo and name encoding by version, how the status lists
 * players while properties count them, and random garbage.
 */
#include "EmulatedServer.h"
#include "LabTestSupport.h"
#include "Random.h"
#include "ReplyPacker.h"
#include "Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace utlab {
namespace {

using namespace ::testing;
using namespace labtest;

// The name and game port are fixed so the info block can be compared literally; all other settings
// come from ServerOptions and completed, which here give a DeathMatchPlus server on Deck16][ with
// 16 slots.
ServerOptions serverWith(int players, int version = 451) {
    ServerOptions options;
    options.name = "Test Server";
    options.gamePort = 7777;
    options.players = players;
    options.version = version;
    return options;
}

// A zero time is enough for a reply; payloads keep the order handle returns them in, which is the
// delivery order the order tests check.
std::vector<std::string> ask(const ServerOptions& options, std::string_view request) {
    EmulatedServer server(completed(options));
    std::vector<std::string> datagrams;
    for (Outgoing& out : server.handle(request, std::chrono::milliseconds(0))) {
        datagrams.push_back(std::move(out.payload));
    }
    return datagrams;
}

// Keeps every key in order, duplicates included, so the tests can compare whole key sequences.
std::vector<std::string> keysOf(std::string_view text) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : pairsOf(text)) {
        keys.push_back(key);
    }
    return keys;
}

// A reply needs the last command to be known and closed by a backslash: "\status\\bogus\" ends in
// an unknown one, "\info" is never closed, "garbage" has no command at all. An unknown command
// earlier in the datagram does not block the reply.
TEST(Reply, UnknownLastCommandOrUnclosedCommandGetsNoReply) {
    const ServerOptions options = serverWith(2);
    EXPECT_TRUE(ask(options, "\\status\\\\bogus\\").empty());
    EXPECT_TRUE(ask(options, "\\info").empty());
    EXPECT_TRUE(ask(options, "garbage").empty());
    EXPECT_FALSE(ask(options, "\\bogus\\\\info\\").empty());
}

TEST(Reply, InfoIsTheInfoBlockInOneFinalDatagram) {
    // Three players fit into one datagram, ending with queryid 1.1 as the first request of a new
    // server.
    const std::vector<std::string> reply = ask(serverWith(3), "\\info\\");
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0],
              "\\hostname\\Test Server\\hostport\\7777\\maptitle\\Deck16][\\mapname\\DM-"
              "Deck16][\\gametype\\DeathMatchPlus\\numplayers\\3\\maxplayers\\16\\gamemode"
              "\\openplaying\\gamever\\451\\minnetver\\432\\worldlog\\False\\wantworldlog"
              "\\False\\queryid\\1.1\\final\\");
}

TEST(Reply, StatusBlocksComeInOrderWithTheGameTypesRules) {
    struct Case {
        std::string gameType;
        int version;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> info = {"hostname", "hostport",   "maptitle",   "mapname",
                                           "gametype", "numplayers", "maxplayers", "gamemode",
                                           "gamever",  "minnetver",  "worldlog",   "wantworldlog"};
    const std::vector<std::string> player = {"player_0", "frags_0", "ping_0", "team_0",
                                             "mesh_0",   "skin_0",  "face_0", "ngsecret_0"};
    const std::vector<Case> cases = {
        {"DeathMatchPlus",
         451,
         {"listenserver", "password", "timelimit", "fraglimit", "minplayers", "changelevels",
          "tournament", "gamestyle"}},
        {"CTFGame",
         469,
         {"listenserver", "password", "timelimit", "goalteamscore", "minplayers", "changelevels",
          "maxteams", "balanceteams", "playersbalanceteams", "friendlyfire", "tournament",
          "gamestyle"}},
    };
    for (const Case& c : cases) {
        ServerOptions options = serverWith(1, c.version);
        options.gameType = c.gameType;
        const std::string text = joined(ask(options, "\\status\\"));
        std::vector<std::string> expected = {"gamename", "gamever"};
        // gamerevision follows gamever only from version 469 on.
        if (c.version >= 469) {
            expected.push_back("gamerevision");
        }
        expected.insert(expected.end(), {"minnetver", "location"});
        expected.insert(expected.end(), info.begin(), info.end());
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        // With one player, a single set of _0 player keys follows the rules.
        expected.insert(expected.end(), player.begin(), player.end());
        expected.insert(expected.end(), {"queryid", "final"});
        EXPECT_EQ(keysOf(text), expected) << c.gameType;
    }
}

// The spectator came after the players: he is listed first and takes one of the two places
// (numplayers counts the players), so the older of the two players is left out.
TEST(Reply, PlayerEntriesKeepTheGamesQuirks) {
    // Newer is listed before Older, so the roster runs newest first, with the spectator added
    // after them on top.
    ServerOptions options = serverWith(2);
    options.playerNames = {"Newer", "Older"};
    options.spectators = 1;
    options.gameType = "TeamGamePlus";
    const std::string text = joined(ask(options, "\\status\\"));
    EXPECT_EQ(valueOf(text, "numplayers"), "2");
    EXPECT_EQ(valueOf(text, "friendlyfire"), "0%");
    EXPECT_EQ(valueOf(text, "player_0"), "Spectator");
    EXPECT_EQ(valueOf(text, "mesh_0"), "Spectator");
    EXPECT_EQ(valueOf(text, "team_0"), "255");
    EXPECT_EQ(valueOf(text, "skin_0"), "None");
    EXPECT_THAT(text, HasSubstr("\\face_0\\\\ngsecret_0\\"));
    EXPECT_EQ(valueOf(text, "player_1"), "Newer");
    // The ping value carries a leading space before its digits.
    EXPECT_THAT(valueOf(text, "ping_1"), Optional(MatchesRegex(" [0-9]+")));
    EXPECT_THAT(valueOf(text, "team_1"), Optional(AnyOf("0", "1")));
    EXPECT_EQ(valueOf(text, "player_2"), std::nullopt);
    EXPECT_THAT(text, Not(HasSubstr("Older")));
}

// With 18 players the full client query takes four datagrams, numbered 1.1 to 1.4, and only the
// last holds \final\.
TEST(Reply, DatagramsStayWithinBudgetAndAreNumbered) {
    for (const bool oldOrder : {false, true}) {
        ServerOptions options = serverWith(18);
        options.oldOrder = oldOrder;
        const std::vector<std::string> reply = ask(options, kClientQuery);
        ASSERT_EQ(reply.size(), 4u);
        for (std::size_t i = 0; i < reply.size(); ++i) {
            const std::string id = "\\queryid\\1." + std::to_string(i + 1);
            const bool last = i + 1 == reply.size();
            const std::string ending = !last ? id : oldOrder ? "\\final\\" + id : id + "\\final\\";
            EXPECT_TRUE(reply[i].ends_with(ending)) << reply[i];
            EXPECT_EQ(reply[i].find("\\final\\") != std::string::npos, last);
            // The budget bounds the payload without its ending.
            EXPECT_LE(reply[i].size() - ending.size(), kDatagramBudget);
        }
    }
}

TEST(Reply, DeliveryOrderIsSentReversedOrAReproducibleShuffle) {
    const auto numbersOf = [](DatagramOrder order, std::uint64_t seed) {
        ServerOptions options = serverWith(18);
        options.order = order;
        options.seed = seed;
        return datagramNumbers(ask(options, kClientQuery));
    };
    // Sent keeps 1 to 4, Reverse turns it around.
    EXPECT_EQ(numbersOf(DatagramOrder::Sent, 1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(numbersOf(DatagramOrder::Reverse, 1), (std::vector<int>{4, 3, 2, 1}));
    std::set<std::vector<int>> shuffles;
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        const std::vector<int> shuffled = numbersOf(DatagramOrder::Shuffle, seed);
        // Each seed must give a permutation that is not sorted and is the same on a second run.
        EXPECT_TRUE(std::ranges::is_permutation(shuffled, std::vector<int>{1, 2, 3, 4})) << seed;
        EXPECT_FALSE(std::ranges::is_sorted(shuffled)) << seed;
        EXPECT_EQ(shuffled, numbersOf(DatagramOrder::Shuffle, seed)) << seed;
        shuffles.insert(shuffled);
    }
    // Of the 24 orders of four datagrams, 23 are not sorted; 50 seeds must reach more than ten of
    // them.
    EXPECT_GT(shuffles.size(), 10u);
    // One datagram has no other order.
    ServerOptions small = serverWith(0);
    small.order = DatagramOrder::Shuffle;
    EXPECT_EQ(datagramNumbers(ask(small, "\\info\\")), std::vector<int>{1});
}

TEST(Reply, PackerKeepsBlocksWholeAndSendsOversizedOnesAlone) {
    ReplyPacker packer(7, false);
    // Blocks a and b are 603 bytes each and do not share a datagram; c at 1503 bytes goes out
    // alone, and d, though tiny, starts the fourth datagram.
    packer.add("\\a\\" + std::string(600, 'x'));
    packer.add("\\b\\" + std::string(600, 'y'));
    packer.add("\\c\\" + std::string(1500, 'z'));
    packer.add("\\d\\1");
    const std::vector<std::string> datagrams = packer.finish();
    ASSERT_EQ(datagrams.size(), 4u);
    EXPECT_TRUE(datagrams[0].starts_with("\\a\\") && datagrams[0].ends_with("\\queryid\\7.1"));
    EXPECT_TRUE(datagrams[1].starts_with("\\b\\") && datagrams[1].ends_with("\\queryid\\7.2"));
    EXPECT_TRUE(datagrams[2].starts_with("\\c\\") && datagrams[2].ends_with("\\queryid\\7.3"));
    EXPECT_EQ(datagrams[3], "\\d\\1\\queryid\\7.4\\final\\");
}

// Each handle call counts as one request; the number before the dot is the request and the one
// after it is the datagram within the reply.
TEST(Reply, QueryNumberCountsRequestsAndWrapsAfter100) {
    EmulatedServer server(completed(serverWith(0)));
    std::vector<std::string> ids;
    for (int i = 0; i < 101; ++i) {
        const std::vector<Outgoing> reply =
            server.handle("\\basic\\", std::chrono::milliseconds(0));
        ASSERT_EQ(reply.size(), 1u);
        ids.push_back(valueOf(reply[0].payload, "queryid").value_or(""));
    }
    // The 100th request gets 100.1 and the 101st starts again at 1.1.
    EXPECT_EQ(ids[0], "1.1");
    EXPECT_EQ(ids[99], "100.1");
    EXPECT_EQ(ids[100], "1.1");
}

TEST(Reply, EchoDependsOnVersionAndOption) {
    struct Case {
        int version;
        EchoStyle style;
        std::string expected;
    };
    for (const Case& c : {Case{436, EchoStyle::Auto, "\\echo\\ping_9|1"},
                          Case{451, EchoStyle::Auto, "\\echo_replay\\ping_9|1"},
                          Case{469, EchoStyle::Auto, "\\echo_replay\\ping_9|1"},
                          Case{469, EchoStyle::Plain, "\\echo\\ping_9|1"},
                          Case{436, EchoStyle::Replay, "\\echo_replay\\ping_9|1"}}) {
        ServerOptions options = serverWith(0, c.version);
        options.echo = c.style;
        EXPECT_EQ(ask(options, "\\echo\\ping_9|1"),
                  std::vector<std::string>{c.expected + "\\queryid\\1.1\\final\\"})
            << c.version;
    }
}

TEST(Reply, LevelTimeHasSixDecimalsOfAFloat) {
    // The float is printed with six decimals of its exact value, so 1234.56f shows as 1234.560059.
    EXPECT_EQ(formatFloat(1234.56f), "1234.560059");
    const std::string text = joined(ask(serverWith(0), "\\level_property\\TimeSeconds\\"));
    EXPECT_THAT(valueOf(text, "TimeSeconds"), Optional(MatchesRegex("[0-9]+\\.[0-9]{6}")));
}

// Two players and one spectator give numbers 1 to 3 for each property, grouped by property in
// request order and named as requested, so "Health" keeps its capital.
TEST(Reply, PlayerPropertiesCountFromOneOverEveryActor) {
    ServerOptions options = serverWith(2);
    options.spectators = 1;
    const std::string text = joined(ask(
        options, "\\player_property\\Health\\\\player_property\\weapon\\\\player_property\\spree"
                 "\\\\player_property\\inventory\\"));
    const std::vector<std::string> keys = keysOf(text);
    const std::vector<std::string> expected = {
        "Health_1", "Health_2", "Health_3",    "weapon_1",    "weapon_2",    "weapon_3", "spree_1",
        "spree_2",  "spree_3",  "inventory_1", "inventory_2", "inventory_3", "queryid",  "final"};
    EXPECT_EQ(keys, expected);
    EXPECT_THAT(valueOf(text, "weapon_1"), Optional(StartsWith("Botpack.")));
    // Number 3 is the spectator.
    EXPECT_EQ(valueOf(text, "weapon_3"), "None"); // the spectator
    // Health may be negative.
    EXPECT_THAT(valueOf(text, "Health_2"), Optional(MatchesRegex("-?[0-9]+")));
}

// The status lists the player pawns newest first and stops after numplayers of them; a player
// property answers for every player pawn oldest first, counted from 1. With N answers the
// player of player_i has key N - i; the spectator who came last takes a place, so the player
// who has been there longest is left out of the list but still answers.
TEST(Reply, StatusListsNewestFirstAndPropertiesCountOldestFirst) {
    // Ann ends up the newest player and Dan the oldest, with the spectator added after all four.
    ServerOptions options = serverWith(4);
    options.playerNames = {"Ann", "Ben", "Cid", "Dan"};
    options.spectators = 1;
    EmulatedServer server(completed(options));
    std::string text;
    for (Outgoing& out : server.handle(kFullClientQuery, std::chrono::milliseconds(0))) {
        text += out.payload;
    }
    // The roster lets the test look up what each pawn should answer.
    const std::vector<PlayerState>& roster = server.match().state().roster;
    // Every name looked up below is in the roster.
    const auto pawn = [&roster](const std::string& name) -> const PlayerState& {
        return *std::ranges::find(roster, name, &PlayerState::name);
    };
    std::set<std::tuple<int, std::string, int, std::string>> values;
    for (const PlayerState& player : roster) {
        values.emplace(player.health, player.weapon, player.spree, player.inventory);
    }
    // Five different property tuples mean a number can only match one pawn, so a wrong numbering
    // cannot pass by chance.
    ASSERT_EQ(values.size(), 5u) << "the pawns should be told apart by their properties";

    EXPECT_EQ(valueOf(text, "numplayers"), "4");
    std::vector<std::optional<std::string>> listed;
    for (int i = 0; i <= 4; ++i) {
        listed.push_back(valueOf(text, "player_" + std::to_string(i)));
    }
    // Four places go to Spectator, Ann, Ben and Cid; Dan, the oldest, is not listed.
    EXPECT_EQ(listed, (std::vector<std::optional<std::string>>{"Spectator", "Ann", "Ben", "Cid",
                                                               std::nullopt}));
    // Number k belongs to entry k - 1: Dan is 1 and the spectator 5.
    const std::vector<std::string> oldestFirst = {"Dan", "Cid", "Ben", "Ann", "Spectator"};
    for (std::size_t k = 1; k <= oldestFirst.size(); ++k) {
        const PlayerState& player = pawn(oldestFirst[k - 1]);
        const std::string n = std::to_string(k);
        SCOPED_TRACE(player.name + " = " + n);
        EXPECT_EQ(valueOf(text, "health_" + n), std::to_string(player.health));
        EXPECT_EQ(valueOf(text, "weapon_" + n), player.weapon);
        EXPECT_EQ(valueOf(text, "spree_" + n), std::to_string(player.spree));
        EXPECT_EQ(valueOf(text, "inventory_" + n), player.inventory);
    }
    // Five pawns give five answers and nothing for 6.
    EXPECT_EQ(valueOf(text, "health_6"), std::nullopt);
}

// Without players the status lists nobody, spectators or not; their properties still answer.
TEST(Reply, ServerWithOnlySpectatorsListsNobody) {
    ServerOptions options = serverWith(0);
    // Two spectators and no players: health_1 and health_2 answer 100, and there is no third.
    options.spectators = 2;
    const std::string text = joined(ask(options, "\\status\\\\player_property\\health\\"));
    EXPECT_EQ(valueOf(text, "numplayers"), "0");
    EXPECT_EQ(valueOf(text, "player_0"), std::nullopt);
    EXPECT_EQ(valueOf(text, "health_2"), "100");
    EXPECT_EQ(valueOf(text, "health_3"), std::nullopt);
}

TEST(Reply, ManyPlayersAndLongNamesTakeManyDatagrams) {
    // 18 players already need four datagrams for the status alone; 32 players with long names need
    // at least ten, for the status and for the client query.
    EXPECT_EQ(ask(serverWith(18), "\\status\\").size(), 4u);
    ServerOptions crowded = serverWith(32);
    crowded.longNames = true;
    EXPECT_GE(ask(crowded, "\\status\\").size(), 10u);
    EXPECT_GE(ask(crowded, kClientQuery).size(), 10u);
}

TEST(Reply, NamesFollowTheVersionsEncodingAndBackslashRule) {
    struct Case {
        int version;
        NameCharset charset;
        std::string expected;
    };
    // The name is given in UTF-8 with a backslash and a character outside Latin-1. Latin-1 output
    // turns that character into '?', UTF-8 output passes the bytes through, and only the 436 case
    // keeps the backslash; Auto means Latin-1 up to 451 and UTF-8 at 469.
    for (const Case& c :
         {Case{436, NameCharset::Auto, "Bj\xF6rn\\Z?"}, Case{451, NameCharset::Auto, "Bj\xF6rnZ?"},
          Case{469, NameCharset::Auto, "Bj\xC3\xB6rnZ\xCE\xA9"},
          Case{469, NameCharset::Latin1, "Bj\xF6rnZ?"},
          Case{451, NameCharset::Utf8, "Bj\xC3\xB6rnZ\xCE\xA9"}}) {
        ServerOptions options = serverWith(0, c.version);
        options.charset = c.charset;
        options.playerNames = {"Bj\xC3\xB6rn\\Z\xCE\xA9"};
        const std::string text = joined(ask(options, "\\players\\"));
        EXPECT_TRUE(text.starts_with("\\player_0\\" + c.expected + "\\frags_0\\")) << text;
    }
}

// Where the version lists bots they are player pawns to both walks: newer than the players,
// they take places in the status, and the properties count them. Elsewhere they are neither
// listed nor counted.
TEST(Reply, BotsAreListedBy469Only) {
    // With three players and two bots, numplayers stays 3 in both versions.
    for (const int version : {451, 469}) {
        SCOPED_TRACE(version);
        ServerOptions options = serverWith(3, version);
        options.playerNames = {"P1", "P2", "P3"};
        options.bots = 2;
        const std::string text = joined(ask(options, "\\status\\\\player_property\\health\\"));
        EXPECT_EQ(valueOf(text, "numplayers"), "3");
        EXPECT_EQ(valueOf(text, "player_3"), std::nullopt);
        // At 469 the two bots are newer than the players and take the first two places, so only P1
        // is listed after them, and five pawns answer properties.
        if (version == 469) {
            EXPECT_EQ(valueOf(text, "ngsecret_0"), "bot");
            EXPECT_EQ(valueOf(text, "ngsecret_1"), "bot");
            EXPECT_EQ(valueOf(text, "player_2"), "P1");
            EXPECT_TRUE(valueOf(text, "health_5").has_value());
        } else {
            // At 451 the places go to P1 to P3 and only three pawns answer properties.
            EXPECT_EQ(valueOf(text, "player_0"), "P1");
            EXPECT_EQ(valueOf(text, "player_2"), "P3");
            EXPECT_THAT(text, Not(HasSubstr("\\bot\\")));
            EXPECT_TRUE(valueOf(text, "health_3").has_value());
            EXPECT_FALSE(valueOf(text, "health_4").has_value());
        }
    }
}

TEST(Reply, SilentServerNeverAnswers) {
    ServerOptions options = serverWith(4);
    options.silent = true;
    // A silent server sends no datagram at all.
    EXPECT_TRUE(ask(options, "\\status\\").empty());
}

TEST(Reply, GarbageGetsNoReplyOrAWellFormedOne) {
    using namespace std::string_view_literals;
    constexpr std::string_view kPieces[] = {"\\",     "status", "info", "echo", "player_property",
                                            "health", "x",      "\0"sv, "\xFF", "level_property"};
    // A fixed seed sends the same 2000 datagrams on every run, so a failure can be repeated.
    Random random(42);
    ServerOptions options = serverWith(5);
    options.spectators = 2;
    // One server handles every datagram, with time moving on a millisecond each, so its query
    // counter and match state carry over.
    EmulatedServer server(completed(options));
    for (int i = 0; i < 2000; ++i) {
        std::string datagram;
        // Each datagram joins random.between(0, 30) pieces from the table.
        for (int piece = random.between(0, 30); piece > 0; --piece) {
            datagram += random.pick(std::span<const std::string_view>(kPieces));
        }
        const std::vector<Outgoing> reply = server.handle(datagram, std::chrono::milliseconds(i));
        for (std::size_t n = 0; n < reply.size(); ++n) {
            const std::string& text = reply[n].payload;
            EXPECT_EQ(text.find("\\final\\") != std::string::npos, n + 1 == reply.size())
                << datagram;
            EXPECT_TRUE(valueOf(text, "queryid").has_value()) << datagram;
        }
    }
}

} // namespace
} // namespace utlab
