// The war archive: one JSON file per war with its report and the graphs of
// every map, names that never collide, writes that are whole or absent, and
// the file read back.

#include "war/WarArchive.h"
#include "war/WarJson.h"
#include "war/WarReport.h"

#include "WarNightRig.h"
#include "support/TempFolder.h"
#include "war/GraphExport.h"

#include "toolkit/Utf8.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#if !defined(_WIN32) // modes, inodes and file size limits of POSIX
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace testing_war;
using nlohmann::json;

// Top-level names only, kept in a set so comparisons ignore the order the directory lists them in;
// fs::directory_iterator throws if the folder does not exist.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

#ifndef _WIN32
mode_t modeOf(const fs::path& path) {
    // Zero-initialized, so a failed stat, already recorded by EXPECT_EQ, yields mode 0 and the
    // mode check fails as well instead of reading unset memory.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Keeps only the read, write and execute bits of owner, group and others, so the file type and
    // the setuid, setgid or sticky bits stay out of the 0644 comparisons.
    return info.st_mode & 0777;
}
#endif

json jsonOf(const fs::path& path) {
    // json::parse throws on malformed text, and gtest reports that as a failure of the calling
    // test.
    return json::parse(fake::readFile(path));
}

// The night as War keeps it after `count` of the maps have ended.
war::WarNight nightAfter(const war::WarNight& whole, std::size_t count) {
    war::WarNight night = whole;
    // Keeps the first count maps; a count above the night's size would append default maps, which
    // no caller here asks for.
    night.maps.resize(count);
    // A zero stop marks the war as still running; TheFileOfARunningWarGrowsUntilTheStop expects
    // the file's "stopped" to be null for such a night.
    night.stoppedAt = 0;
    return night;
}

war::GraphExportOptions graphOptions() {
    // One fixed size for every save and for the reference export, so graphs can be compared byte
    // for byte.
    war::GraphExportOptions options;
    options.width = 320;
    options.height = 200;
    return options;
}

class WarArchiveTest : public ::testing::Test {
protected:
    // Central European time gives the written times their +01:00 offset and fixes the local hour
    // and minute that the file stem is built from.
    void SetUp() override { useCentralEuropeanTime(); }

    fake::TempFolder temp;
    // Declared after temp so that temp already exists when this initializer runs, since members
    // are built in declaration order; the folder itself is not created here, so saving must make
    // it.
    fs::path folder = temp.file("wars");
};

TEST_F(WarArchiveTest, AWarOfThreeMapsGivesOneFileWithThreeMapsAndSixGraphsOfTheirOwn) {
    war::WarNight whole = nightOf(threeMaps());
    whole.stoppedAt = kWarStart + 80 * kMinuteMs;
    war::WarArchive archive(folder);
    // As War calls it: at the end of each map, then at the stop.
    for (std::size_t n = 1; n <= 3; ++n) {
        // Each save of the same war reuses its own stem, so four saves still give one set of files
        // rather than numbered copies.
        ASSERT_EQ(archive.save(nightAfter(whole, n), graphOptions()), std::nullopt);
    }
    ASSERT_EQ(archive.save(whole, graphOptions()), std::nullopt);

    // The stem is the start's local date followed by hour and minute, without seconds.
    const std::string stem = "2026-12-12_2014";
    // Eight names: the JSON and HTML plus a war graph and a players graph per map. The repeated
    // map gets "-2" after its name part, and "DM-Deck16][" appears as fileNamePart makes it.
    const std::set<std::string> expected = {
        stem + ".json",
        stem + ".html",
        stem + "_CTF-Face-war.gif",
        stem + "_CTF-Face-players.gif",
        stem + "_DM-Deck16__-war.gif",
        stem + "_DM-Deck16__-players.gif",
        stem + "_CTF-Face-2-war.gif", // the same map again in the same war
        stem + "_CTF-Face-2-players.gif",
    };
    EXPECT_EQ(namesIn(folder), expected);
#ifndef _WIN32
    for (const std::string& name : expected) {
        EXPECT_EQ(modeOf(folder / name), 0644U) << name;
    }
#endif
    EXPECT_EQ(archive.warFile(), folder / (stem + ".json"));
    EXPECT_EQ(archive.reportFile(), folder / (stem + ".html"));

    const json file = jsonOf(folder / (stem + ".json"));
    EXPECT_EQ(file["format"], "skarvell-war");
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["started"], "2026-12-12T20:14:05+01:00");
    EXPECT_EQ(file["startedMs"], kWarStart);
    EXPECT_EQ(file["stopped"], "2026-12-12T21:34:05+01:00");
    EXPECT_EQ(file["date"], "2026-12-12");
    // Each map won counts one for its team: winners a, a, b give a 2 and b 1.
    EXPECT_EQ(file["score"], (json{{"a", 2}, {"b", 1}}));
    ASSERT_EQ(file["maps"].size(), 3U);
    const std::vector<std::string> winners = {"a", "a", "b"};
    for (std::size_t i = 0; i < 3; ++i) {
        const json& map = file["maps"][i];
        EXPECT_EQ(map["map"], whole.maps[i].map);
        EXPECT_EQ(map["winner"], winners[i]);
        EXPECT_EQ(map["teamA"]["total"], whole.maps[i].teamATotal);
        EXPECT_EQ(map["teamB"]["total"], whole.maps[i].teamBTotal);
        EXPECT_EQ(map["players"].size(), 10U);
        // Graph names in the file are relative to the folder, so joining them with it must find
        // the files.
        EXPECT_TRUE(fs::exists(folder / map["graphs"]["war"].get<std::string>()));
        EXPECT_TRUE(fs::exists(folder / map["graphs"]["players"].get<std::string>()));
    }
    // Each map's graphs are its own: drawn from the map's course, the same
    // images as an export of its live record.
    const fs::path reference = temp.file("reference-war.gif");
    const fs::path referencePlayers = temp.file("reference-players.gif");
    // The reference is drawn from a fresh record of the third map. It must match that map's
    // archived graphs and differ from the first map's, so a repeated map name does not reuse
    // another map's graphs.
    ASSERT_EQ(war::exportGraphFiles(*playRecord(threeMaps()[2]), graphOptions(), reference,
                                    referencePlayers),
              std::nullopt);
    EXPECT_EQ(fake::readFile(folder / (stem + "_CTF-Face-2-war.gif")), fake::readFile(reference));
    EXPECT_EQ(fake::readFile(folder / (stem + "_CTF-Face-2-players.gif")),
              fake::readFile(referencePlayers));
    EXPECT_NE(fake::readFile(folder / (stem + "_CTF-Face-war.gif")), fake::readFile(reference));
    // saved() gives the night as last written, with the graph file names filled in.
    EXPECT_EQ(archive.saved().maps[1].warGraphFile, stem + "_DM-Deck16__-war.gif");
}

