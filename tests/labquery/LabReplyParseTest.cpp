// The two ends of the wire together: an emulated server of the lab answers the
// program's status query with every player property, and the program's status
// parser reads that reply. Each listed player must come out with his own
// health, weapon, spree and inventory, whatever the order in which the server
// lists its players and numbers its property answers.

#include "EmulatedServer.h"
#include "Request.h"
#include "Responder.h"
#include "ServerOptions.h"
#include "Text.h"
#include "query/Records.h"
#include "query/StatusParser.h"
#include "query/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using utlab::PlayerState;
using utlab::Role;

// The query the program sends with all four player properties on.
constexpr std::string_view kStatusQuery =
    "\\status\\\\level_property\\TimeSeconds\\\\player_property\\health\\\\player_property"
    "\\weapon\\\\player_property\\spree\\\\player_property\\inventory\\\\echo\\ping_1000|1";

constexpr query::PlayerProperties kAllProperties{
    .health = true, .spree = true, .weapon = true, .inventory = true};

std::string joined(const std::vector<std::string>& datagrams) {
    std::string text;
    for (const std::string& datagram : datagrams) {
        text += datagram;
    }
    return text;
}

// Parses the reply and checks every stored player against the pawn of his name.
void expectOwnProperties(const std::string& reply, const std::vector<PlayerState>& pawns,
                         const utlab::Dialect& dialect, int listed) {
    const auto records = std::make_unique<query::ServerRecords>();
    query::ParseStatus(reply, kAllProperties, 1100, *records);
    ASSERT_EQ(records->currentServer.numplayers, listed);
    ASSERT_EQ(records->playerEnd, listed + 2);
    for (int r = 1; r <= listed; ++r) {
        const query::PlayerRecord& player = records->players[static_cast<std::size_t>(r)];
        const auto pawn = std::ranges::find_if(pawns, [&](const PlayerState& p) {
            std::string wire = utlab::encodeText(p.name, dialect.charset);
            if (dialect.stripBackslashes) {
                wire = utlab::withoutBackslashes(wire);
            }
            return player.name.view() == wire;
        });
        ASSERT_NE(pawn, pawns.end()) << "slot " << r << ": " << player.name.view();
        SCOPED_TRACE("slot " + std::to_string(r) + ": " + pawn->name);
        EXPECT_EQ(player.health.view(), std::to_string(std::clamp(pawn->health, 0, 99999)));
        EXPECT_EQ(player.spree, pawn->spree);
        EXPECT_EQ(player.weapon.view(), query::WeaponName(query::WeaponIndex(pawn->weapon)));
        EXPECT_EQ(player.inventory.view(), query::InventoryName(pawn->inventory));
    }
}

// One pawn with properties of its own.
PlayerState pawn(Role role, std::string name, int health, std::string weapon, int spree,
                 std::string inventory) {
    PlayerState player;
    player.role = role;
    player.name = std::move(name);
    player.team = role == Role::Spectator ? utlab::kNoTeam : 0;
    player.health = health;
    player.weapon = std::move(weapon);
    player.spree = spree;
    player.inventory = std::move(inventory);
    player.ngsecret = role == Role::Bot ? "bot" : "true";
    return player;
}

PlayerState human(std::string name, int health, std::string weapon, int spree) {
    return pawn(Role::Human, std::move(name), health, std::move(weapon), spree, "Botpack.Armor2");
}

PlayerState spectator(std::string name, int health) {
    return pawn(Role::Spectator, std::move(name), health, "None", 0, "None");
}

PlayerState bot(std::string name, int health, std::string weapon, int spree) {
    return pawn(Role::Bot, std::move(name), health, std::move(weapon), spree, "Botpack.UDamage");
}

struct ServerCase {
    std::string what;
    int version;
    std::vector<PlayerState> pawnList; // the newest first
    friend std::ostream& operator<<(std::ostream& os, const ServerCase& c) { return os << c.what; }
};

class LabReplyParseTest : public testing::TestWithParam<ServerCase> {};

