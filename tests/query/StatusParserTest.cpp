/*
 * Drives query::ParseStatus with hand-built reply texts and checks what it writes into a fresh
 * ServerRecords: the current server's fields, the player slots from 1 up to playerEnd, the ping
 * and the echo slot. A fixture holds the property settings and the records, and each parse call
 * passes both with a tick count. A test therefore presets settings or fields first, then parses,
 * then reads. The reply helper builds \key\value text. Parameterized suites tabulate how single
 * values are read: times, flags, pings, echo stamps, crowd sizes, and which numbered property key
 * each listed player takes.
 */
#include "query/StatusParser.h"
#include "query/Records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using query::PlayerRecord;
using query::ServerEntry;

// A reply text from key/value pairs: \k\v\k\v...
std::string reply(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    // Starts empty, so an empty pair list yields an empty text and pieces can be concatenated into
    // longer replies, as most tests here do.
    std::string text;
    for (const auto& [key, value] : pairs) {
        text += "\\" + key + "\\" + value;
    }
    return text;
}

// A reply as a 469 server sends it to
// \status\\level_property\TimeSeconds\\player_property\health\\echo\ping_1000|3,
// its three datagrams assembled in the order 2, 1, 3.
const std::string kRealReply =
    // datagram 2: rules, one player
    "\\timelimit\\20\\goalteamscore\\3\\minplayers\\0\\changelevels\\True\\maxteams\\2"
    "\\balanceteams\\True\\playersbalanceteams\\False\\friendlyfire\\0%\\tournament\\False"
    "\\gamestyle\\Hardcore\\AdminName\\Ann\\player_0\\Anna\\frags_0\\12\\ping_0\\ 61"
    "\\team_0\\0\\mesh_0\\Female Commando\\skin_0\\FCommandoSkins.daco\\face_0\\"
    "\\ngsecret_0\\true\\queryid\\42.2"
    // datagram 1: basic and info
    "\\gamename\\ut\\gamever\\469\\gamerevision\\d\\minnetver\\432\\location\\0"
    "\\hostname\\Test Arena Server\\hostport\\7777\\maptitle\\Facing Worlds"
    "\\mapname\\CTF-Face\\gametype\\CTFGame\\numplayers\\2\\maxplayers\\16\\gamemode\\openplaying"
    "\\gamever\\469\\minnetver\\432\\worldlog\\false\\wantworldlog\\false\\queryid\\42.1"
    // datagram 3: the second listed player (a spectator who came after the
    // oldest player, leaving him out of the list), the properties of all
    // three player pawns oldest first, and the echo
    "\\player_1\\Watcher\\frags_1\\0\\ping_1\\ 0\\team_1\\255\\mesh_1\\Spectator"
    "\\skin_1\\None\\face_1\\\\ngsecret_1\\false\\TimeSeconds\\1234.560059"
    "\\health_1\\64\\health_2\\100\\health_3\\87\\echo_replay\\ping_1000|3"
    "\\queryid\\42.3\\final\\";

// Each test gets its own records and settings, so values preset by one test never reach another.
class StatusParserTest : public testing::Test {
protected:
    // The default tick 1100 pairs with the stamp 1000 used by most echo keys. The tables fit 1100
    // − 1000 − 20, which gives the ping of 80 the tests expect.
    void parse(const std::string& text, std::uint32_t tickNow = 1100) {
        query::ParseStatus(text, settings, tickNow, *records);
    }
    // The parser writes the server's fields into currentServer, so every server check reads them
    // from there.
    [[nodiscard]] const ServerEntry& server() const { return records->currentServer; }
    // Takes an int so that test loops can count naturally. Slot 0 is never filled by the parser,
    // and player_0 lands in slot 1.
    [[nodiscard]] const PlayerRecord& slot(int i) const {
        return records->players[static_cast<std::size_t>(i)];
    }

    // Only health is on. With the others off, spree reads 0 and weapon and inventory read n/a, as
    // the real-reply test expects.
    query::PlayerProperties settings{.health = true}; // Health on, the others off
    std::unique_ptr<query::ServerRecords> records = std::make_unique<query::ServerRecords>();
};

