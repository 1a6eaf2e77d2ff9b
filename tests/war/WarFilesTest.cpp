/*
 * Tests how a recorded war night reaches disk and clipboard: the rig below builds a WarExport
 * whose archive lives in a temporary "wars" folder and a GraphView over that export, wires both,
 * and points SaveTo at a "web" folder. playTwoMaps drives two maps through the record action and
 * replies. The tests then read the archive back, look at the web page written when AutoSaveStats
 * is on, check the messages given for an unwritable or unset folder, and compare the clipboard
 * with the report functions.
 */
#include "WarRig.h"

#include "support/TempFolder.h"
#include "war/GraphView.h"
#include "war/WarExport.h"
#include "war/WarJson.h"
#include "war/WarReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_war {
namespace {

// The war with its graphs and files, as the main window wires them.
struct WarFilesRig : WarRig {
    // Every path the rig writes lies under this temporary folder, so each test starts from empty
    // directories of its own.
    fake::TempFolder folder;
    tk::PaintBox imgStats, imgPlayerStats;
    tk::Action actGraphsSave{"File", "Export graphs", ""};
    tk::Action actCopy{"Edit", "Copy war report", ""};
    tk::Action actCopyMarkdown{"Edit", "Copy as Markdown", ""};
    // Members are built in declaration order, so folder already has its path here, and graphs,
    // which takes files, must stay declared after files.
    war::WarExport files{watch.platform, watch.settings, war,
                         std::filesystem::path(folder.path()) / "wars"};
    war::GraphView graphs{
        watch.platform, watch.settings, war, files,
        war::GraphControls{imgStats, imgPlayerStats, actGraphsSave, actCopy, actCopyMarkdown}};

    WarFilesRig() {
        // files is wired and its problem signal hooked before graphs is wired, so later problems
        // end up in watch.platform.messages, where the tests look for them.
        files.wire();
        // The desktop shows the problems of the files in a message box.
        files.problem.connect(
            [this](const std::string& line) { watch.platform.showMessage(line); });
        graphs.wire();
        // The web folder is created up front so that SaveTo names a directory that exists; the
        // no-folder test clears SaveTo afterwards.
        std::filesystem::create_directories(web());
        watch.settings.SaveTo = web().string();
    }
    [[nodiscard]] std::filesystem::path web() const {
        return std::filesystem::path(folder.path()) / "web";
    }