TEST_F(WarArchiveTest, TheFileOfARunningWarGrowsUntilTheStop) {
    war::WarNight whole = nightOf(threeMaps());
    war::WarArchive archive(folder);
    ASSERT_EQ(archive.save(nightAfter(whole, 1), graphOptions()), std::nullopt);
    json file = jsonOf(archive.warFile());
    // After one map the file holds just that map, and since the war is not stopped, a null stop
    // time.
    EXPECT_EQ(file["maps"].size(), 1U);
    EXPECT_TRUE(file["stopped"].is_null());

    ASSERT_EQ(archive.save(nightAfter(whole, 2), graphOptions()), std::nullopt);
    file = jsonOf(archive.warFile());
    EXPECT_EQ(file["maps"].size(), 2U);
    EXPECT_EQ(namesIn(folder).size(), 6U); // one file, one report, two pairs of graphs
}

TEST_F(WarArchiveTest, NoWarIsEverWrittenOverByALaterOne) {
    // A one-map war saved while running, then stopped, then stopped once more; all three saves
    // land in the same four files.
    const war::WarNight first = nightOf({threeMaps()[0]});
    war::WarNight stopped = first;
    stopped.stoppedAt = kWarStart + 30 * kMinuteMs;
    war::WarArchive archive(folder);
    ASSERT_EQ(archive.save(first, graphOptions()), std::nullopt);
    ASSERT_EQ(archive.save(stopped, graphOptions()), std::nullopt);
    // The stopped war saved once more stays in its own file.
    ASSERT_EQ(archive.save(stopped, graphOptions()), std::nullopt);
    std::map<std::string, std::string> before;
    for (const std::string& name : namesIn(folder)) {
        before[name] = fake::readFile(folder / name);
    }
    // Four files: JSON, HTML and the two graphs of the single map.
    ASSERT_EQ(before.size(), 4U);

    // The program started again: a war in the same minute on the same map.
    war::WarArchive restarted(folder);
    // Started 20 seconds later, still within the same minute, so the stem is taken and the new war
    // gets the suffix -2 on its JSON and graphs alike.
    ASSERT_EQ(restarted.save(nightOf({threeMaps()[0]}, kWarStart + 20'000), graphOptions()),
              std::nullopt);
    EXPECT_EQ(restarted.warFile().filename(), "2026-12-12_2014-2.json");
    EXPECT_TRUE(fs::exists(folder / "2026-12-12_2014-2_CTF-Face-war.gif"));
    // A war started again at once, on a clock that did not move.
    ASSERT_EQ(archive.save(first, graphOptions()), std::nullopt);
    // Having saved a stopped war, the first archive treats this night with the same start as a new
    // war; -2 is taken, so it becomes -3.
    EXPECT_EQ(archive.warFile().filename(), "2026-12-12_2014-3.json");
    EXPECT_TRUE(fs::exists(folder / "2026-12-12_2014-3_CTF-Face-players.gif"));

    // Three wars of four files each, and every file from before keeps its exact bytes.
    EXPECT_EQ(namesIn(folder).size(), 12U);
    for (const auto& [name, bytes] : before) {
        EXPECT_EQ(fake::readFile(folder / name), bytes) << name;
    }
}

#ifndef _WIN32 // a read-only folder: Windows keeps none
TEST_F(WarArchiveTest, AFolderThatCannotBeWrittenGivesAMessageAndKeepsTheOldFiles) {
    const war::WarNight whole = nightOf(threeMaps());
    war::WarArchive archive(folder);
    ASSERT_EQ(archive.save(nightAfter(whole, 1), graphOptions()), std::nullopt);
    const std::string oldFile = fake::readFile(archive.warFile());
    const std::set<std::string> oldNames = namesIn(folder);

    // Read and execute but no write for anyone, so no file can be created or renamed in the
    // folder.
    fs::permissions(folder, fs::perms(0555));
    const auto failed = archive.save(nightAfter(whole, 2), graphOptions());
    // Restored before any ASSERT, so an early return cannot leave behind a folder that the temp
    // cleanup cannot empty.
    fs::permissions(folder, fs::perms(0755));
    ASSERT_TRUE(failed.has_value());
    // The message must name the folder and carry the system's reason text.
    EXPECT_NE(failed->find(folder.string()), std::string::npos) << *failed;
    EXPECT_NE(failed->find("Permission denied"), std::string::npos) << *failed;
    // No new name appeared, and the one-map file is unchanged.
    EXPECT_EQ(namesIn(folder), oldNames);
    EXPECT_EQ(fake::readFile(archive.warFile()), oldFile);

    // Writable again: the next save brings everything up to date.
    ASSERT_EQ(archive.save(nightAfter(whole, 2), graphOptions()), std::nullopt);
    // Two maps' worth of files: JSON, HTML and two pairs of graphs.
    EXPECT_EQ(namesIn(folder).size(), 6U);
    const json file = jsonOf(archive.warFile());
    EXPECT_TRUE(fs::exists(folder / file["maps"][1]["graphs"]["war"].get<std::string>()));
}
#endif

TEST_F(WarArchiveTest, AFolderThatCannotBeMadeGivesAMessageWithItsPath) {
    // A regular file at the folder's path makes creating the folder fail.
    fake::writeFile(folder, "a file where the folder should be");
    war::WarArchive archive(folder);
    const auto failed = archive.save(nightOf(threeMaps()), graphOptions());
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("Cannot create the war archive folder " + folder.string()),
              std::string::npos)
        << *failed;
    // The archive must neither replace nor alter the file that stands in its way.
    EXPECT_EQ(fake::readFile(folder), "a file where the folder should be");
}

#ifndef _WIN32 // a file size limit (setrlimit) of POSIX
TEST_F(WarArchiveTest, AWriteFailingHalfwayKeepsTheOldFileWhole) {
    const war::WarNight whole = nightOf(threeMaps());
    war::WarArchive archive(folder);
    ASSERT_EQ(archive.save(nightAfter(whole, 1), graphOptions()), std::nullopt);
    const std::string oldFile = fake::readFile(archive.warFile());
    const std::string oldReport = fake::readFile(archive.reportFile());

    // The system refuses to let a file grow past the old one's size.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG, whose text is "File too
    // large", instead of ending the process.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // One byte more than the larger old file: the three-map night's files are larger, so the save
    // fails partway through a write.
    small.rlim_cur = std::max(oldFile.size(), oldReport.size()) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto failed = archive.save(whole, graphOptions());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler are restored right after the save, before any ASSERT can return
    // early and leave them in force for later tests.
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find("File too large"), std::string::npos) << *failed;
    // Both old files keep their bytes, and no name containing ".tmp" is left in the folder.
    EXPECT_EQ(fake::readFile(archive.warFile()), oldFile);
    EXPECT_EQ(fake::readFile(archive.reportFile()), oldReport);
    for (const std::string& name : namesIn(folder)) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}