// The datagrams arrive in the order 2, 1, 3, and some keys repeat across them (gamever, minnetver,
// queryid). Every expected value still matches what the reply carries.
TEST_F(StatusParserTest, ReadsARealReply) {
    // A watch slot of 9 differs from the echoed 3, so echoSlot equal to 3 shows that the slot came
    // from echo_replay.
    records->watchSlot = 9;
    records->currentServer.address = "192.0.2.7";
    parse(kRealReply, 1100);

    EXPECT_EQ(server().hostname.view(), "Test Arena Server");
    EXPECT_EQ(server().address.view(), "192.0.2.7"); // never touched
    EXPECT_EQ(server().hostport.view(), "7777");
    EXPECT_EQ(server().gamever.view(), "469");
    EXPECT_EQ(server().gametype.view(), "CTFGame");
    EXPECT_EQ(server().gamestyle.view(), "Hardcore");
    EXPECT_EQ(server().minnetver.view(), "432");
    EXPECT_EQ(server().maptitle.view(), "Facing Worlds");
    EXPECT_EQ(server().mapname.view(), "CTF-Face");
    EXPECT_EQ(server().maxplayers, 16);
    EXPECT_EQ(server().numplayers, 2);
    EXPECT_EQ(server().timelimit, 20);
    EXPECT_EQ(server().fraglimit, 0); // team games send none
    EXPECT_EQ(server().friendlyfire.view(), "0%");
    EXPECT_EQ(server().maxteams.view(), "2");
    EXPECT_EQ(server().goalteamscore.view(), "3");
    EXPECT_EQ(server().balanceteams.view(), "True");
    EXPECT_TRUE(server().responded);
    // 1234.560059 keeps only its whole part.
    EXPECT_EQ(server().TimeSeconds, 1234);
    // The reply says False, and any letter case of false reads No; see the tournament table.
    EXPECT_EQ(server().tournament.view(), "No");
    EXPECT_EQ(server().echoSlot, 3); // from echo_replay
    // Stamp 1000 at tick 1100: 1100 − 1000 − 20 = 80.
    EXPECT_EQ(server().ping, 80);

    EXPECT_EQ(slot(1).name.view(), "Anna");
    EXPECT_EQ(slot(1).frags, 12);
    EXPECT_EQ(slot(1).ping, 61); // "\ping_0\ 61": the leading blank is skipped
    EXPECT_EQ(slot(1).team, 0);
    EXPECT_EQ(slot(1).mesh.view(), "Female Commando");
    EXPECT_EQ(slot(1).skin.view(), "FCommandoSkins.daco");
    EXPECT_EQ(slot(1).face.view(), "");
    EXPECT_EQ(slot(1).ngsecret.view(), "Enabled");
    // Three pawns answer health, so the count is 3 and player_0 takes key 3 − 0 = 3.
    EXPECT_EQ(slot(1).health.view(), "87"); // health_3 belongs to player_0
    // Weapon and inventory are switched off in the fixture, so both read n/a.
    EXPECT_EQ(slot(1).weapon.view(), "n/a");
    EXPECT_EQ(slot(1).inventory.view(), "n/a");
    EXPECT_EQ(slot(1).spree, 0);

    EXPECT_EQ(slot(2).name.view(), "Watcher");
    EXPECT_EQ(slot(2).team, 255);
    EXPECT_EQ(slot(2).mesh.view(), "Spectator");
    EXPECT_EQ(slot(2).ngsecret.view(), "");
    // player_1 takes key 3 − 1 = 2.
    EXPECT_EQ(slot(2).health.view(), "100");

    EXPECT_EQ(slot(3).name.view(), ""); // the extra pass
    EXPECT_EQ(slot(3).health.view(), "0");
    // Slot 0 is unused, the two players fill slots 1 and 2, and the trailing record sits in slot
    // 3, so playerEnd is one past it.
    EXPECT_EQ(records->playerEnd, 4);
}

// One row of the TimeSeconds table; expected is the whole seconds the parser stores.
struct TimeCase {
    std::string value; // "(missing)": no key at all
    std::int32_t expected;
    // Lets gtest print the row by value in failure messages.
    friend std::ostream& operator<<(std::ostream& os, const TimeCase& c) {
        return os << "TimeSeconds \"" << c.value << "\" -> " << c.expected;
    }
};

class TimeSecondsTest : public StatusParserTest, public testing::WithParamInterface<TimeCase> {};
TEST_P(TimeSecondsTest, Table) {
    // The preset 777 shows that each parse rewrites TimeSeconds: a missing key also ends as 0, not
    // as the old value.
    records->currentServer.TimeSeconds = 777;
    parse(GetParam().value == "(missing)" ? reply({{"numplayers", "0"}})
                                          : reply({{"TimeSeconds", GetParam().value}}));
    EXPECT_EQ(server().TimeSeconds, GetParam().expected);
}
// A value needs a dot with digits before it. Without a dot, 1234 gives 0, and .5 and abc.5 also
// give 0. In 12.5.6 the part before the first dot counts, giving 12. A whole part too big for an
// int32 gives 0.
INSTANTIATE_TEST_SUITE_P(StatusParser, TimeSecondsTest,
                         testing::Values(TimeCase{"1234.56", 1234}, TimeCase{"1234.560059", 1234},
                                         TimeCase{"1234", 0}, TimeCase{"", 0},
                                         TimeCase{"(missing)", 0}, TimeCase{"0.000000", 0},
                                         TimeCase{".5", 0}, TimeCase{"abc.5", 0},
                                         TimeCase{"12.5.6", 12},
                                         TimeCase{"99999999999.000000", 0}));

struct TournamentCase {
    std::string value; // "(missing)": no key at all
    std::string expected;
    friend std::ostream& operator<<(std::ostream& os, const TournamentCase& c) {
        return os << "tournament \"" << c.value << "\" -> " << c.expected;
    }
};

class TournamentTest : public StatusParserTest,
                       public testing::WithParamInterface<TournamentCase> {};
TEST_P(TournamentTest, Table) {
    parse(GetParam().value == "(missing)" ? reply({{"numplayers", "0"}})
                                          : reply({{"tournament", GetParam().value}}));
    EXPECT_EQ(server().tournament.view(), GetParam().expected);
}
// Only false in any letter case gives No. Anything else gives Yes, including 0, the empty value, a
// leading blank and a missing key.
INSTANTIATE_TEST_SUITE_P(StatusParser, TournamentTest,
                         testing::Values(TournamentCase{"False", "No"},
                                         TournamentCase{"FALSE", "No"},
                                         TournamentCase{"false", "No"},
                                         TournamentCase{"true", "Yes"},
                                         TournamentCase{"True", "Yes"}, TournamentCase{"0", "Yes"},
                                         TournamentCase{"", "Yes"}, TournamentCase{" false", "Yes"},
                                         TournamentCase{"(missing)", "Yes"}));

