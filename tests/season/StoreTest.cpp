// The war database on a temporary folder: its schema and settings, the
// migration from an older schema, files it refuses, a war written twice and
// read back whole.

#include "season/SeriesBlob.h"
#include "season/SqliteSchema.h"
#include "season/SqliteWarStore.h"

#include "season/SeasonRig.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using seasonrig::Map;
using seasonrig::warOf;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; callers still ASSERT on the result so a failed open stops the test.
std::unique_ptr<season::SqliteWarStore> openStore(const std::filesystem::path& file) {
    std::string error;
    auto store = season::SqliteWarStore::open(file, error);
    EXPECT_NE(store, nullptr) << error;
    EXPECT_EQ(error, "");
    return store;
}

// Face 30:12, Coret 5:9 and Deck16][ 7:7 give each side one map and a draw; Coret's spectator is
// on team 255, which warOf adds to neither total. The three maps hold 2+3+2=7 players.
war::WarNight threeMapWar() {
    return warOf(
        0, "[SK]", "=DoA=",
        {Map{"CTF-Face", {{"[SK]Ragnar", 0, 30}, {"=DoA=Nox", 1, 12}}},
         Map{"CTF-Coret", {{"[SK]Ragnar", 0, 5}, {"=DoA=Nox", 1, 9}, {"Spectator", 255, 0}}},
         Map{"DM-Deck16][", {{"[SK]Ragnar", 0, 7}, {"=DoA=Nox", 1, 7}}}});
}

// Binary mode writes the bytes as given, including the NUL inside the SQLite header string.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(WarStore, ANewDatabaseHasTheSchemaWalFullSyncAndForeignKeys) {
    fake::TempFolder temp;
    auto store = openStore(temp.file("wars.db"));
    ASSERT_NE(store, nullptr);
    season::sql::Database& db = store->connection();
    EXPECT_EQ(db.integer("PRAGMA user_version"), season::kSchemaVersion);
    EXPECT_EQ(db.integer("PRAGMA application_id"), season::kApplicationId);
    EXPECT_EQ(db.integer("PRAGMA synchronous"), 2); // FULL
    EXPECT_EQ(db.integer("PRAGMA foreign_keys"), 1);
    // journal_mode answers with text, so it is read through a statement rather than integer().
    season::sql::Statement mode(db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
    EXPECT_EQ(store->warCount(), 0);
}

TEST(WarStore, AnOlderSchemaIsBroughtUpToDateWithItsWars) {
    fake::TempFolder temp;
    const auto file = temp.file("wars.db");
    {
        // A database as the first schema left it, with a war in it.
        season::sql::Database db;
        // The connection lives only in this block, so it is closed before openStore opens the same
        // file.
        ASSERT_TRUE(db.open(file.string()));
        ASSERT_EQ(season::migrate(db, 1), std::nullopt);
        ASSERT_EQ(db.integer("PRAGMA user_version"), 1);
        // Rows are written with plain SQL in the version-1 column layout; the same war id ties the
        // map and player rows to the war row.
        ASSERT_TRUE(db.exec(
            "INSERT INTO wars VALUES ('1@old:7777', 'old:7777', 'Old', 1, NULL, 'A', 'B', 1, 0);"
            "INSERT INTO maps (war_id, seq, map, title, game_type, server_name, team_a, team_b, "
            "total_a, total_b, winner, level_seconds, seconds_played, time_limit, frag_limit, "
            "ended_ms) VALUES ('1@old:7777', 0, 'CTF-Face', '', 'CTFGame', 'Old', 'A', 'B', 3, 1, "
            "'a', 600, 600, 10, 0, 2);"
            "INSERT INTO players VALUES ('1@old:7777', 0, 0, '[A]Ann', 0, 3, 50, 600, NULL);"))
            << db.error();
        // Version 1 has no imports table, which the later migration step must add.
        EXPECT_EQ(db.integer("SELECT count(*) FROM sqlite_schema WHERE name = 'imports'"), 0);
    }
    auto store = openStore(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->connection().integer("PRAGMA user_version"), season::kSchemaVersion);
    // The old war waits for a league like any other.
    EXPECT_EQ(store->queuedCount(), 1);
    const season::StoredWars wars = store->wars(true);
    ASSERT_EQ(wars.error, "");
    ASSERT_EQ(wars.wars.size(), 1U);
    const war::WarNight& night = wars.wars[0].night;
    ASSERT_EQ(night.maps.size(), 1U);
    EXPECT_EQ(night.maps[0].teamATotal, 3);
    ASSERT_EQ(night.maps[0].players.size(), 1U);
    EXPECT_EQ(night.maps[0].players[0].name, "[A]Ann");
    // Nothing in the old rows gives the map a course, so it reads back as null.
    EXPECT_EQ(night.maps[0].course, nullptr);
    // The step to version 2 made the import's table.
    const season::FileStamp stamp{"x.json", 10, 20};
    EXPECT_FALSE(store->wasImported(stamp));
    // Recording an import needs the table the migration made; afterwards the stamp is known and
    // the imported war stands beside the old one, two in all.
    ASSERT_EQ(store->putImported({{threeMapWar(), stamp}}), std::nullopt);
    EXPECT_TRUE(store->wasImported(stamp));
    EXPECT_EQ(store->warCount(), 2);
}