#endif

#ifndef _WIN32 // modes and the umask of POSIX
TEST_F(WarArchiveTest, FilesAreForEveryoneToReadWhateverTheUmask) {
    // Under umask 077 a plain create would give 0600, so 0644 on every file shows that the archive
    // sets the modes itself. The umask is process-wide, so it is restored right after the save.
    const mode_t oldMask = ::umask(077);
    war::WarArchive archive(folder);
    const auto failed = archive.save(nightOf(threeMaps()), graphOptions());
    ::umask(oldMask);
    ASSERT_EQ(failed, std::nullopt);
    for (const std::string& name : namesIn(folder)) {
        EXPECT_EQ(modeOf(folder / name), 0644U) << name;
    }
}
#endif

TEST(WarArchiveNames, MapNamesBecomeSafeFileNames) {
    // Each byte other than letters, digits and hyphen becomes an underscore: "][" gives two,
    // "../../" six, and the two-byte UTF-8 letter two. An empty name becomes "map", and a
    // 60-character name is cut to 40.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"CTF-Face", "CTF-Face"},
        {"DM-Deck16][", "DM-Deck16__"},
        {"../../etc/passwd", "______etc_passwd"},
        {"", "map"},
        {"Map with spaces.unr", "Map_with_spaces_unr"},
        {"Bj\xC3\xB6rn", "Bj__rn"},
        {std::string(60, 'x'), std::string(40, 'x')},
    };
    for (const auto& [map, part] : cases) {
        EXPECT_EQ(war::fileNamePart(map), part) << map;
    }
}