// Each parse sets ngsecret anew from its own reply. True in any letter case gives Enabled. False,
// other words and a missing key give empty, so an earlier Enabled never survives.
TEST_F(StatusParserTest, NgSecretFollowsEachReply) {
    parse(reply({{"numplayers", "1"}, {"player_0", "A"}, {"ngsecret_0", "True"}}));
    EXPECT_EQ(slot(1).ngsecret.view(), "Enabled");
    parse(reply({{"numplayers", "1"}, {"player_0", "A"}, {"ngsecret_0", "false"}}));
    EXPECT_EQ(slot(1).ngsecret.view(), "");
    parse(reply({{"numplayers", "1"}, {"player_0", "A"}, {"ngsecret_0", "TRUE"}}));
    EXPECT_EQ(slot(1).ngsecret.view(), "Enabled");
    parse(reply({{"numplayers", "1"}, {"player_0", "A"}, {"ngsecret_0", "bot"}}));
    EXPECT_EQ(slot(1).ngsecret.view(), "");
    parse(reply({{"numplayers", "1"}, {"player_0", "A"}}));
    EXPECT_EQ(slot(1).ngsecret.view(), "");
}

// Which property key belongs to which listed player. The server lists its
// status players newest first and stops after numplayers of them; it numbers
// a property's answers from 1 over every player pawn oldest first,
// spectators included. A missing key gives the default of a missing value.
struct Shown {
    // The expected view of one slot: name and health as text, spree as a number, and weapon after
    // the vocabulary maps it.
    std::string name;
    std::string health;
    std::int32_t spree;
    std::string weapon;
};

// One mapping scenario. what names it in test output, listed gives the player_i names in order,
// and properties are sent as given after the players.
struct MappingCase {
    std::string what;
    std::string numplayers;
    std::vector<std::string> listed; // player_0 first
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<Shown> expected; // slot 1 first, then the trailing record
    friend std::ostream& operator<<(std::ostream& os, const MappingCase& c) { return os << c.what; }
};

class PropertyMappingTest : public StatusParserTest,
                            public testing::WithParamInterface<MappingCase> {};
// Reply order is numplayers, then player_0 onward, then the properties, so every player name comes
// before every property key.
TEST_P(PropertyMappingTest, EachPlayerHasHisOwnProperties) {
    const MappingCase& c = GetParam();
    // Health, spree and weapon are on and inventory is off. Spree is stored as a number and weapon
    // goes through the vocabulary.
    settings = {.health = true, .spree = true, .weapon = true, .inventory = false};
    std::string text = reply({{"numplayers", c.numplayers}});
    for (std::size_t i = 0; i < c.listed.size(); ++i) {
        text += reply({{"player_" + std::to_string(i), c.listed[i]}});
    }
    for (const auto& [key, value] : c.properties) {
        text += reply({{key, value}});
    }
    parse(text);

    // Slot 0 is unused, so the expected list (players plus the trailing record) ends one before
    // playerEnd. Three players and the trailing record give 4 + 1 = 5.
    ASSERT_EQ(records->playerEnd, static_cast<std::int32_t>(c.expected.size()) + 1);
    // Compares slot 1 through the trailing record, and SCOPED_TRACE names the slot in any failure.
    for (std::size_t r = 1; r <= c.expected.size(); ++r) {
        const Shown& want = c.expected[r - 1];
        const PlayerRecord& got = slot(static_cast<int>(r));
        SCOPED_TRACE("slot " + std::to_string(r));
        EXPECT_EQ(got.name.view(), want.name);
        EXPECT_EQ(got.health.view(), want.health);
        EXPECT_EQ(got.spree, want.spree);
        EXPECT_EQ(got.weapon.view(), want.weapon);
    }
}

// The trailing record of the extra pass stands for no player.
const Shown kTrailing{"", "0", 0, "unknown"};

