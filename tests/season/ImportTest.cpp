// The archive's war files read into the store: each once, again when it
// changed, a broken one named and skipped, the same war in two files one war.

#include "season/ArchiveImport.h"
#include "season/SqliteWarStore.h"

#include "season/SeasonRig.h"
#include "support/TempFolder.h"
#include "war/WarJson.h"

#include <gtest/gtest.h>

#include <fstream>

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