// ---- Reading the file back ----

class WarJsonTest : public ::testing::Test {
protected:
    // Same local time as the archive tests, since written times carry the local offset.
    void SetUp() override { useCentralEuropeanTime(); }
};

void expectSameSeries(const war::CourseSeries& a, const war::CourseSeries& b,
                      const std::string& what) {
    // Sizes and scalars come first, so a mismatch names the field before the whole point lists are
    // printed.
    EXPECT_EQ(a.points.size(), b.points.size()) << what;
    EXPECT_EQ(a.stride, b.stride) << what;
    EXPECT_EQ(a.taken, b.taken) << what;
    EXPECT_EQ(a.latestIsExtra, b.latestIsExtra) << what;
    EXPECT_EQ(a.points, b.points) << what;
}

TEST_F(WarJsonTest, ANightReadBackIsTheNightWritten) {
    std::vector<RigMap> maps = threeMaps();
    // A long map thinned to a stride of 4, a player of neither team, names
    // in Latin-1 and UTF-8, hostile characters.
    maps[2].seconds = 45 * 60;
    // 45 minutes sampled every 2 seconds is 1350 samples, more than the 400 a series may hold, so
    // the series is thinned; the EXPECT_GT on the stride below checks that it was.
    maps[2].interval = 2;
    // Team 255 belongs to neither team and must come back as it is.
    maps[1].players[3].team = 255;
    maps[0].players[1].name = "Bj\xF6rn";                         // Latin-1
    maps[0].players[3].name = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"; // UTF-8
    maps[0].players[5].name = "\"<x>\\\n";
    maps[1].teamA = "A&B";
    war::WarNight night = nightOf(maps);
    night.stoppedAt = kWarStart + 99 * kMinuteMs;
    night.maps[0].warGraphFile = "w.gif";
    night.maps[0].playerGraphFile = "p.gif";
    const std::string text = war::warJsonText(night);

    const war::WarFromJson read = war::warNightFromJson(text);
    ASSERT_TRUE(read.night) << read.error;
    const war::WarNight& back = *read.night;
    // Writing the night that was read gives the same text again, so reading loses nothing the
    // writer puts out.
    EXPECT_EQ(war::warJsonText(back), text);
    EXPECT_EQ(back.serverAddress, night.serverAddress);
    EXPECT_EQ(back.hostname, night.hostname);
    EXPECT_EQ(back.startedAt, night.startedAt);
    EXPECT_EQ(back.stoppedAt, night.stoppedAt);
    EXPECT_EQ(back.scoreText(), "Alpha 2 : 1 Beta");
    ASSERT_EQ(back.maps.size(), 3U);
    // The Latin-1 byte comes back in its UTF-8 form; the name already in UTF-8 and the one with
    // quote, angle brackets, backslash and newline come back unchanged.
    EXPECT_EQ(back.maps[0].players[1].name, "Bj\xC3\xB6rn"); // as UTF-8
    EXPECT_EQ(back.maps[0].players[3].name, night.maps[0].players[3].name);
    EXPECT_EQ(back.maps[0].players[5].name, night.maps[0].players[5].name);
    EXPECT_EQ(back.maps[0].warGraphFile, "w.gif");
    EXPECT_EQ(back.maps[0].playerGraphFile, "p.gif");
    EXPECT_EQ(back.maps[1].players[3].team, 255);
    EXPECT_GT(night.maps[2].course->teamA.stride, 1);
    for (std::size_t i = 0; i < 3; ++i) {
        const war::MapResult& a = night.maps[i];
        const war::MapResult& b = back.maps[i];
        const std::string what = "map " + std::to_string(i);
        EXPECT_EQ(b.map, a.map) << what;
        EXPECT_EQ(b.teamAName, a.teamAName) << what;
        EXPECT_EQ(b.teamATotal, a.teamATotal) << what;
        EXPECT_EQ(b.teamBTotal, a.teamBTotal) << what;
        EXPECT_EQ(b.levelSeconds, a.levelSeconds) << what;
        EXPECT_EQ(b.secondsPlayed, a.secondsPlayed) << what;
        EXPECT_EQ(b.timelimit, a.timelimit) << what;
        EXPECT_EQ(b.endedAt, a.endedAt) << what;
        ASSERT_TRUE(b.course) << what;
        const war::MapCourse& ra = *a.course;
        const war::MapCourse& rb = *b.course;
        expectSameSeries(rb.teamA, ra.teamA, what + " team A");
        expectSameSeries(rb.teamB, ra.teamB, what + " team B");
        EXPECT_EQ(rb.redDeparted, ra.redDeparted) << what;
        EXPECT_EQ(rb.redCount, ra.redCount) << what;
        EXPECT_EQ(rb.maxTeamTotal, ra.maxTeamTotal) << what;
        EXPECT_EQ(rb.maxPlayerFrags, ra.maxPlayerFrags) << what;
        ASSERT_EQ(rb.players.size(), ra.players.size()) << what;
        ASSERT_EQ(b.players.size(), a.players.size()) << what;
        for (std::size_t p = 0; p < a.players.size(); ++p) {
            EXPECT_EQ(b.players[p].frags, a.players[p].frags) << what;
            EXPECT_EQ(b.players[p].ping, a.players[p].ping) << what;
            EXPECT_EQ(b.players[p].secondsPlayed, a.players[p].secondsPlayed) << what;
            expectSameSeries(rb.players[p], ra.players[p], what + " player " + std::to_string(p));
        }
    }
    // Checked on the written night, so the redDeparted comparison above is not between two zeros.
    EXPECT_GT(night.maps[0].course->redDeparted, 0); // the leaver's frags came along
}