// Each property's count N is its highest accepted key number, and player_i reads key N − i. With
// two players, player_0 reads key 2 (20) and player_1 reads key 1 (10). In the first five-pawn
// case, player_2 reads key 3 (100). A key with no answer reads as missing: health 0, spree 0,
// weapon unknown. Weapon class names map to short labels, such as Botpack.ShockRifle to ASMD, and
// None maps to unknown. health_999999999 still counts while health_1234567890 counts for nothing.
INSTANTIATE_TEST_SUITE_P(
    StatusParser, PropertyMappingTest,
    testing::Values(
        MappingCase{"one player",
                    "1",
                    {"Solo"},
                    {{"health_1", "77"}, {"spree_1", "3"}, {"weapon_1", "Botpack.ShockRifle"}},
                    {{"Solo", "77", 3, "ASMD"}, kTrailing}},
        MappingCase{"two players: player_0 has key 2",
                    "2",
                    {"Newer", "Older"},
                    {{"health_1", "10"},
                     {"health_2", "20"},
                     {"spree_1", "1"},
                     {"spree_2", "2"},
                     {"weapon_1", "Botpack.ut_biorifle"},
                     {"weapon_2", "Botpack.minigun2"}},
                    {{"Newer", "20", 2, "Mini Gun"}, {"Older", "10", 1, "Biosludge"}, kTrailing}},
        // Oldest first: Ann, Ben, Spec1, Cid, Spec2. Three players: the two
        // spectators came later and take two of the three places, so the two
        // oldest players are left out of the list.
        MappingCase{"five pawns, spectators newer than two players",
                    "3",
                    {"Spec2", "Cid", "Spec1"},
                    {{"health_1", "11"},
                     {"health_2", "22"},
                     {"health_3", "100"},
                     {"health_4", "44"},
                     {"health_5", "101"},
                     {"spree_1", "1"},
                     {"spree_2", "2"},
                     {"spree_3", "0"},
                     {"spree_4", "4"},
                     {"spree_5", "0"},
                     {"weapon_1", "Botpack.PulseGun"},
                     {"weapon_2", "Botpack.ripper"},
                     {"weapon_3", "None"},
                     {"weapon_4", "Botpack.SniperRifle"},
                     {"weapon_5", "None"}},
                    {{"Spec2", "101", 0, "unknown"},
                     {"Cid", "44", 4, "Sniper"},
                     {"Spec1", "100", 0, "unknown"},
                     kTrailing}},
        // Oldest first: Spec1, Spec2, Ann, Ben, Cid: every player is listed.
        MappingCase{"five pawns, spectators older than every player",
                    "3",
                    {"Cid", "Ben", "Ann"},
                    {{"health_1", "100"},
                     {"health_2", "100"},
                     {"health_3", "33"},
                     {"health_4", "44"},
                     {"health_5", "55"},
                     {"spree_3", "3"},
                     {"spree_4", "4"},
                     {"spree_5", "5"},
                     {"weapon_3", "Botpack.SniperRifle"},
                     {"weapon_4", "Botpack.ripper"},
                     {"weapon_5", "Botpack.UT_Eightball"}},
                    {{"Cid", "55", 5, "Rocket Launcher"},
                     {"Ben", "44", 4, "Ripper"},
                     {"Ann", "33", 3, "Sniper"},
                     kTrailing}},
        // Each property counts its own keys: health_2 is missing in the
        // middle and costs only its own player's value; no weapon was
        // answered at all; spree answers for one pawn more than health.
        MappingCase{"missing property keys",
                    "3",
                    {"C", "B", "A"},
                    {{"health_1", "11"},
                     {"health_3", "33"},
                     {"spree_1", "1"},
                     {"spree_2", "2"},
                     {"spree_3", "3"},
                     {"spree_4", "4"}},
                    {{"C", "33", 4, "unknown"},
                     {"B", "0", 3, "unknown"},
                     {"A", "11", 2, "unknown"},
                     kTrailing}},
        MappingCase{"properties of spectators without status players",
                    "0",
                    {},
                    {{"health_1", "100"},
                     {"health_2", "100"},
                     {"spree_1", "5"},
                     {"weapon_2", "Botpack.ShockRifle"}},
                    {kTrailing}},
        // Counted from the newest: the players beyond the properties' count
        // read as missing.
        MappingCase{"more players announced than the properties count",
                    "3",
                    {"C", "B", "A"},
                    {{"health_1", "11"}, {"health_2", "22"}},
                    {{"C", "22", 0, "unknown"},
                     {"B", "11", 0, "unknown"},
                     {"A", "0", 0, "unknown"},
                     kTrailing}},
        // Keys that are no property number count for nothing; values that
        // are no number read as 0; a health beyond its field is cut.
        MappingCase{"hostile keys and values",
                    "2",
                    {"B", "A"},
                    {{"health_0", "90"},
                     {"health_01", "91"},
                     {"health_-3", "92"},
                     {"health_2x", "93"},
                     {"health_", "94"},
                     {"health_1234567890", "95"},
                     {"health_1", "-5"},
                     {"health_2", "1234567"},
                     {"spree_1", "abc"},
                     {"spree_2", " 7"},
                     {"weapon_1", ""},
                     {"weapon_2", std::string(300, 'x')}},
                    {{"B", "99999", 7, "unknown"}, {"A", "0", 0, "unknown"}, kTrailing}},
        // A forged key far beyond the players moves the count: the newest
        // player reads it, the others find no key. Nothing is read outside
        // the reply.
        MappingCase{"a key numbered far beyond the players",
                    "2",
                    {"B", "A"},
                    {{"health_1", "11"}, {"health_2", "22"}, {"health_999999999", "66"}},
                    {{"B", "66", 0, "unknown"}, {"A", "0", 0, "unknown"}, kTrailing}}));

// health_2 is the key player_0 would read (N = 2, key 2 − 0). With health off, the slot still
// stores 0.
TEST_F(StatusParserTest, HealthOffStoresZeroWhateverTheReplySays) {
    settings.health = false;
    parse(reply({{"numplayers", "1"}, {"player_0", "A"}, {"health_2", "87"}}));
    EXPECT_EQ(slot(1).health.view(), "0");
}

// 1234567 does not fit the health field. It becomes 99999, the widest value that fits, not its
// leading digits. An unreadable value stores 0.
TEST_F(StatusParserTest, HealthTooWideForItsFieldStaysAReadableNumber) {
    parse(reply({{"numplayers", "1"}, {"health_1", "1234567"}}));
    EXPECT_EQ(slot(1).health.view(), "99999");
    parse(reply({{"numplayers", "1"}, {"health_1", "abc"}}));
    EXPECT_EQ(slot(1).health.view(), "0");
}

// Switched-off properties give n/a for weapon and inventory and 0 for spree and health, both in
// slot 1 and in the trailing slot 2. The keys numbered 2 are the ones player_0 would otherwise
// read.
TEST_F(StatusParserTest, SwitchedOffPropertiesAreNotApplicable) {
    settings.health = false;
    settings.spree = false;
    settings.weapon = false;
    settings.inventory = false;
    parse(reply({{"numplayers", "1"},
                 {"player_0", "A"},
                 {"spree_2", "7"},
                 {"weapon_2", "Botpack.ShockRifle"},
                 {"inventory_2", "Botpack.UDamage"}}));
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(slot(i).spree, 0);
        EXPECT_EQ(slot(i).weapon.view(), "n/a");
        EXPECT_EQ(slot(i).inventory.view(), "n/a");
        EXPECT_EQ(slot(i).health.view(), "0");
    }
}

