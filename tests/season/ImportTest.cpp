// The archive's war files read into the store: each once, again when it
// changed, a broken one named and skipped, the same war in two files one war.

#include "season/ArchiveImport.h"
#include "season/SqliteWarStore.h"

#include "season/SeasonRig.h"
#include "support/TempFolder.h"
#include "war/WarJson.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using seasonrig::Map;
using seasonrig::warOf;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

war::WarNight war(int day, const std::string& a = "[SK]", const std::string& b = "=DoA=") {
    return warOf(day, a, b,
                 {Map{"CTF-Face", {{a + "One", 0, 10 + day}, {b + "Two", 1, 4}}},
                  Map{"CTF-Coret", {{a + "One", 0, 3}, {b + "Two", 1, 9}}}});
}

class ImportTest : public ::testing::Test {
protected:
    ImportTest() {
        std::filesystem::create_directories(archive());
        std::string error;
        store = season::SqliteWarStore::open(temp.file("wars.db"), error);
        EXPECT_NE(store, nullptr) << error;
    }
    [[nodiscard]] std::filesystem::path archive() const { return temp.file("wars"); }
    void add(const std::string& name, const war::WarNight& night) {
        writeFile(archive() / name, war::warJsonText(night));
    }

    fake::TempFolder temp;
    std::unique_ptr<season::SqliteWarStore> store;
};

TEST_F(ImportTest, GoodFilesComeInOnceBrokenOnesAreNamedAndSkipped) {
    war::WarNight first = war(0);
    seasonrig::addCourses(first);
    add("2026-11-02_1900.json", first);
    add("2026-11-03_1900.json", war(1));
    writeFile(archive() / "2026-11-04_1900.json", "{\"format\":\"skarvell-war\",\"version\":1,");
    writeFile(archive() / "2026-11-05_1900.json", "{\"format\":\"other\",\"version\":1}");
    writeFile(archive() / "notes.txt", "not a war");
    writeFile(archive() / "2026-11-02_1900.html", "<html>");
    std::filesystem::create_directory(archive() / "old.json"); // a folder, not a file

    season::ImportReport report = season::importArchive(*store, archive());
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(report.unchanged, 0);
    ASSERT_EQ(report.broken.size(), 2U);
    EXPECT_NE(report.broken[0].find("2026-11-04_1900.json"), std::string::npos) << report.broken[0];
    EXPECT_NE(report.broken[1].find("2026-11-05_1900.json"), std::string::npos) << report.broken[1];
    EXPECT_EQ(store->warCount(), 2);
    // The courses came with the war.
    const auto back = store->war(season::warIdOf(first));
    ASSERT_TRUE(back.has_value());
    ASSERT_NE(back->maps[0].course, nullptr);
    EXPECT_EQ(back->maps[0].course->players.size(), 2U);

    // Again: nothing new, the broken ones named again.
    report = season::importArchive(*store, archive());
    EXPECT_EQ(report.imported, 0);
    EXPECT_EQ(report.unchanged, 2);
    EXPECT_EQ(report.broken.size(), 2U);
    EXPECT_EQ(store->warCount(), 2);
}

// The files are read on more than one thread: every war still comes in
// with its own file's stamp, and the broken ones are named in the order of
// their names.
TEST_F(ImportTest, ManyFilesReadAtOnceEachKeepItsOwnWar) {
    std::map<std::string, std::string> warOfFile;
    std::map<std::string, std::size_t> pointsOfWar;
    std::vector<std::string> broken;
    for (int day = 0; day < 40; ++day) {
        const std::string name = "2026-11-" + std::to_string(100 + day) + "_1900.json";
        if (day % 5 == 3) {
            writeFile(archive() / name,
                      "{\"format\":\"skarvell-war\",\"version\":" + std::to_string(day));
            broken.push_back(name);
            continue;
        }
        war::WarNight night = war(day);
        seasonrig::addCourses(night, 10 + day); // a course as long as its own
        add(name, night);
        warOfFile[name] = season::warIdOf(night);
        pointsOfWar[season::warIdOf(night)] = 10U + static_cast<std::size_t>(day);
    }
    const season::ImportReport report = season::importArchive(*store, archive());
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.imported, 32);
    ASSERT_EQ(report.broken.size(), broken.size());
    for (std::size_t i = 0; i < broken.size(); ++i) {
        EXPECT_NE(report.broken[i].find(broken[i]), std::string::npos) << report.broken[i];
    }
    season::sql::Statement imports(store->connection(), "SELECT file, war_id FROM imports");
    std::map<std::string, std::string> imported;
    while (imports.step()) {
        imported[imports.text(0)] = imports.text(1);
    }
    EXPECT_EQ(imported, warOfFile);
    for (const auto& [file, id] : warOfFile) {
        const auto back = store->war(id);
        ASSERT_TRUE(back.has_value()) << file;
        ASSERT_NE(back->maps[0].course, nullptr) << file;
        EXPECT_EQ(back->maps[0].course->teamA.points.size(), pointsOfWar[id]) << file;
    }
    EXPECT_EQ(season::importArchive(*store, archive()).unchanged, 32);
}

TEST_F(ImportTest, AChangedFileReplacesItsWarAndACopyIsTheSameWar) {
    war::WarNight night = war(0);
    night.maps.resize(1);
    night.stoppedAt = 0;
    add("2026-11-02_1900.json", night);
    ASSERT_EQ(season::importArchive(*store, archive()).imported, 1);

    // The war went on: its file was saved again, one map longer.
    night = war(0);
    add("2026-11-02_1900.json", night);
    // And someone kept a copy of it under another name.
    add("copy of 2026-11-02_1900.json", night);
    const season::ImportReport report = season::importArchive(*store, archive());
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(store->warCount(), 1);
    const auto back = store->war(season::warIdOf(night));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->maps.size(), 2U);
    EXPECT_EQ(back->stoppedAt, night.stoppedAt);
}

TEST_F(ImportTest, AMissingFolderIsAnEmptyArchive) {
    const season::ImportReport report = season::importArchive(*store, temp.file("nowhere"));
    EXPECT_EQ(report.imported, 0);
    EXPECT_TRUE(report.broken.empty());
    EXPECT_EQ(report.error, "");
}

} // namespace