TEST(WarStore, FilesThatAreNoWarDatabaseAreRefusedWithTheirPathAndWhy) {
    // Each case builds a bad file, names it for the trace and gives the words the refusal must
    // contain.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"text", [](const auto& f) { writeFile(f, std::string(5000, 'x')); }, "cannot be read"},
        {"half a database header",
         [](const auto& f) { writeFile(f, std::string("SQLite format 3\0", 16) + "\x10\x00"); },
         "cannot be read"},
        {"another program's database",
         [](const auto& f) {
             // A real SQLite file whose application id was never set to this program's.
             season::sql::Database db;
             ASSERT_TRUE(db.open(f.string()));
             ASSERT_TRUE(db.exec("CREATE TABLE notes (text TEXT)"));
         },
         "is not a war database of this program"},
        {"a newer version",
         [](const auto& f) {
             // This program's application id with a schema version above kSchemaVersion; the
             // message must quote the number.
             season::sql::Database db;
             ASSERT_TRUE(db.open(f.string()));
             ASSERT_TRUE(
                 db.exec("PRAGMA application_id = " + std::to_string(season::kApplicationId) +
                         "; PRAGMA user_version = 99; CREATE TABLE wars (id TEXT)"));
         },
         "was written by a newer version of this program (schema 99"},
        {"a folder", [](const auto& f) { std::filesystem::create_directory(f); },
         "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one case's file from affecting the next.
        fake::TempFolder temp;
        const auto file = temp.file("wars.db");
        c.make(file);
        std::string error;
        EXPECT_EQ(season::SqliteWarStore::open(file, error), nullptr);
        // Every refusal names the file's path as well as the case's reason.
        EXPECT_NE(error.find("The war database " + file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(WarStore, AWarWrittenAgainReplacesItselfWhole) {
    fake::TempFolder temp;
    auto store = openStore(temp.file("wars.db"));
    ASSERT_NE(store, nullptr);
    war::WarNight night = threeMapWar();
    // stoppedAt 0 marks the war as running; the first version has only Face, plus a Leaver who
    // will not be in the final one.
    night.stoppedAt = 0; // still running
    war::WarNight firstMap = night;
    firstMap.maps.resize(1);
    firstMap.maps[0].players.push_back({"Leaver", 1, 2, 90, 60});
    ASSERT_EQ(store->putWar(firstMap), std::nullopt);
    // Writing the same war twice leaves one war, so the write replaces rather than adds.
    ASSERT_EQ(store->putWar(firstMap), std::nullopt);
    EXPECT_EQ(store->warCount(), 1);

    night.stoppedAt = night.startedAt + 5000;
    // The finished war keeps its id though stoppedAt and the maps changed, so it replaces the
    // running version instead of adding a second war.
    ASSERT_EQ(store->putWar(night), std::nullopt);
    EXPECT_EQ(store->warCount(), 1);
    season::sql::Database& db = store->connection();
    // Three maps and 2+3+2=7 players: the first version's Face rows, Leaver included, were deleted
    // rather than kept beside the new ones.
    EXPECT_EQ(db.integer("SELECT count(*) FROM maps"), 3);
    // The leaver of the first version is gone with it.
    EXPECT_EQ(db.integer("SELECT count(*) FROM players"), 7);
    EXPECT_EQ(db.integer("SELECT count(*) FROM players WHERE name = 'Leaver'"), 0);

    // Read back by id, the war has the new stop time and the same score text.
    const auto back = store->war(season::warIdOf(night));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->stoppedAt, night.stoppedAt);
    EXPECT_EQ(back->scoreText(), night.scoreText());
}

TEST(WarStore, AWarReadBackHasEveryFigureAndCourse) {
    fake::TempFolder temp;
    auto store = openStore(temp.file("wars.db"));
    ASSERT_NE(store, nullptr);
    war::WarNight night = threeMapWar();
    // addCourses gives every map a course; map 1 then loses its own, to show that a map without
    // series comes back as null.
    seasonrig::addCourses(night);
    night.maps[1].course = nullptr; // a map read from a file without its series
    night.maps[0].warGraphFile = "2026-11-02_1900_CTF-Face-war.gif";
    night.maps[2].players[0].name = "J\xF6rg"; // Latin-1 from an old server
    ASSERT_EQ(store->putWar(night), std::nullopt);

    std::string error;
    // Passing &error lets a failed read say why in the assertion message.
    const auto back = store->war(season::warIdOf(night), &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->serverAddress, night.serverAddress);
    EXPECT_EQ(back->hostname, night.hostname);
    EXPECT_EQ(back->startedAt, night.startedAt);
    ASSERT_EQ(back->maps.size(), 3U);
    for (std::size_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        const war::MapResult& a = night.maps[m];
        const war::MapResult& b = back->maps[m];
        EXPECT_EQ(b.map, a.map);
        EXPECT_EQ(b.maptitle, a.maptitle);
        EXPECT_EQ(b.teamAName, a.teamAName);
        EXPECT_EQ(b.teamATotal, a.teamATotal);
        EXPECT_EQ(b.teamBTotal, a.teamBTotal);
        EXPECT_EQ(b.levelSeconds, a.levelSeconds);
        EXPECT_EQ(b.endedAt, a.endedAt);
        EXPECT_EQ(b.warGraphFile, a.warGraphFile);
        ASSERT_EQ(b.players.size(), a.players.size());
        for (std::size_t p = 0; p < a.players.size(); ++p) {
            EXPECT_EQ(b.players[p].team, a.players[p].team);
            EXPECT_EQ(b.players[p].frags, a.players[p].frags);
            EXPECT_EQ(b.players[p].ping, a.players[p].ping);
            EXPECT_EQ(b.players[p].secondsPlayed, a.players[p].secondsPlayed);
        }
        // Only whether a course exists is compared here; where one does, its series and maxima
        // must match.
        ASSERT_EQ(b.course != nullptr, a.course != nullptr);
        if (a.course) {
            EXPECT_EQ(b.course->teamA, a.course->teamA);
            EXPECT_EQ(b.course->teamB, a.course->teamB);
            EXPECT_EQ(b.course->players, a.course->players);
            EXPECT_EQ(b.course->maxTeamTotal, a.course->maxTeamTotal);
            EXPECT_EQ(b.course->redDeparted, a.course->redDeparted);
        }
    }
    // Texts are kept as UTF-8, as the archive keeps them.
    EXPECT_EQ(back->maps[2].players[0].name, "J\xC3\xB6rg");
}

// Fifty points with negative frags and a non-unit stride; the blob must decode to the same series.
TEST(SeriesBlob, BrokenBytesAreNoCourseAtAnyLength) {
    war::CourseSeries series;
    series.stride = 4;
    series.taken = 1000;
    series.latestIsExtra = true;
    for (int i = 0; i < 50; ++i) {
        series.points.push_back({i / 7, i * 3 - 20, i * 12});
    }
    const std::string blob = season::seriesBlob(series);
    EXPECT_EQ(season::seriesOfBlob(blob), series);
    EXPECT_LT(blob.size(), 50U * 4U) << "a step of a few frags in a few bytes";
    // Every proper prefix, from empty to one byte short, must be refused rather than read as a
    // shorter series.
    for (std::size_t cut = 0; cut < blob.size(); ++cut) {
        EXPECT_EQ(season::seriesOfBlob(blob.substr(0, cut)), std::nullopt) << cut;
    }
    // A trailing byte after a whole blob is refused as well.
    EXPECT_EQ(season::seriesOfBlob(blob + "x"), std::nullopt);
    // More points than a course keeps, and a value past 32 bits.
    EXPECT_EQ(season::seriesOfBlob(std::string("\x01\x02\x02\x00\xFF\x7F", 6)), std::nullopt);
    EXPECT_EQ(season::seriesOfBlob(std::string("\x01\xFF\xFF\xFF\xFF\x7F\x02\x00\x00", 9)),
              std::nullopt);
}

} // namespace