// With one pawn, each property's count is 1, so player_0 reads key 1. SuperShockRifle maps to ASMD
// and UDamage to Amplifier.
TEST_F(StatusParserTest, SwitchedOnPropertiesGoThroughTheVocabulary) {
    settings.spree = true;
    settings.weapon = true;
    settings.inventory = true;
    parse(reply({{"numplayers", "1"},
                 {"player_0", "A"},
                 {"spree_1", "7"},
                 {"weapon_1", "Botpack.SuperShockRifle"},
                 {"inventory_1", "Botpack.UDamage"}}));
    EXPECT_EQ(slot(1).spree, 7);
    EXPECT_EQ(slot(1).weapon.view(), "ASMD");
    EXPECT_EQ(slot(1).inventory.view(), "Amplifier");
    // The extra pass stands for no player: its properties read as missing.
    EXPECT_EQ(slot(2).spree, 0);
    // A missing weapon reads unknown, while a missing inventory reads as empty text.
    EXPECT_EQ(slot(2).weapon.view(), "unknown");
    EXPECT_EQ(slot(2).inventory.view(), "");
}

// One row of the echo table: the reply text, the tick passed to the parser, and the ping and echo
// slot expected afterwards.
struct EchoCase {
    std::string reply;
    std::uint32_t tickNow;
    std::int32_t ping;
    std::int32_t echoSlot;
    friend std::ostream& operator<<(std::ostream& os, const EchoCase& c) {
        return os << '"' << c.reply << "\" at tick " << c.tickNow << " -> ping " << c.ping
                  << ", slot " << c.echoSlot;
    }
};

class EchoTest : public StatusParserTest, public testing::WithParamInterface<EchoCase> {};
TEST_P(EchoTest, Table) {
    // 5 is the slot the parser keeps when the echo names no readable slot.
    records->watchSlot = 5;
    parse(GetParam().reply, GetParam().tickNow);
    EXPECT_EQ(server().ping, GetParam().ping);
    EXPECT_EQ(server().echoSlot, GetParam().echoSlot);
}
// The tables fit ping = tickNow − stamp − 20 in wrapping 32-bit ticks, floored at 0 and capped at
// 2147483647. So 1100 − 1000 − 20 = 80, 1090 gives 0, and 100 − 4294967290 wraps to 106, giving
// 86. With no readable stamp they fit a stamp of 10019: 20000 − 10019 − 20 = 9961, and at tick
// 1000 that stamp lies ahead, giving 2147483647. Text after | sets echoSlot, while an empty or
// unreadable slot keeps watchSlot. With both keys present, the echo_replay value wins.
INSTANTIATE_TEST_SUITE_P(
    StatusParser, EchoTest,
    testing::Values(EchoCase{"\\echo\\ping_1000|7", 1100, 80, 7},
                    EchoCase{"\\echo_replay\\ping_1000|7", 1100, 80, 7}, // 451 and later
                    EchoCase{"\\echo\\ping_1000|7\\echo_replay\\ping_1050|8", 1100, 30, 8},
                    EchoCase{"\\hostname\\x", 20000, 9961, 5},      // missing: 10019 and watchSlot
                    EchoCase{"\\hostname\\x", 1000, 2147483647, 5}, // 10019 lies ahead
                    EchoCase{"\\echo\\ping_1000", 20000, 9961,
                             1000}, // no "|": all of s is the slot
                    EchoCase{"\\echo\\ping_|3", 20000, 9961, 3},
                    EchoCase{"\\echo\\ping_1000|", 1100, 80, 5},
                    EchoCase{"\\echo\\ping_abc|x", 20000, 9961, 5},
                    EchoCase{"\\echo\\ping_1090|2", 1100, 0, 2},       // faster than 20 ms
                    EchoCase{"\\echo\\ping_4294967290|2", 100, 86, 2}, // the tick count wrapped
                    EchoCase{"\\echo\\ping_3000000000|2", 3000000100U, 80, 2}));

// A player named like a key of the reply, in a datagram that comes before the
// one carrying that key, is only a name: the key's value and the echo stay.
class KeyNamedPlayerTest : public StatusParserTest,
                           public testing::WithParamInterface<std::string> {};
// Each name comes before the key it matches, so the parser must step through the text in key/value
// pairs. Reading a name as a key would change hostname, numplayers, the echo or player_1.
TEST_P(KeyNamedPlayerTest, IsOnlyAName) {
    const std::string& name = GetParam();
    // 9 differs from the echoed 3, so a lost echo would show in echoSlot.
    records->watchSlot = 9;
    parse("\\player_0\\" + name + "\\frags_0\\12\\ping_0\\ 61\\team_0\\0\\queryid\\42.2" +
              "\\hostname\\Real Server\\numplayers\\2\\player_1\\Second\\queryid\\42.1" +
              "\\echo_replay\\ping_1000|3\\queryid\\42.3\\final\\",
          1100);
    EXPECT_EQ(slot(1).name.view(), name);
    EXPECT_EQ(slot(1).frags, 12);
    EXPECT_EQ(slot(2).name.view(), "Second");
    EXPECT_EQ(server().hostname.view(), "Real Server");
    EXPECT_EQ(server().numplayers, 2);
    EXPECT_EQ(server().echoSlot, 3);
    EXPECT_EQ(server().ping, 80);
}
INSTANTIATE_TEST_SUITE_P(StatusParser, KeyNamedPlayerTest,
                         testing::Values("echo", "echo_replay", "hostname", "numplayers",
                                         "player_1"));

