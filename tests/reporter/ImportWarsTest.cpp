// skarvell-reporter --import-wars: the war archive beside the settings file
// into the season's database, with a report of what was imported, what was
// there already and each file that could not be read; exit status 1 with
// the message when the database cannot be written.

#include "reporter/ReporterImport.h"
#include "reporter/ReporterOptions.h"

#include "season/SqliteWarStore.h"
#include "support/TempFolder.h"
#include "war/WarJson.h"
#include "war/WarNightRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_war::kMinuteMs;
using testing_war::kWarStart;
using testing_war::nightOf;
using testing_war::threeMaps;

// True when part occurs anywhere in text, so reports are checked piece by piece.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each case gives the arguments and either the expected importWars flag or the exact error.
TEST(ImportWarsOption, TheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool importWars;
        std::string error;
    };
    const Case cases[] = {
        {{"--import-wars"}, true, ""},
        {{"--config", "/var/lib/r/skarvell.ini", "--import-wars"}, true, ""},
        {{"--once"}, false, ""},
        {{"--import-wars", "--once"}, true, "--once and --import-wars cannot be used together"},
        {{"--import-wars=yes"}, false, "unknown argument \"--import-wars=yes\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const reporter::ParsedArguments parsed = reporter::parseArguments(c.args);
        EXPECT_EQ(parsed.error, c.error);
        if (c.error.empty()) {
            // The flag is checked only when the arguments were accepted.
            EXPECT_EQ(parsed.options.importWars, c.importWars);
        }
    }
    // The usage text must list the option.
    EXPECT_TRUE(has(reporter::usageText(), "--import-wars"));
}

// The settings file, the "wars" archive folder and "wars.db" all sit in one temporary folder. Only
// the settings file is written before a test, so the archive and the database exist only when a
// test makes them.
class ImportWarsTest : public ::testing::Test {
protected:
    fake::TempFolder temp;
    fs::path config = temp.file("skarvell.ini");
    fs::path archive = temp.file("wars");
    fs::path database = temp.file("wars.db");

    void SetUp() override { fake::writeFile(config, "[Settings]\r\nFirstRun=0\r\n"); }

    // The map is chosen by number mod 3 and the start is number minutes after kWarStart, so each
    // number writes a different war.
    void writeWar(const std::string& name, int number) {
        fs::create_directories(archive);
        fake::writeFile(archive / name, war::warJsonText(nightOf({threeMaps()[number % 3]},
                                                                 kWarStart + number * kMinuteMs)));
    }
};

TEST_F(ImportWarsTest, ImportsTheArchiveNamesEachBrokenFileAndImportsOnlyWhatChanged) {
    writeWar("2026-12-12_2014.json", 0);
    writeWar("2026-12-13_2014.json", 1);
    // A broken JSON file must be named in the report, and notes.txt appears in no count.
    fake::writeFile(archive / "broken.json", "{\"format\": \"skarvell-war\", \"version\"");
    fake::writeFile(archive / "notes.txt", "not a war");

    const reporter::ImportRun first = reporter::importWars(config.string());
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.problem, "");
    EXPECT_TRUE(has(first.report, "The season's database " + database.string() +
                                      ": 2 wars imported from " + archive.string() +
                                      ", 0 files unchanged since their import, 1 file not "
                                      "readable\n"))
        << first.report;
    EXPECT_TRUE(has(first.report, "Not in the season: The war file " +
                                      (archive / "broken.json").string() +
                                      " cannot be read: parse error"))
        << first.report;

    // Again, with one war added: only that one is read into the database.
    writeWar("2026-12-14_2014.json", 2);
    // Second run: only the new war is imported. The two earlier files count as unchanged, and
    // broken.json is still not readable.
    const reporter::ImportRun second = reporter::importWars(config.string());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(has(second.report, ": 1 war imported from " + archive.string() +
                                       ", 2 files unchanged since their import, 1 file not "
                                       "readable\n"))
        << second.report;

    std::string error;
    const auto store = season::SqliteWarStore::open(database, error);
    ASSERT_TRUE(store) << error;
    // The database then holds all three wars, each once.
    EXPECT_EQ(store->warCount(), 3);
}

TEST_F(ImportWarsTest, ADatabaseThatCannotBeWrittenEndsWithOneAndTheMessage) {
    writeWar("2026-12-12_2014.json", 0);
    struct Case {
        std::string what;
        std::function<void()> spoil;
        std::string message;
    };
    // The path is spoiled by a 4096-byte file that is not a database, or by a folder.
    const std::vector<Case> cases = {
        {"no database but some other file",
         [&] { fake::writeFile(database, std::string(4096, 'x')); }, "cannot be read"},
        {"a folder in its place", [&] { fs::create_directories(database); }, "cannot be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is cleared before each case so that one spoil does not carry into the next.
        fs::remove_all(database);
        c.spoil();
        const reporter::ImportRun run = reporter::importWars(config.string());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(has(run.problem, "nothing imported: The war database " + database.string()))
            << run.problem;
        EXPECT_TRUE(has(run.problem, c.message)) << run.problem;
        // When the database fails, the report has no summary line, so nothing is reported as
        // imported.
        EXPECT_EQ(run.report.find("imported from"), std::string::npos) << run.report;
    }
}

TEST_F(ImportWarsTest, WithoutSettingsOrArchiveNoDatabaseIsMade) {
    // The settings path lies in a folder that does not exist: exit 1, naming the missing file.
    const reporter::ImportRun noSettings =
        reporter::importWars(temp.file("elsewhere/skarvell.ini").string());
    EXPECT_EQ(noSettings.exitCode, 1);
    EXPECT_TRUE(has(noSettings.problem, "elsewhere/skarvell.ini does not exist"))
        << noSettings.problem;

    // No archive is not an error: exit 0 with a one-line report, and neither the database nor the
    // missing folder is created.
    const reporter::ImportRun noArchive = reporter::importWars(config.string());
    EXPECT_EQ(noArchive.exitCode, 0);
    EXPECT_EQ(noArchive.report, "No war archive at " + archive.string() + ": nothing to import\n");
    EXPECT_FALSE(fs::exists(database));
    EXPECT_FALSE(fs::exists(temp.file("elsewhere")));
}

} // namespace