    // The first map is won 9 : 4 by Alpha, and the second, entered through a reply with a new map
    // name, is won 2 : 6 by Beta, giving a score of 1 : 1. The second record action ends the war.
    void playTwoMaps() {
        teamA.setText("Alpha");
        teamB.setText("Beta");
        actWarRecord.execute();
        reply({{{"Ann", 0, 3}, {"Cid", 1, 1}}, 100});
        reply({{{"Ann", 0, 9}, {"Cid", 1, 4}}, 400});
        // The player named "<script>" lets the web page test check that names are escaped as HTML.
        Reply second{{{"Ann", 0, 0}, {"<script>", 1, 0}}, 5};
        second.map = "CTF-Coret";
        reply(second);
        second.players = {{"Ann", 0, 2}, {"<script>", 1, 6}};
        second.timeSeconds = 300;
        reply(second);
        actWarRecord.execute();
    }
};

TEST(WarFiles, ANightOfTwoMapsIsArchivedAndReportedOnTheWeb) {
    WarFilesRig rig;
    rig.watch.settings.AutoSaveStats = true;
    rig.playTwoMaps();
    EXPECT_TRUE(rig.watch.platform.messages.empty());

    // readWarFile yields either a night or an error text, and the error is shown if the assert
    // fails.
    const war::WarFromJson back = war::readWarFile(rig.files.archive().warFile());
    ASSERT_TRUE(back.night.has_value()) << back.error;
    ASSERT_EQ(back.night->maps.size(), 2U);
    EXPECT_EQ(back.night->maps[0].map, "CTF-Face");
    EXPECT_EQ(back.night->maps[0].teamATotal, 9);
    EXPECT_EQ(back.night->maps[1].map, "CTF-Coret");
    EXPECT_EQ(back.night->maps[1].teamBTotal, 6);
    // Each saved map names its two graph files relative to the archive's folder, so both are
    // joined to it before the check.
    for (const war::MapResult& m : rig.files.archive().saved().maps) {
        EXPECT_TRUE(std::filesystem::exists(rig.files.archive().folder() / m.warGraphFile));
        EXPECT_TRUE(std::filesystem::exists(rig.files.archive().folder() / m.playerGraphFile));
    }
    const std::string page = fake::readFile(rig.web() / "war.html");
    EXPECT_NE(page.find("CTF-Coret"), std::string::npos);
    // The score line, one map each: 9 : 4 for Alpha, then 2 : 6 for Beta.
    EXPECT_NE(page.find("Alpha 1 : 1 Beta"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos); // the player, as text
    EXPECT_TRUE(std::filesystem::exists(rig.web() / "warstats.gif"));
}

// Without "save automatically" the web folder is left alone; the archive
// still keeps the night.
TEST(WarFiles, TheArchiveKeepsTheNightWithoutTheWebFolder) {
    WarFilesRig rig;
    rig.playTwoMaps();
    EXPECT_FALSE(std::filesystem::exists(rig.web() / "war.html"));
    EXPECT_TRUE(std::filesystem::exists(rig.files.archive().warFile()));
}

TEST(WarFiles, AFolderThatCannotBeWrittenSaysSoAndTheResultStays) {
    WarFilesRig rig;
    // A file where the archive's folder should be.
    { std::ofstream(std::filesystem::path(rig.folder.path()) / "wars") << "not a folder"; }
    rig.playTwoMaps();
    ASSERT_FALSE(rig.watch.platform.messages.empty());
    // The first message must name the "wars" path that could not be used.
    EXPECT_NE(rig.watch.platform.messages[0].find("wars"), std::string::npos)
        << rig.watch.platform.messages[0];
    // The night in memory and the score caption keep the result although nothing could be written.
    EXPECT_EQ(rig.war.night.maps.size(), 2U);
    EXPECT_EQ(rig.score.caption(), "Alpha 1 : 1 Beta");
}

// Without a folder nothing is written; the message says where the folder is
// set: the desktop's Preferences, the service's settings file.
TEST(WarFiles, WithoutAFolderTheExportSaysWhereToSetOne) {
    for (const auto place : {tk::SettingsPlace::Preferences, tk::SettingsPlace::File}) {
        // A fresh rig on each pass keeps the messages of one place out of the count for the other.
        WarFilesRig rig;
        rig.watch.platform.place = place;
        // The constructor set SaveTo, so it is cleared here, before the action runs.
        rig.watch.settings.SaveTo = "";
        rig.actGraphsSave.execute();
        ASSERT_EQ(rig.watch.platform.messages.size(), 1U);
        const std::string& message = rig.watch.platform.messages[0];
        // Each hint must appear for its own place only, never for the other.
        EXPECT_EQ(message.find("Preferences") != std::string::npos,
                  place == tk::SettingsPlace::Preferences)
            << message;
        EXPECT_EQ(message.find("SaveTo= under [Web-Server]") != std::string::npos,
                  place == tk::SettingsPlace::File)
            << message;
    }
}

TEST(WarFiles, CopyWarReportPutsTheResultOnTheClipboard) {
    WarFilesRig rig;
    rig.actCopy.execute();
    // With no war recorded yet, the copy action gives one message instead of filling the
    // clipboard.
    EXPECT_EQ(rig.watch.platform.messages.size(), 1U); // nothing to report yet
    rig.playTwoMaps();
    rig.actCopy.execute();
    // The clipboard must hold exactly what the report functions make from the same night.
    EXPECT_EQ(rig.watch.platform.clipboard, war::warReportBBCode(rig.war.night));
    rig.actCopyMarkdown.execute();
    EXPECT_EQ(rig.watch.platform.clipboard, war::warReportMarkdown(rig.war.night));
    EXPECT_NE(rig.watch.platform.clipboard.find("CTF-Coret"), std::string::npos);
}

} // namespace
} // namespace testing_war