// Keys must match whole: player_10 must not be taken for the missing player_1.
TEST_F(StatusParserTest, PlayerIndexTenIsNotPlayerOne) {
    std::string text = reply({{"numplayers", "11"}});
    for (int i = 0; i <= 10; ++i) {
        if (i != 1) {
            text += reply({{"player_" + std::to_string(i), "P" + std::to_string(i)},
                           {"frags_" + std::to_string(i), std::to_string(100 + i)}});
        }
    }
    parse(text);
    EXPECT_EQ(slot(1).name.view(), "P0");
    EXPECT_EQ(slot(2).name.view(), ""); // player_1 is missing; player_10 must not answer
    EXPECT_EQ(slot(2).frags, 0);
    EXPECT_EQ(slot(11).name.view(), "P10");
    EXPECT_EQ(slot(11).frags, 110);
    // Eleven announced players fill slots 1 to 11 and the trailing record takes slot 12, so
    // playerEnd is 13.
    EXPECT_EQ(records->playerEnd, 13);
}

// One row of the player ping table; value is the raw text sent as ping_0.
struct PingCase {
    std::string value;
    std::int32_t expected;
    friend std::ostream& operator<<(std::ostream& os, const PingCase& c) {
        return os << "ping_0 \"" << c.value << "\" -> " << c.expected;
    }
};

class PlayerPingTest : public StatusParserTest, public testing::WithParamInterface<PingCase> {};
TEST_P(PlayerPingTest, Table) {
    parse(reply({{"numplayers", "1"}, {"player_0", "A"}, {"ping_0", GetParam().value}}));
    EXPECT_EQ(slot(1).ping, GetParam().expected);
}
// Leading blanks are skipped and a sign is allowed. The rest must be all digits fitting an int32,
// so a trailing blank, letters, an empty or blank value and 99999999999 all give 0.
INSTANTIATE_TEST_SUITE_P(StatusParser, PlayerPingTest,
                         testing::Values(PingCase{" 61", 61}, PingCase{"61", 61},
                                         PingCase{"  999", 999}, PingCase{" -5", -5},
                                         PingCase{"", 0}, PingCase{" ", 0}, PingCase{"61 ", 0},
                                         PingCase{"x", 0}, PingCase{"99999999999", 0}));

// Slot 1 is preset so the test can show it is rewritten. With no numplayers key the count is 0,
// slot 1 becomes the trailing empty record, and playerEnd is 2.
TEST_F(StatusParserTest, WithoutPlayersSlotOneIsTheEmptyRecord) {
    records->players[1].name = "Old";
    records->players[1].frags = 9;
    parse(reply({{"hostname", "x"}}));
    EXPECT_EQ(server().numplayers, 0);
    EXPECT_EQ(slot(1).name.view(), "");
    EXPECT_EQ(slot(1).frags, 0);
    EXPECT_EQ(records->playerEnd, 2);
}

// The second reply carries only numplayers. Every field the first reply filled, including the
// server's hostname and maxteams, returns to its missing-value default instead of keeping the old
// text.
TEST_F(StatusParserTest, EveryFieldOfEveryFilledSlotIsRewritten) {
    settings.spree = true;
    settings.weapon = true;
    settings.inventory = true;
    parse(reply({{"numplayers", "1"},
                 {"player_0", "A"},
                 {"mesh_0", "M"},
                 {"frags_0", "3"},
                 {"ping_0", "4"},
                 {"team_0", "1"},
                 {"skin_0", "S"},
                 {"face_0", "F"},
                 {"ngsecret_0", "true"},
                 {"health_1", "50"},
                 {"spree_1", "6"},
                 {"weapon_1", "Pkg.Minigun"},
                 {"inventory_1", "Relic"},
                 {"hostname", "H"},
                 {"maxteams", "2"}}));
    parse(reply({{"numplayers", "1"}}));
    const PlayerRecord& p = slot(1);
    EXPECT_EQ(p.name.view(), "");
    EXPECT_EQ(p.mesh.view(), "");
    EXPECT_EQ(p.frags, 0);
    EXPECT_EQ(p.ping, 0);
    EXPECT_EQ(p.team, 0);
    EXPECT_EQ(p.skin.view(), "");
    EXPECT_EQ(p.face.view(), "");
    EXPECT_EQ(p.ngsecret.view(), "");
    EXPECT_EQ(p.health.view(), "0");
    EXPECT_EQ(p.spree, 0);
    EXPECT_EQ(p.weapon.view(), "unknown");
    EXPECT_EQ(p.inventory.view(), "");
    EXPECT_EQ(server().hostname.view(), "");
    EXPECT_EQ(server().maxteams.view(), "");
}

// Only slots up to playerEnd are rewritten. After 12 players and then 3, slot 4 is the new
// trailing record, and slots 5 to 12 still hold the first reply's names.
TEST_F(StatusParserTest, SlotsBeyondTheReplyKeepTheirOldContents) {
    std::string twelve = reply({{"numplayers", "12"}});
    for (int i = 0; i < 12; ++i) {
        twelve += reply({{"player_" + std::to_string(i), "Old" + std::to_string(i)}});
    }
    parse(twelve);
    parse(reply({{"numplayers", "3"}, {"player_0", "A"}, {"player_1", "B"}, {"player_2", "C"}}));
    EXPECT_EQ(records->playerEnd, 5);
    EXPECT_EQ(slot(3).name.view(), "C");
    EXPECT_EQ(slot(4).name.view(), "");
    EXPECT_EQ(slot(5).name.view(), "Old4");
    EXPECT_EQ(slot(12).name.view(), "Old11");
}