TEST_P(LabReplyParseTest, EachPlayerHasHisOwnProperties) {
    const ServerCase& c = GetParam();
    utlab::ServerOptions options;
    options.name = "Mapping";
    options.version = c.version;
    const utlab::ServerOptions full = utlab::completed(options);
    const utlab::Dialect dialect = utlab::dialectOf(full);
    utlab::MatchState match;
    match.roster = c.pawnList;
    const utlab::ReplySource source{full, dialect, match};
    const std::string reply =
        joined(utlab::buildReply(source, utlab::parseRequest(kStatusQuery), 1));

    expectOwnProperties(reply, c.pawnList, dialect, match.humans());
}

INSTANTIATE_TEST_SUITE_P(
    LabReplies, LabReplyParseTest,
    testing::Values(
        ServerCase{"one player", 451, {human("Ann", 77, "Botpack.ShockRifle", 3)}},
        ServerCase{
            "two players",
            451,
            {human("Ben", 44, "Botpack.minigun2", 1), human("Ann", 77, "Botpack.ripper", 3)}},
        // Five player pawns: the two spectators came after Cid and Ben and take
        // two of the three places, so Ben and Ann are left out.
        ServerCase{"five pawns, spectators among the newest",
                   469,
                   {spectator("Spec2", 100), human("Cid", 12, "Botpack.SniperRifle", 4),
                    spectator("Spec1", 99), human("Ben", 44, "Botpack.minigun2", 1),
                    human("Ann", 77, "Botpack.ripper", 3)}},
        ServerCase{"five pawns, spectators the oldest",
                   451,
                   {human("Cid", 12, "Botpack.SniperRifle", 4),
                    human("Ben", 44, "Botpack.minigun2", 1), human("Ann", 77, "Botpack.ripper", 3),
                    spectator("Spec1", 99), spectator("Spec2", 100)}},
        // A 451 server neither lists nor counts its bots.
        ServerCase{"bots on a 451 server",
                   451,
                   {bot("Loque", 150, "Botpack.UT_Eightball", 6), spectator("Spec1", 99),
                    human("Cid", 12, "Botpack.SniperRifle", 4),
                    bot("Xan", 180, "Botpack.PulseGun", 9), human("Ben", 44, "Botpack.minigun2", 1),
                    human("Ann", 77, "Botpack.ripper", 3)}},
        // 469 lists its bots and counts them with the player pawns.
        ServerCase{"bots on a 469 server",
                   469,
                   {bot("Loque", 150, "Botpack.UT_Eightball", 6), spectator("Spec1", 99),
                    human("Cid", 12, "Botpack.SniperRifle", 4),
                    bot("Xan", 180, "Botpack.PulseGun", 9), human("Ben", 44, "Botpack.minigun2", 1),
                    human("Ann", 77, "Botpack.ripper", 3)}}));

// A live team match of the lab a quarter of an hour in: players have joined,
// left and reconnected, so the pawn list is no longer the configured order.
TEST(LabReplyParse, LiveMatchWithSpectatorsAndBots) {
    for (const int version : {451, 469}) {
        SCOPED_TRACE(version);
        utlab::ServerOptions options;
        options.name = "Live War";
        options.version = version;
        options.gameType = "CTFGame";
        options.players = 12;
        options.maxPlayers = 16;
        options.bots = 2;
        options.spectators = 2;
        options.live = true;
        options.seed = 1414;
        utlab::EmulatedServer server(utlab::completed(options));
        for (const auto minutes : {1, 7, 15}) {
            SCOPED_TRACE(minutes);
            std::string reply;
            for (utlab::Outgoing& out :
                 server.handle(kStatusQuery, std::chrono::minutes(minutes))) {
                reply += out.payload;
            }
            const utlab::MatchState& match = server.match().state();
            std::set<std::tuple<int, std::string, int>> values;
            for (const PlayerState& player : match.roster) {
                values.emplace(player.health, player.weapon, player.spree);
            }
            // Fresh spawns look alike (full health, the enforcer, no spree); enough of the
            // others differ that another player's properties would show.
            ASSERT_GE(values.size() * 2, match.roster.size()) << "too few pawns told apart";
            expectOwnProperties(reply, match.roster, utlab::dialectOf(server.options()),
                                match.humans());
        }
    }
}

} // namespace
