// The archive's own reader against the full one, the reference: it reads
// every good file of every version of the archive into the same night,
// declines every broken one (which the full reader names), and declines
// only the rare well-formed files it leaves to the full reader.

#include "war/WarJsonReader.h"
#include "war/WarJson.h"

#include "NightDifference.h"
#include "WarNightRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace testing_war;
using json = nlohmann::ordered_json;

// A valid file of one map of ten players with their courses.
std::string oneMapFile() {
    // Builds the first rig map as a night and writes it with the archive writer, so every case
    // starts from a file that is valid and current. Each call rebuilds the same text.
    return war::warJsonText(nightOf({threeMaps()[0]}));
}

// ordered_json keeps keys in the order they were read, so only the keys a change adds move to the
// end of their object. dump() writes compactly, in the "key":value form the text replacements
// below search for.
std::string withChange(const std::function<void(json&)>& change) {
    json file = json::parse(oneMapFile());
    change(file);
    return file.dump();
}

// The text with the first `from` replaced; the test fails when there is none.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // When the pattern is missing, the text comes back unchanged after the failure is recorded, so
    // the case still runs on the untouched file.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The first player's name as it stands in the file, replaced by `literal`
// (a JSON text with its quotes, or anything else).
std::string withFirstName(const std::string& literal) {
    const std::string text = oneMapFile();
    // This relies on the writer putting no space after the colon; otherwise replaced fails the
    // test.
    const std::string name = "\"name\":\"Red1\"";
    return replaced(text, name, "\"name\":" + literal);
}

// The first player's frags as they stand in the file, replaced by `literal`.
std::string withFirstFrags(const std::string& literal) {
    const json file = json::parse(oneMapFile());
    // The frags value is printed as JSON prints it, and the trailing ,"ping" anchors the match, so
    // only that value is swapped and the literal may be any text, even text that is not JSON.
    const std::string frags =
        "\"frags\":" + file["maps"][0]["players"][0]["frags"].dump() + ",\"ping\"";
    // The replacement goes into the writer's raw text rather than a parsed tree, so malformed
    // literals reach the readers exactly as given.
    return replaced(oneMapFile(), frags, "\"frags\":" + literal + ",\"ping\"");
}

// what labels the case in SCOPED_TRACE, and text is the whole file handed to each reader.
struct Case {
    std::string what;
    std::string text;
};

class WarJsonReaderTest : public ::testing::Test {
protected:
    // Sets the time zone before any file is written or read in a test, so the writer and both
    // readers all work in the same zone.
    void SetUp() override { useCentralEuropeanTime(); }
};