// More players than the table holds: at most 64 players are stored, then the
// trailing empty record in slot 65; nothing outside `players` is touched.
struct CrowdCase {
    std::string numplayers; // as announced
    int sent;               // players actually in the reply
    // numplayers as the parser stores it, which may exceed the number of slots filled.
    std::int32_t storedNumplayers;
    std::int32_t playerEnd;
    friend std::ostream& operator<<(std::ostream& os, const CrowdCase& c) {
        return os << "numplayers \"" << c.numplayers << "\", " << c.sent << " sent -> playerEnd "
                  << c.playerEnd;
    }
};

class CrowdTest : public StatusParserTest, public testing::WithParamInterface<CrowdCase> {};
// Fields beside the player table are preset so the end of the test can show that a crowd writes
// nowhere but the player slots.
TEST_P(CrowdTest, Table) {
    settings.spree = settings.weapon = settings.inventory = true;
    records->watchSource = query::WatchSource::ServerList;
    records->watchSlot = 1234;
    records->favouriteEnd = 42;
    records->players[0].name = "slot 0 is never used";

    std::string text = reply({{"numplayers", GetParam().numplayers}});
    for (int i = 0; i < GetParam().sent; ++i) {
        const std::string n = std::to_string(i);
        text += reply({{"player_" + n, "P" + n}, {"health_" + std::to_string(i + 1), "100"}});
    }
    parse(text);

    EXPECT_EQ(server().numplayers, GetParam().storedNumplayers);
    EXPECT_EQ(records->playerEnd, GetParam().playerEnd);
    ASSERT_GE(records->playerEnd, 1);
    ASSERT_LE(records->playerEnd, query::kPlayerSlots);
    // The slots before the trailing record hold P0, P1 and so on, in order.
    for (int i = 1; i < records->playerEnd - 1; ++i) {
        EXPECT_EQ(slot(i).name.view(), "P" + std::to_string(i - 1)) << "slot " << i;
    }
    // A negative count gives playerEnd 1 with no trailing record, so this check is guarded.
    if (records->playerEnd >= 2) {
        EXPECT_EQ(slot(records->playerEnd - 1).name.view(), "") << "the trailing record";
    }
    EXPECT_EQ(slot(0).name.view(), "slot 0 is never used");
    EXPECT_EQ(records->watchSource, query::WatchSource::ServerList);
    EXPECT_EQ(records->watchSlot, 1234);
    EXPECT_EQ(records->favouriteEnd, 42);
}
// numplayers is stored as read, but the slots stop at 64 players, so 65 or more give playerEnd 66.
// A negative count fills nothing and gives playerEnd 1. 99999999999 overflows an int32, reads as 0
// and gives playerEnd 2, like a reply without players.
INSTANTIATE_TEST_SUITE_P(StatusParser, CrowdTest,
                         testing::Values(CrowdCase{"29", 29, 29, 31}, CrowdCase{"30", 30, 30, 32},
                                         CrowdCase{"31", 31, 31, 33}, CrowdCase{"32", 32, 32, 34},
                                         CrowdCase{"64", 64, 64, 66}, CrowdCase{"65", 65, 65, 66},
                                         CrowdCase{"1000000", 70, 1000000, 66},
                                         CrowdCase{"2147483647", 70, 2147483647, 66},
                                         CrowdCase{"-1", 3, -1, 1},
                                         CrowdCase{"-2147483648", 3, -2147483647 - 1, 1},
                                         CrowdCase{"99999999999", 0, 0, 2}));

