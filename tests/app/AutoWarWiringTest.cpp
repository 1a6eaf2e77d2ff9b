// The automatic war and the IRC war commands in the main window: the check
// box "Start war automatically" shows and stores the setting, and the IRC
// window reaches the war page's war.

#include "MainWindowRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AutoWarWiring, TheCheckBoxShowsStoresAndAppliesTheSetting) {
    testing_app::MainWindow w;
    w.prepare("[Reporter]\r\nAutoWar=1\r\nAutoWarMinPlayers=3\r\n");
    app::TQueryMain& main = w.start();
    EXPECT_TRUE(main.chkAutoWar.checked());
    EXPECT_TRUE(main.autoWar.enabled());
    EXPECT_EQ(main.autoWar.minPlayers(), 3);

    main.chkAutoWar.setChecked(false);
    EXPECT_FALSE(main.settings.AutoWar);
    EXPECT_FALSE(main.autoWar.enabled());
    EXPECT_NE(w.ini().find("AutoWar=0\r\n"), std::string::npos) << w.ini();
    main.chkAutoWar.setChecked(true);
    EXPECT_TRUE(main.autoWar.enabled());
    EXPECT_NE(w.ini().find("AutoWar=1\r\n"), std::string::npos) << w.ini();
    EXPECT_TRUE(w.platform.messages.empty());
}

TEST(AutoWarWiring, TheIrcCommandsDriveTheWarOfTheWarPage) {
    testing_app::MainWindow w;
    w.prepare("[Reporter]\r\nAutoWarTeamA=Vikings\r\nAutoWarTeamB=Danes\r\n");
    app::TQueryMain& main = w.start();
    EXPECT_EQ(main.ircWarControl.startWar("Alpha", "Beta", "Ragnar"), "Alpha against Beta");
    EXPECT_TRUE(main.records.warRecording);
    EXPECT_TRUE(main.actWarRecord.checked());
    EXPECT_EQ(main.txtTeamA.text(), "Alpha");
    EXPECT_TRUE(main.ircWarControl.warRunning());
    // A second start changes nothing.
    EXPECT_EQ(main.ircWarControl.startWar("X", "Y", "Ragnar"), "Alpha against Beta");
    main.ircWarControl.stopWar("Ragnar");
    EXPECT_FALSE(main.records.warRecording);
    main.ircWarControl.stopWar("Ragnar"); // stopping no war changes nothing
    EXPECT_FALSE(main.records.warRecording);
    // Without names: those of an automatic war.
    EXPECT_EQ(main.ircWarControl.startWar("", "", "Ragnar"), "Vikings against Danes");
    // The program's end stops the war it records.
    main.endSession();
    EXPECT_FALSE(main.records.warRecording);
}

} // namespace