TEST_F(WarJsonTest, ANightOfManyMapsIsWrittenAndReadBackWithEveryCourse) {
    // 150 short maps, more than a night of 5-minute levels from dusk to dawn.
    RigMap base;
    // Two players per team; each map raises one player's rate by i % 7, so the maps' courses
    // differ.
    base.players = {{"Ann", 0, 4}, {"Bob", 0, 2}, {"Cid", 1, 3}, {"Dan", 1, 5}};
    base.seconds = 120;
    base.interval = 10;
    std::vector<RigMap> maps(150, base);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        maps[i].map = "DM-Map" + std::to_string(i);
        maps[i].players[i % 4].fragsPerMinute += static_cast<int>(i % 7);
    }
    war::WarNight night = nightOf(maps);
    // Stopped at the last map's end, which makes it a finished war.
    night.stoppedAt = night.maps.back().endedAt;
    fake::TempFolder temp;
    war::WarArchive archive(temp.file("wars"));
    war::GraphExportOptions tiny = graphOptions();
    // Tiny graphs keep the 300 GIF files cheap to write.
    tiny.width = 40;
    tiny.height = 30;
    ASSERT_EQ(archive.save(night, tiny), std::nullopt);

    // Read from disk through readWarFile, so the check covers the file the archive itself wrote.
    const war::WarFromJson read = war::readWarFile(archive.warFile());
    ASSERT_TRUE(read.night) << read.error;
    const war::WarNight& back = *read.night;
    ASSERT_EQ(back.maps.size(), 150U);
    for (std::size_t i = 0; i < back.maps.size(); ++i) {
        const war::MapResult& b = back.maps[i];
        const war::MapResult& a = night.maps[i];
        ASSERT_TRUE(b.course) << i;
        EXPECT_EQ(b.map, a.map);
        EXPECT_EQ(b.teamATotal, a.teamATotal) << i;
        EXPECT_EQ(b.course->teamA, a.course->teamA) << i;
        EXPECT_EQ(b.course->players, a.course->players) << i;
        EXPECT_FALSE(b.warGraphFile.empty()) << i;
    }
    EXPECT_EQ(back.scoreText(), night.scoreText());
    // The report of the night read back draws the course of every map.
    const std::string page = war::warReportHtml(back, graphOptions().colors);
    // One war graph and one player graph per map, and none falls back to the empty-graph text.
    EXPECT_EQ(countOf(page, "<svg class=\"graph war-graph\""), 150U);
    EXPECT_EQ(countOf(page, "<svg class=\"graph player-graph\""), 150U);
    EXPECT_EQ(countOf(page, "no samples recorded"), 0U);
}