// 64 players, spectators among them, with all four properties, in a reply of
// many datagrams packed as the game packs them (blocks up to about 1000
// characters, each datagram closed by its queryid, the last one by final).
TEST_F(StatusParserTest, SixtyFourPlayersOverManyDatagrams) {
    // All four properties are on, so every slot's health, spree, weapon and inventory come from
    // the reply.
    settings = {.health = true, .spree = true, .weapon = true, .inventory = true};
    std::vector<std::string> blocks = {
        reply({{"gamename", "ut"}, {"gamever", "469"}, {"minnetver", "432"}}),
        reply({{"hostname", "Crowded"}, {"numplayers", "64"}, {"maxplayers", "64"}})};
    for (int i = 0; i < 64; ++i) {
        const std::string n = std::to_string(i);
        // Players 15, 31, 47 and 63 are spectators, with team 255 and the spectator mesh.
        const bool spectator = i % 16 == 15;
        blocks.push_back(reply({{"player_" + n, "A Rather Long Player Name " + n},
                                {"frags_" + n, n},
                                {"ping_" + n, " " + n},
                                {"team_" + n, spectator ? "255" : std::to_string(i % 2)},
                                {"mesh_" + n, spectator ? "Spectator" : "Male Soldier"},
                                {"skin_" + n, spectator ? "None" : "SoldierSkins.blkt"},
                                {"face_" + n, spectator ? "" : "SoldierSkins.Brock"},
                                {"ngsecret_" + n, "true"}}));
    }
    // 66 player pawns: two more spectators, older than every listed player.
    for (const std::string property : {"health", "weapon", "spree", "inventory"}) {
        for (int k = 1; k <= 66; ++k) { // counted from 1 over every player pawn
            const std::string n = std::to_string(k);
            // Health and spree carry their own key number, so a slot's value shows which key it
            // read.
            const std::string value = property == "weapon"      ? "Botpack.SuperShockRifle"
                                      : property == "inventory" ? "Botpack.UDamage"
                                                                : n;
            blocks.push_back(reply({{property + "_" + n, value}}));
        }
    }
    std::string text;
    std::string datagram;
    int count = 0;
    // Closes the current datagram with the next queryid (7.1, 7.2, and so on) and appends final
    // after the last one.
    const auto close = [&](bool last) {
        datagram += reply({{"queryid", "7." + std::to_string(++count)}});
        text += datagram + (last ? "\\final\\" : "");
        datagram.clear();
    };
    for (const std::string& block : blocks) {
        // Starts a new datagram when the block would push it past 1000 characters. A block longer
        // than that still goes alone into an empty datagram.
        if (!datagram.empty() && datagram.size() + block.size() > 1000) {
            close(false);
        }
        datagram += block;
    }
    close(true);
    // At least 11 datagrams means queryids such as 7.10 and 7.11 appear, whose second part has two
    // digits.
    ASSERT_GE(count, 11); // queryids of two digits

    parse(text);
    EXPECT_EQ(server().hostname.view(), "Crowded");
    EXPECT_EQ(server().numplayers, 64);
    // The 64 players fill slots 1 to 64 and the trailing record takes 65, so playerEnd is one past
    // it.
    EXPECT_EQ(records->playerEnd, 66);
    for (int r = 1; r <= 64; ++r) {
        SCOPED_TRACE("slot " + std::to_string(r));
        const int i = r - 1;
        EXPECT_EQ(slot(r).name.view(), "A Rather Long Player Name " + std::to_string(i));
        EXPECT_EQ(slot(r).frags, i);
        EXPECT_EQ(slot(r).ping, i);
        EXPECT_EQ(slot(r).mesh.view(), i % 16 == 15 ? "Spectator" : "Male Soldier");
        EXPECT_EQ(slot(r).ngsecret.view(), "Enabled");
        EXPECT_EQ(slot(r).health.view(), std::to_string(66 - i)); // player_i has key 66 - i
        EXPECT_EQ(slot(r).spree, 66 - i);
        EXPECT_EQ(slot(r).weapon.view(), "ASMD");
        EXPECT_EQ(slot(r).inventory.view(), "Amplifier");
    }
    EXPECT_EQ(slot(65).name.view(), ""); // the extra pass, index 64: no player
    EXPECT_EQ(slot(65).health.view(), "0");
}

// Each text field keeps a fixed number of characters and drops the rest. Hostname keeps 127 of
// 300, hostport 5 of 9, gamever 3 of 5, mapname and maptitle 29, the player name 63, and mesh,
// skin and face 49.
TEST_F(StatusParserTest, TextsAreCutToTheirFieldsWithoutSpilling) {
    const std::string longText(300, 'h');
    parse(reply({{"hostname", longText},
                 {"hostport", "123456789"},
                 {"gamever", "46900"},
                 {"maxteams", "12"},
                 {"balanceteams", "TrueTrueTrue"},
                 {"mapname", std::string(40, 'm')},
                 {"maptitle", std::string(40, 't')},
                 {"numplayers", "1"},
                 {"player_0", std::string(80, 'p')},
                 {"mesh_0", std::string(80, 'e')},
                 {"skin_0", std::string(80, 's')},
                 {"face_0", std::string(80, 'f')}}));
    EXPECT_EQ(server().hostname.view(), std::string(127, 'h'));
    EXPECT_EQ(server().hostport.view(), "12345");
    EXPECT_EQ(server().gamever.view(), "469");
    EXPECT_EQ(server().maxteams.view(), "1");
    EXPECT_EQ(server().balanceteams.view(), "TrueTrue");
    EXPECT_EQ(server().mapname.view(), std::string(29, 'm'));
    EXPECT_EQ(server().maptitle.view(), std::string(29, 't'));
    EXPECT_EQ(slot(1).name.view(), std::string(63, 'p'));
    EXPECT_EQ(slot(1).mesh.view(), std::string(49, 'e'));
    EXPECT_EQ(slot(1).skin.view(), std::string(49, 's'));
    EXPECT_EQ(slot(1).face.view(), std::string(49, 'f'));
}

// Keys that differ from the expected spelling only in letter case are ignored, so the fields keep
// their missing-value defaults.
TEST_F(StatusParserTest, KeysAreCaseSensitive) {
    parse(reply({{"HostName", "x"}, {"NumPlayers", "3"}, {"timeseconds", "12.0"}}));
    EXPECT_EQ(server().hostname.view(), "");
    EXPECT_EQ(server().numplayers, 0);
    EXPECT_EQ(server().TimeSeconds, 0);
}

// Server numbers are read like player pings: a leading blank is allowed, and anything else that is
// not a whole number gives 0. responded is still set when every value is unreadable.
TEST_F(StatusParserTest, NumbersOfTheServerDefaultToZero) {
    parse(reply({{"maxplayers", "sixteen"},
                 {"timelimit", ""},
                 {"fraglimit", " 30"},
                 {"numplayers", "2x"}}));
    EXPECT_EQ(server().maxplayers, 0);
    EXPECT_EQ(server().timelimit, 0);
    EXPECT_EQ(server().fraglimit, 30);
    EXPECT_EQ(server().numplayers, 0);
    EXPECT_TRUE(server().responded);
}

} // namespace