TEST_F(WarJsonReaderTest, EveryGoodFileOfEveryVersionIsReadAsTheFullReaderReadsIt) {
    std::vector<RigMap> maps = threeMaps();
    // 45 minutes sampled every 2 seconds gives 1350 samples, more than the 400 points a course
    // holds, so the course has to be thinned.
    maps[2].seconds = 45 * 60; // thinned to a stride of 4
    maps[2].interval = 2;
    // Team 255 is the spectator named in the case label.
    maps[1].players[3].team = 255;
    maps[0].players[1].name = "Bj\xF6rn";                         // Latin-1
    maps[0].players[3].name = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"; // UTF-8
    // A quote, markup, a backslash, a newline and control bytes: each must be escaped by the
    // writer and come back unchanged from both readers.
    maps[0].players[5].name = "\"<x>\\\n\x01\x7F";
    maps[1].teamA = "A&B";
    war::WarNight night = nightOf(maps);
    // A stop time and graph names give the file a numeric stopped field and a graphs object,
    // neither of which the plain rig night has.
    night.stoppedAt = kWarStart + 99 * kMinuteMs;
    night.maps[0].warGraphFile = "w.gif";
    night.maps[0].playerGraphFile = "p.gif";
    const std::string threeMapsFile = war::warJsonText(night);

    RigMap shortMap;
    shortMap.players = {{"Ann", 0, 4}, {"Bob", 1, 2}};
    shortMap.seconds = 120;
    shortMap.interval = 10;
    // 150 copies of a 120-second map of two players sampled every 10 seconds give many small maps
    // in one file.
    war::WarNight many = nightOf(std::vector<RigMap>(150, shortMap));
    many.stoppedAt = 0; // still running

    // "Дружина" cut inside its last character and written as Latin-1 letters,
    // as an earlier version did.
    std::string cutName;
    for (const char c : std::string("\xD0\x94\xD1\x80\xD1\x83\xD0\xB6\xD0\xB8\xD0\xBD\xD0")) {
        // Each byte goes in as an unsigned value, so high bytes are not passed on as negative
        // chars.
        tk::appendUtf8(cutName, static_cast<unsigned char>(c));
    }
    // A value with every JSON kind: nested arrays and objects, negatives, booleans, null, an
    // escaped string, an empty string and -0. The readers must skip it wherever it appears.
    const json unknown = json::parse(
        R"({"a":[1,-2,0,true,false,null,"s\u00e9\n",{"b":[[]],"c":{}}],"d":"","e":-0})");

    const std::vector<Case> cases = {
        {"three maps: Latin-1, UTF-8 and hostile names, a spectator, a thinned course",
         threeMapsFile},
        {"150 maps of a running war", war::warJsonText(many)},
        {"a war without maps", war::warJsonText(nightOf({}))},
        {"indented as jq prints it, with CR LF and tabs",
         [&] {
             // dump(2) indents by two spaces, and each newline becomes CR LF plus a tab, so every
             // kind of JSON whitespace appears between tokens.
             std::string text = json::parse(threeMapsFile).dump(2);
             std::string out;
             for (const char c : text) {
                 out += c == '\n' ? std::string("\r\n\t") : std::string(1, c);
             }
             return out;
         }()},
        {"each map's series before its players",
         [&] {
             json file = json::parse(threeMapsFile);
             for (json& map : file["maps"]) {
                 // Erasing players and inserting it again moves it to the end of each ordered_json
                 // map object, after series, so neither reader may depend on key order.
                 json players = map["players"];
                 map.erase("players");
                 map["players"] = players;
             }
             return file.dump();
         }()},
        {"every object's keys sorted", nlohmann::json::parse(threeMapsFile).dump()},
        {"the first version: player courses of 400 points, a player without his",
         withChange([](json& f) {
             json& series = f["maps"][0]["players"][0]["series"];
             // The points written here have two numbers each rather than three, with taken at
             // twice the point count, as in the first version of the archive.
             series["points"] = json::array();
             for (int i = 0; i < war::kWarSamples; ++i) {
                 series["points"].push_back({i * 3, i / 10});
             }
             series["taken"] = war::kWarSamples * 2;
             // The second player then has no course at all.
             f["maps"][0]["players"][1].erase("series");
         })},
        {"a map from before courses were kept", withChange([](json& f) {
             json& map = f["maps"][0];
             // Removing the map's course and the present and departed counts of both teams gives
             // the shape of a file older than courses.
             map.erase("series");
             map["teamA"].erase("present");
             map["teamA"].erase("departed");
             map["teamB"].erase("present");
             map["teamB"].erase("departed");
         })},
        {"a player's course in a map without its own",
         withChange([](json& f) { f["maps"][0].erase("series"); })},
        {"a name an earlier version cut inside a character",
         withChange([&](json& f) { f["maps"][0]["players"][0]["name"] = cutName; })},
        {"names with zero bytes", withChange([](json& f) {
             // The explicit lengths keep the zero bytes at the start and end of the names and in
             // the server name.
             f["maps"][0]["players"][0]["name"] = std::string("\0Ann", 4);
             f["maps"][0]["players"][1]["name"] = std::string("Bob\0", 4);
             f["server"]["name"] = std::string("\0", 1);
         })},
        {"every escape, characters of 2, 3 and 4 bytes written and escaped",
         withFirstName(R"("A\/\"\\\b\f\n\r\t\u00e9\u20AC\ud83d\ude00\u0000 )"
                       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"")},
        {"Latin-1 letters escaped", withFirstName(R"("Bj\u00f6rn \u00c3\u0090")")},
        {"whole numbers at their limits", withChange([](json& f) {
             json& map = f["maps"][0];
             // The frags, the first point's values and the present count take the int32 limits,
             // while the team totals and taken take the int64 limits.
             map["players"][0]["frags"] = std::numeric_limits<std::int32_t>::min();
             map["players"][1]["frags"] = std::numeric_limits<std::int32_t>::max();
             map["teamA"]["total"] = std::numeric_limits<std::int64_t>::min();
             map["teamB"]["total"] = std::numeric_limits<std::int64_t>::max();
             map["teamA"]["present"] = std::numeric_limits<std::int32_t>::max();
             map["series"]["teamA"]["taken"] = std::numeric_limits<std::int64_t>::max();
             map["series"]["teamA"]["points"][0] = {std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max(), 0};
             // A negative end time must also be read back as it stands.
             map["endedMs"] = -1;
             f["startedMs"] = std::numeric_limits<std::int64_t>::max();
         })},
        {"minus zero", withFirstFrags("-0")},
        {"fields a later version may add, everywhere", withChange([&](json& f) {
             // The unknown value goes into every object level: the file, the server, the map, a
             // team, graphs, the course, a team's course, a player and the player's course.
             f["x"] = unknown;
             f["server"]["x"] = unknown;
             json& map = f["maps"][0];
             map["x"] = unknown;
             map["teamA"]["x"] = unknown;
             map["graphs"] = {{"x", unknown}, {"war", "w.gif"}};
             map["series"]["x"] = unknown;
             map["series"]["teamB"]["x"] = unknown;
             map["players"][0]["x"] = unknown;
             map["players"][0]["series"]["x"] = unknown;
         })},
        {"null for every field that may be missing", withChange([](json& f) {
             // Each optional field is given as null instead of being left out; both readers must
             // treat it the same way.
             f["server"]["address"] = nullptr;
             f["startedMs"] = nullptr;
             f["stoppedMs"] = nullptr;
             json& map = f["maps"][0];
             for (const char* key : {"title", "gameType", "server", "endedMs", "graphs"}) {
                 map[key] = nullptr;
             }
             map["teamA"]["present"] = nullptr;
             map["teamB"]["departed"] = nullptr;
             map["players"][0]["series"] = nullptr;
         })},
        {"a map without a course and without graphs named", withChange([](json& f) {
             f["maps"][0]["series"] = nullptr;
             // A graphs object whose two names are null is read like one without names.
             f["maps"][0]["graphs"] = {{"war", nullptr}, {"players", nullptr}};
         })},
        {"a map of no players with a course",
         withChange([](json& f) { f["maps"][0]["players"] = json::array(); })},
        {"empty courses", withChange([](json& f) {
             // An empty course: no points, nothing taken, and no extra latest point.
             json& series = f["maps"][0]["series"]["teamA"];
             series["points"] = json::array();
             series["taken"] = 0;
             series["latestExtra"] = false;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The full tree reader is the reference, so a case it refuses is itself broken and stops
        // at the assert.
        const war::WarFromJson reference = war::warNightFromJsonTree(c.text);
        ASSERT_TRUE(reference.night) << reference.error;
        const std::optional<war::WarNight> direct = war::warNightDirect(c.text);
        ASSERT_TRUE(direct) << "declined";
        // nightDifference describes how two nights differ, so an empty text means the direct
        // reader built the same night.
        EXPECT_EQ(nightDifference(*direct, *reference.night), "");
        // The public entry point must give the same night as well.
        const war::WarFromJson read = war::warNightFromJson(c.text);
        ASSERT_TRUE(read.night);
        EXPECT_EQ(nightDifference(*read.night, *reference.night), "");
    }
}

// What the direct reader declines though it is no fault: the full reader
// reads it, as before.
TEST_F(WarJsonReaderTest, ARareWellFormedFileTheDirectReaderDeclinesIsReadByTheFullOne) {
    const std::string file = oneMapFile();
    // 40 opening brackets followed by 40 closing ones: well-formed nesting that the full reader
    // accepts and the direct reader declines.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    const std::vector<Case> cases = {
        {"a byte order mark before the object", "\xEF\xBB\xBF" + file},
        {"a field given twice", replaced(file, "\"title\":", "\"title\":\"First\",\"title\":")},
        {"a key with an escape", replaced(file, "\"title\":", "\"t\\u0069tle\":")},
        {"a fraction in a field not kept", replaced(file, "\"date\":", "\"x\":1.5,\"date\":")},
        {"an exponent in a field not kept", replaced(file, "\"date\":", "\"x\":1e300,\"date\":")},
        {"a number of 20 digits in a field not kept",
         replaced(file, "\"date\":", "\"x\":12345678901234567890,\"date\":")},
        {"nesting 40 deep in a field not kept",
         replaced(file, "\"date\":", "\"x\":" + deep + ",\"date\":")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const war::WarFromJson reference = war::warNightFromJsonTree(c.text);
        ASSERT_TRUE(reference.night) << reference.error;
        // A nullopt result is the direct reader declining the file, which is not a failure.
        EXPECT_FALSE(war::warNightDirect(c.text));
        const war::WarFromJson read = war::warNightFromJson(c.text);
        // Even after the direct reader declines, the public entry point still yields the
        // reference's night.
        ASSERT_TRUE(read.night) << read.error;
        EXPECT_EQ(nightDifference(*read.night, *reference.night), "");
    }
}

// A broken file is declined by the direct reader and named by the full one,
// with the message it always gave.
TEST_F(WarJsonReaderTest, EveryBrokenFileIsDeclinedAndNamedAsBefore) {
    const std::string file = oneMapFile();
    std::vector<Case> cases;
    // Truncated anywhere before the closing brace.
    for (std::size_t size = 0; size + 2 < file.size(); size += 29) {
        cases.push_back({"cut to " + std::to_string(size) + " bytes", file.substr(0, size)});
    }
    // Wrong types, a value of each kind where another belongs.
    const std::vector<std::pair<std::string, json>> wrongTypes = {
        {"/format", 1},
        {"/version", "1"},
        {"/version", 1.0},
        {"/server", json::array()},
        {"/server/address", 7},
        {"/startedMs", "1797102845000"},
        {"/startedMs", true},
        {"/maps", json::object()},
        {"/maps/0", "CTF-Face"},
        {"/maps/0/map", nullptr},
        {"/maps/0/title", 5},
        {"/maps/0/teamA", json::array()},
        {"/maps/0/teamA/name", nullptr},
        {"/maps/0/teamA/total", "3"},
        {"/maps/0/teamA/present", -1},
        {"/maps/0/teamB/departed", 1.5},
        {"/maps/0/levelSeconds", nullptr},
        {"/maps/0/graphs", json::array()},
        {"/maps/0/graphs/war", 1},
        {"/maps/0/series", json::array()},
        {"/maps/0/series/maxTeamTotal", "9"},
        {"/maps/0/series/teamA", nullptr},
        {"/maps/0/series/teamA/stride", "1"},
        {"/maps/0/series/teamA/taken", -1},
        {"/maps/0/series/teamA/latestExtra", 0},
        {"/maps/0/series/teamA/points", json::object()},
        {"/maps/0/series/teamA/points/0", json::object()},
        {"/maps/0/series/teamA/points/0", {1, 2}},
        {"/maps/0/series/teamA/points/0", {1, 2, 3, 4}},
        {"/maps/0/series/teamA/points/0/1", "2"},
        {"/maps/0/players", json::object()},
        {"/maps/0/players/0", json::array()},
        {"/maps/0/players/0/name", nullptr},
        {"/maps/0/players/0/team", true},
        {"/maps/0/players/0/series", json::array()},
        {"/maps/0/players/0/series/points/0", {1, 2, 3}},
        {"/maps/0/players/0/series/points/0/0", nullptr},
        // Out of range, and too large for any whole number.
        {"/maps/0/players/0/frags", 2147483648LL},
        {"/maps/0/players/0/frags", -2147483649LL},
        {"/maps/0/players/0/frags", 1e40},
        {"/maps/0/teamA/total", 9223372036854775808ULL},
        {"/maps/0/players/0/frags", 18446744073709551615ULL},
        {"/maps/0/series/teamB/points/1/0", 4294967296LL},
        {"/maps/0/series/teamB/stride", 0},
        {"/version", 0},
        {"/version", 2},
        {"/format", "Skarvell-war"},
        {"/format", std::string("skarvell-war\0", 13)},
        {"/maps/0/players/0/name", ""},
        {"/maps/0/players/0/name", std::string("\0", 1)},
    };
    // Each value is put at its JSON pointer, replacing a field or an element in an array; the
    // label shows the pointer and the value's dump.
    for (const auto& [pointer, value] : wrongTypes) {
        cases.push_back({pointer + " = " + value.dump(),
                         withChange([&](json& f) { f[json::json_pointer(pointer)] = value; })});
    }
    // Each field a file must have, missing.
    for (const std::string pointer : {"/format",
                                      "/version",
                                      "/server",
                                      "/maps",
                                      "/maps/0/map",
                                      "/maps/0/teamA",
                                      "/maps/0/teamB",
                                      "/maps/0/teamA/name",
                                      "/maps/0/teamB/total",
                                      "/maps/0/levelSeconds",
                                      "/maps/0/secondsPlayed",
                                      "/maps/0/timeLimit",
                                      "/maps/0/fragLimit",
                                      "/maps/0/players",
                                      "/maps/0/players/0/name",
                                      "/maps/0/players/1/team",
                                      "/maps/0/players/2/frags",
                                      "/maps/0/players/3/ping",
                                      "/maps/0/players/4/secondsPlayed",
                                      "/maps/0/series/maxTeamTotal",
                                      "/maps/0/series/maxPlayerFrags",
                                      "/maps/0/series/teamA",
                                      "/maps/0/series/teamB",
                                      "/maps/0/series/teamA/stride",
                                      "/maps/0/series/teamA/taken",
                                      "/maps/0/series/teamB/latestExtra",
                                      "/maps/0/players/0/series/points"}) {
        // Removes the pointer's last token from its parent object. For the last pointer, that
        // parent is the first player's course, which then lacks its points.
        cases.push_back({pointer + " missing", withChange([&](json& f) {
                             const json::json_pointer at(pointer);
                             f[at.parent_pointer()].erase(at.back());
                         })});
    }
    // Courses and lists beyond what the archive keeps.
    cases.push_back({"taken less than the points",
                     withChange([](json& f) { f["maps"][0]["series"]["teamA"]["taken"] = 3; })});
    // An extra latest point is claimed while the course holds no points.
    cases.push_back({"latestExtra without points", withChange([](json& f) {
                         json& series = f["maps"][0]["players"][0]["series"];
                         series["points"] = json::array();
                         series["latestExtra"] = true;
                     })});
    cases.push_back({"401 points", withChange([](json& f) {
                         json& points = f["maps"][0]["series"]["teamB"]["points"];
                         // Adds points until there are kWarSamples + 1 of them, one more than a
                         // course holds.
                         while (points.size() <= war::kWarSamples) {
                             points.push_back({1, 1, 0});
                         }
                     })});
    cases.push_back({"65 players", withChange([](json& f) {
                         json& players = f["maps"][0]["players"];
                         // Copies the first player until there are kWarHistories + 1 players, one
                         // more than the archive keeps.
                         while (players.size() <= war::kWarHistories) {
                             players.push_back(players[0]);
                         }
                     })});
    // Numbers the JSON grammar has not, and numbers too large.
    for (const std::string number :
         {"01", "+1", ".5", "1.", "-", "--1", "1e", "0x10", "NaN", "Infinity", "1e400", "1e3",
          "12345678901234567890123", "-9223372036854775809", "2147483648"}) {
        // 1e3 is well-formed JSON but not written as a whole number, and 2147483648 is one more
        // than the largest int32.
        cases.push_back({"frags " + number, withFirstFrags(number)});
    }
    // Texts that are no UTF-8, and broken escapes.
    for (const std::string literal : {"\"\x80\"",
                                      "\"\xC0\x80\"",
                                      "\"\xC1\xBF\"",
                                      "\"\xE0\x80\x80\"",
                                      "\"\xED\xA0\x80\"",
                                      "\"\xF0\x80\x80\x80\"",
                                      "\"\xF4\x90\x80\x80\"",
                                      "\"\xF5\x80\x80\x80\"",
                                      "\"\xFF\"",
                                      "\"A\xC3\"",
                                      "\"A\xE2\x82\"",
                                      "\"A\xF0\x9F\x98\"",
                                      "\"\xC3\xC3\"",
                                      "\"\\x41\"",
                                      "\"\\u12G4\"",
                                      "\"\\u12\"",
                                      "\"\\udc00\"",
                                      "\"\\ud800\"",
                                      "\"\\ud800\\u0041\"",
                                      "\"\\ud800\\\"\"",
                                      "\"A\x01\"",
                                      "\"A\tB\"",
                                      "\"A\nB\"",
                                      "\"unclosed",
                                      "'Red1'",
                                      "Red1"}) {
        // The literal replaces the first player's name in the raw text. This covers invalid byte
        // sequences, bad escapes, lone surrogates, raw control characters (which JSON forbids
        // inside strings), an unclosed string, single quotes and a bare word.
        cases.push_back({"name " + literal, withFirstName(literal)});
    }
    // JSON that is not well-formed, or not one object.
    for (const std::string& text :
         {std::string(), std::string(" \n"), std::string("[]"), std::string("null"),
          std::string("\"skarvell-war\""), file + "x", file + file,
          replaced(file, "\"date\":", "// a comment\n\"date\":"),
          replaced(file, "\"date\":", "\"date\" "), replaced(file, "\"date\":", "date:"),
          replaced(file, "}]}\n", "},]}\n"), replaced(file, "}]}\n", "}],}\n"),
          replaced(file, "\"stopped\":null", "\"stopped\":nul"),
          replaced(file, "\"stopped\":null", "\"stopped\":tru"),
          replaced(file, "\"date\":", "\"x\":" + std::string(5000, '[') + ",\"date\":")}) {
        // Only the first 40 characters label the case. The 5000 brackets go far deeper than the 40
        // the full reader accepted, and here it refuses them.
        cases.push_back({"not one object: " + text.substr(0, 40), text});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const war::WarFromJson reference = war::warNightFromJsonTree(c.text);
        // The full reader must refuse every case here, or the case is not broken.
        ASSERT_FALSE(reference.night) << "the full reader takes it";
        EXPECT_FALSE(war::warNightDirect(c.text));
        const war::WarFromJson read = war::warNightFromJson(c.text);
        EXPECT_FALSE(read.night);
        EXPECT_FALSE(read.error.empty());
        // The public entry point must report the full reader's error word for word, so messages
        // stay as they were.
        EXPECT_EQ(read.error, reference.error);
    }
}

} // namespace