// A file as the archive has written it from the start: a map with its
// courses and one from before courses were kept.
TEST_F(WarJsonTest, AnOlderArchiveStillLoads) {
    // Written by hand: the first map holds its team series as triples and its player series as
    // pairs, and the second has no series, no end and null graphs.
    const std::string older =
        R"({"format":"skarvell-war","version":1,"server":{"address":"192.0.2.7:7777",)"
        R"("name":"War Server"},"teams":{"a":"Alpha","b":"Beta"},"date":"2026-12-12",)"
        R"("started":"2026-12-12T20:14:05+01:00","startedMs":1797102845000,)"
        R"("stopped":null,"stoppedMs":null,"score":{"a":1,"b":0},"maps":[)"
        R"({"map":"CTF-Face","title":"Facing Worlds","gameType":"CTFGame","server":"War Server",)"
        R"("teamA":{"name":"Alpha","total":12,"present":1,"departed":2},)"
        R"("teamB":{"name":"Beta","total":9,"present":1,"departed":0},"winner":"a",)"
        R"("levelSeconds":600,"secondsPlayed":590,"timeLimit":20,"fragLimit":0,)"
        R"("ended":"2026-12-12T20:39:05+01:00","endedMs":1797104345000,)"
        R"("graphs":{"war":"w.gif","players":"p.gif"},"players":[)"
        R"({"name":"Ann","team":0,"frags":10,"ping":50,"secondsPlayed":590,)"
        R"("series":{"stride":1,"taken":3,"latestExtra":false,"points":[[10,0],[300,4],[600,10]]}},)"
        R"({"name":"Cid","team":1,"frags":9,"ping":60,"secondsPlayed":590,)"
        R"("series":{"stride":1,"taken":3,"latestExtra":false,"points":[[10,1],[300,5],[600,9]]}}],)"
        R"("series":{"maxTeamTotal":12,"maxPlayerFrags":10,)"
        R"("teamA":{"stride":1,"taken":3,"latestExtra":false,"points":[[10,0,0],[300,4,2],[600,10,2]]},)"
        R"("teamB":{"stride":1,"taken":3,"latestExtra":false,"points":[[10,1,0],[300,5,0],[600,9,0]]}}},)"
        R"({"map":"DM-Deck16][","title":"","gameType":"DeathMatchPlus","server":"War Server",)"
        R"("teamA":{"name":"Alpha","total":3},"teamB":{"name":"Beta","total":3},"winner":"draw",)"
        R"("levelSeconds":60,"secondsPlayed":50,"timeLimit":0,"fragLimit":0,"ended":null,)"
        R"("endedMs":null,"graphs":{"war":null,"players":null},"players":[]}]})";
    const war::WarFromJson read = war::warNightFromJson(older);
    ASSERT_TRUE(read.night) << read.error;
    const war::WarNight& night = *read.night;
    ASSERT_EQ(night.maps.size(), 2U);
    const war::MapResult& face = night.maps[0];
    ASSERT_TRUE(face.course);
    EXPECT_EQ(face.course->teamA.points,
              (std::vector<war::WarSample>{{0, 0, 10}, {2, 4, 300}, {2, 10, 600}}));
    EXPECT_EQ(face.course->redDeparted, 2);
    ASSERT_EQ(face.course->players.size(), 2U);
    // A player pair [600,9] reads as {0,9,600}, with zero for the missing number.
    EXPECT_EQ(face.course->players[1].latest(), (war::WarSample{0, 9, 600}));
    EXPECT_EQ(face.warGraphFile, "w.gif");
    // No series in the file gives no course, and equal totals of 3 give a draw.
    EXPECT_FALSE(night.maps[1].course);
    EXPECT_EQ(night.maps[1].winner(), war::MapWinner::Draw);
    // Its graphs can be drawn again.
    const std::unique_ptr<war::WarRecord> drawn = war::recordOf(face);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->histories[1].name.view(), "Cid");
    // The latest red point {2,10,600} gives a total of 12, which is the team A total in the file.
    EXPECT_EQ(drawn->redSeries.latest().total(), 12);
    const std::string page = war::warReportHtml(night, graphOptions().colors);
    EXPECT_EQ(countOf(page, "no samples recorded"), 2U); // the second map's two graphs
}

TEST_F(WarJsonTest, ANameTooLongForTheRecordIsCutBetweenCharacters) {
    RigMap map = threeMaps()[0];
    map.players[0].name = std::string(30, 'a') + "\xF6"; // Latin-1: 32 bytes as UTF-8
    map.players[1].name = std::string(62, 'b') + "\xF6"; // 64 bytes as UTF-8
    // Written and read again, the Latin-1 byte becomes its two-byte UTF-8 form, so the first name
    // is 32 bytes and the second 64.
    const war::WarFromJson read = war::warNightFromJson(war::warJsonText(nightOf({map})));
    ASSERT_TRUE(read.night) << read.error;
    EXPECT_EQ(read.night->maps[0].players[0].name, std::string(30, 'a') + "\xC3\xB6");
    // Drawn, it takes the width of a history's name: the first whole, the
    // second without the letter that does not fit.
    const std::unique_ptr<war::WarRecord> drawn = war::recordOf(read.night->maps[0]);
    EXPECT_EQ(drawn->histories[0].name.view(), std::string(30, 'a') + "\xC3\xB6");
    // The second name's last letter does not fit the history's name, so both of its bytes are
    // dropped instead of one, which leaves no broken character.
    EXPECT_EQ(drawn->histories[1].name.view(), std::string(62, 'b'));
}

// A zero byte ends a name in the record: a name that began with one read as
// a free slot there, and the players after it lost their own courses.
TEST_F(WarJsonTest, ANameWithAZeroByteKeepsEveryPlayerWithHisCourse) {
    json file = json::parse(war::warJsonText(nightOf({threeMaps()[0]})));
    json& players = file["maps"][0]["players"];
    ASSERT_GE(players.size(), 3U);
    const std::string second = players[1]["name"].get<std::string>();
    // A zero byte goes at the start of the first name and at the end of the second; both names are
    // expected to come back without it.
    players[0]["name"] = std::string("\0Ann", 4);
    players[1]["name"] = second + std::string("\0", 1);
    const war::WarFromJson read = war::warNightFromJson(file.dump());
    ASSERT_TRUE(read.night) << read.error;
    const war::MapResult& map = read.night->maps[0];
    EXPECT_EQ(map.players[0].name, "Ann");
    EXPECT_EQ(map.players[1].name, second);

    // Written and read again, and through the record the graphs draw from.
    const war::WarFromJson again = war::warNightFromJson(war::warJsonText(*read.night));
    ASSERT_TRUE(again.night) << again.error;
    // recordOf puts the names into the record the graphs draw from, and mapResultOf brings them
    // out again; each player must keep his name and the first point of his own course.
    const war::MapResult back = war::mapResultOf(*war::recordOf(again.night->maps[0]), 0);
    ASSERT_EQ(back.players.size(), map.players.size());
    for (std::size_t i = 0; i < map.players.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.players[i].name, map.players[i].name);
        EXPECT_EQ(back.course->players[i].points.front(), map.course->players[i].points.front());
    }
}

// An earlier version cut a name of the record inside a UTF-8 character and
// wrote the rest as Latin-1: such a name reads as the UTF-8 it was.
TEST_F(WarJsonTest, ANameAnEarlierVersionCutInsideACharacterReadsAsUtf8) {
    json file = json::parse(war::warJsonText(nightOf({threeMaps()[0]})));
    // "Дружина_00_Яросла" and the first byte of "в", each byte as a Latin-1 letter.
    const std::string cut = "\xD0\x94\xD1\x80\xD1\x83\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0_00_"
                            "\xD0\xAF\xD1\x80\xD0\xBE\xD1\x81\xD0\xBB\xD0\xB0\xD0";
    // Each byte of cut is appended as a code point, which gives the UTF-8 text of those bytes read
    // as Latin-1 letters.
    std::string asWritten;
    for (const char c : cut) {
        tk::appendUtf8(asWritten, static_cast<unsigned char>(c));
    }
    file["maps"][0]["players"][0]["name"] = asWritten;
    // Valid UTF-8 whose letters are Latin-1 must stay as it is, so only text that decodes back
    // into UTF-8 is turned back.
    file["maps"][0]["players"][1]["name"] = "Bj\xC3\xB6rn \xC3\x90"; // Latin-1 letters stay
    const war::WarFromJson read = war::warNightFromJson(file.dump());
    ASSERT_TRUE(read.night) << read.error;
    // Read back as the cut bytes without the last, lone lead byte.
    EXPECT_EQ(read.night->maps[0].players[0].name, cut.substr(0, cut.size() - 1));
    EXPECT_EQ(read.night->maps[0].players[1].name, "Bj\xC3\xB6rn \xC3\x90");
}

// A valid file with one part replaced.
std::string withChange(const std::function<void(json&)>& change) {
    // The base file is a one-map night, so maps[0] and its players exist for every change.
    json file = json::parse(war::warJsonText(nightOf({threeMaps()[0]})));
    change(file);
    return file.dump();
}

TEST_F(WarJsonTest, ABrokenOrHostileFileGivesAClearMessage) {
    struct Case {
        std::string text;
        std::string message; // a part of the message
    };
    // Each text must fail to load with an error holding the given fragment, which for nested
    // fields is the path down to the value.
    const std::vector<Case> cases = {
        {"", "parse error"},
        {"{\"format\": \"skarvell-war\", \"version\": 1, \"maps\": [", "parse error"},
        {"[]", "is not an object"},
        {"null", "is not an object"},
        {"{\"format\": \"skarvell-war\"} trailing", "parse error"},
        {withChange([](json& f) { f["format"] = "other"; }), "format"},
        {withChange([](json& f) { f.erase("format"); }), "format"},
        {withChange([](json& f) { f["version"] = 2; }), "version: 2 is newer"},
        {withChange([](json& f) { f["version"] = "1"; }), "version: is not a whole number"},
        {withChange([](json& f) { f.erase("maps"); }), "maps: is missing"},
        {withChange([](json& f) { f["maps"] = json::object(); }), "maps: is not a list"},
        {withChange([](json& f) { f["maps"][0]["players"][0]["frags"] = 1e40; }),
         "maps[0].players[0].frags: is not a whole number"},
        {withChange([](json& f) { f["maps"][0]["players"][0]["frags"] = 4294967296LL; }),
         "maps[0].players[0].frags: is out of range"},
        // 2^64 - 1 once read as -1.
        {withChange([](json& f) { f["maps"][0]["players"][0]["frags"] = 18446744073709551615ULL; }),
         "maps[0].players[0].frags: is out of range"},
        {withChange([](json& f) { f["maps"][0]["players"][0]["name"] = ""; }),
         "maps[0].players[0].name: is empty"},
        {withChange([](json& f) { f["maps"][0]["players"][0]["name"] = 7; }),
         "maps[0].players[0].name: is not a text"},
        {withChange([](json& f) {
             // A team point with two numbers instead of three.
             f["maps"][0]["series"]["teamA"]["points"][0] = {1, 2};
         }),
         "maps[0].series.teamA.points[0]: does not hold 3 numbers"},
        {withChange([](json& f) { f["maps"][0]["series"]["teamA"]["points"][1][1] = 1.5; }),
         "maps[0].series.teamA.points[1][1]: is not a whole number"},
        {withChange(
             [](json& f) { f["maps"][0]["series"]["teamB"]["points"][0][0] = 4294967296LL; }),
         "maps[0].series.teamB.points[0][0]: is out of range"},
        {withChange([](json& f) { f["maps"][0]["players"][1]["series"]["points"][0][0] = "7"; }),
         "maps[0].players[1].series.points[0][0]: is not a whole number"},
        {withChange([](json& f) { f["maps"][0]["series"]["teamA"]["stride"] = 0; }),
         "maps[0].series.teamA.stride: is out of range"},
        {withChange([](json& f) { f["maps"][0]["series"]["teamA"]["taken"] = 3; }),
         "maps[0].series.teamA.taken: is less than the points"},
        {withChange([](json& f) {
             // latestExtra set to true on an empty point list is rejected.
             f["maps"][0]["players"][0]["series"]["points"] = json::array();
             f["maps"][0]["players"][0]["series"]["latestExtra"] = true;
         }),
         "latestExtra: is true without points"},
        {withChange([](json& f) {
             json& points = f["maps"][0]["series"]["teamB"]["points"];
             // Pushes until the list is one past kWarSamples, the shortest list that is too long.
             while (points.size() <= war::kWarSamples) {
                 points.push_back({1, 1, 0});
             }
         }),
         "maps[0].series.teamB.points: holds more than 400 entries"},
        {withChange([](json& f) {
             json& players = f["maps"][0]["players"];
             // Copies of the first player until the list is one past kWarHistories.
             while (players.size() <= war::kWarHistories) {
                 players.push_back(players[0]);
             }
         }),
         "maps[0].players: holds more than 64 entries"},
        {std::string("{\"format\": \"skarvell-war\", \"x\": \"\xFF\"}"), "parse error"},
        {std::string(200000, '[') + std::string(200000, ']'), "is not an object"},
    };
    for (const Case& c : cases) {
        const war::WarFromJson read = war::warNightFromJson(c.text);
        // Only the first 120 characters appear on failure, since one case is 400000 bytes long.
        EXPECT_FALSE(read.night) << c.text.substr(0, 120);
        EXPECT_NE(read.error.find(c.message), std::string::npos)
            << c.message << " / " << read.error;
    }
}

TEST_F(WarJsonTest, AFileThatCannotBeReadGivesItsPathAndReason) {
    fake::TempFolder temp;
    fake::writeFile(temp.file("broken.json"), "{\"format\":");
    // temp.file("") is the temp folder itself, hence "Is a directory"; the broken file stops in
    // the middle of an object.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {temp.file("missing.json"), "No such file or directory"},
        {temp.file(""), "Is a directory"},
        {temp.file("broken.json"), "parse error"},
    };
    for (const auto& [path, reason] : cases) {
        const war::WarFromJson read = war::readWarFile(path);
        EXPECT_FALSE(read.night);
        // Each error names the path as well as the reason.
        EXPECT_NE(read.error.find(path.string()), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(reason), std::string::npos) << read.error;
    }
    // An archived war comes back whole.
    war::WarArchive archive(temp.file("wars"));
    ASSERT_EQ(archive.save(nightOf(threeMaps()), graphOptions()), std::nullopt);
    const war::WarFromJson read = war::readWarFile(archive.warFile());
    ASSERT_TRUE(read.night) << read.error;
    EXPECT_EQ(read.night->maps.size(), 3U);
    // The third map, a repeat, keeps the -2 graph name that was written into the file.
    EXPECT_EQ(read.night->maps[2].warGraphFile, "2026-12-12_2014_CTF-Face-2-war.gif");
}

} // namespace
