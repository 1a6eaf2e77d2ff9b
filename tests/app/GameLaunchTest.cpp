/*
 * Checks planGameLaunch, which takes a game folder, a server's address and port, the system and an
 * optional wine path. It either yields the program and arguments to start, or names the file it
 * stopped at and why. Then checks the main window's Join server action. The action asks for a game
 * folder and a server, starts the game through the fake platform and minimises the window on
 * success. Game files are made in temporary folders and given or denied owner execute permission.
 * The Unix cases are built only off Windows.
 */
#include "app/GameLaunch.h"
#include "app/QueryMain.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <optional>
#include <string>
#include <vector>

namespace {

// What a game folder holds, and what joining 192.0.2.7:7000 starts from it.
struct LaunchCase {
    const char* name;
    std::vector<std::string> files;       // relative to the game folder
    // These files get owner read and write only; every other file gets owner_all.
    std::vector<std::string> notRunnable; // of those, the ones without execute permission
    app::GameSystem system;
    // Whether a wine path is passed to the planner.
    bool wine;
    // The started line, with "GAME/" for the game folder; empty: nothing.
    std::vector<std::string> line;
    // When nothing starts: the file named, and why ("" for no game at all).
    std::string file = {};
    // Both file and reason default to empty, so cases where something starts, or where no game is
    // found, leave them empty.
    std::string reason = {};
};

#ifndef _WIN32 // execute permissions and POSIX paths of the Unix game
TEST(GameLaunch, FindsTheGameAndHandsItTheServersAddressAndPort) {
    const std::string notExecutable = "the file may not be executed";
    const std::string noWine =
        "it is a Windows program, and wine, which would run it, is not installed";
    // Order, traced through the cases. System64/ut-bin-amd64 comes before System/ut-bin, and both
    // come before the .exe. A binary without execute permission is passed over for the next
    // candidate. When it is the only candidate, the plan names it with notExecutable. The .exe
    // needs no permission when wine runs it, and on Unix without wine the plan ends with noWine.
    // Only Core.u gives no launch.
    const LaunchCase cases[] = {
        {"native 64-bit first",
         {"System64/ut-bin-amd64", "System/ut-bin", "System/UnrealTournament.exe"},
         {},
         app::GameSystem::Unix,
         true,
         {"GAME/System64/ut-bin-amd64", "192.0.2.7:7000"}},
        {"32-bit binary, found without regard to case",
         {"SYSTEM/ut-bin"},
         {},
         app::GameSystem::Unix,
         true,
         {"GAME/SYSTEM/ut-bin", "192.0.2.7:7000"}},
        {"a binary that may not run is passed over",
         {"System64/ut-bin-amd64", "System/ut-bin"},
         {"System64/ut-bin-amd64"},
         app::GameSystem::Unix,
         false,
         {"GAME/System/ut-bin", "192.0.2.7:7000"}},
        {"the Windows game through wine",
         {"system/unrealtournament.exe"},
         {"system/unrealtournament.exe"},
         app::GameSystem::Unix,
         true,
         {"/usr/bin/wine", "GAME/system/unrealtournament.exe", "192.0.2.7:7000"}},
        {"the Windows game without wine",
         {"System/UnrealTournament.exe"},
         {},
         app::GameSystem::Unix,
         false,
         {},
         "GAME/System/UnrealTournament.exe",
         noWine},
        {"a binary without execute permission",
         {"System/ut-bin"},
         {"System/ut-bin"},
         app::GameSystem::Unix,
         true,
         {},
         "GAME/System/ut-bin",
         notExecutable},
        {"no game at all", {"System/Core.u"}, {}, app::GameSystem::Unix, true, {}},
        {"Windows",
         {"System/UnrealTournament.exe"},
         {},
         app::GameSystem::Windows,
         false,
         {"GAME/System/UnrealTournament.exe", "192.0.2.7:7000"}},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so no file of one case is seen by the next.
        fake::TempFolder game;
        for (const std::string& file : c.files) {
            game.addFile(file);
            const bool runnable =
                std::find(c.notRunnable.begin(), c.notRunnable.end(), file) == c.notRunnable.end();
            // The permissions are replaced, not added to, so a file that may not run has no
            // execute bit at all.
            std::filesystem::permissions(game.file(file),
                                         runnable ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
        }
        // Swaps the temporary folder's path at the start of a part for GAME, so the expected lines
        // hold no temporary path. Other parts, such as the address, pass through unchanged.
        const auto inGame = [&game](std::string part) {
            return part.starts_with(game.path()) ? "GAME" + part.substr(game.path().size()) : part;
        };
        const app::GamePlan plan = app::planGameLaunch(
            game.path(), "192.0.2.7", "7000", c.system,
            c.wine ? std::optional<std::string>("/usr/bin/wine") : std::nullopt);
        if (c.line.empty()) {
            EXPECT_FALSE(plan.launch.has_value());
            EXPECT_EQ(inGame(plan.file), c.file);
            EXPECT_EQ(plan.reason, c.reason);
            continue;
        }
        ASSERT_TRUE(plan.launch.has_value());
        // Program first, then the arguments, so the whole line can be compared with the case's
        // line.
        std::vector<std::string> line{plan.launch->program};
        line.insert(line.end(), plan.launch->arguments.begin(), plan.launch->arguments.end());
        for (std::string& part : line) {
            part = inGame(part);
        }
        EXPECT_EQ(line, c.line);
    }
    // No game folder set up: nothing is looked for from the root.
    const app::GamePlan none =
        app::planGameLaunch("", "192.0.2.7", "7777", app::GameSystem::Unix, "/usr/bin/wine");
    EXPECT_FALSE(none.launch);
    EXPECT_TRUE(none.file.empty());
}
#endif

#ifndef _WIN32 // execute permissions and POSIX paths of the Unix game
TEST(GameLaunch, JoinServerStartsTheGameForTheWatchedServerOrSaysWhatIsMissing) {
    fake::TempFolder folder;
    fake::FakePlatform platform;
    fake::writeFile(folder.file("skarvell.ini"),
                    "[Favorites]\r\nFavHost[1]=One\r\nFavIP[1]=192.0.2.1\r\nFavPort[1]=7777\r\n"
                    "FavHost[2]=Two\r\nFavIP[2]=192.0.2.2\r\nFavPort[2]=8888\r\nFavCount=3\r\n");
    app::TQueryMain main(platform, folder.file("skarvell.ini").string());
    main.FormCreate();
    main.favouritestable.select(1, 2);
    ASSERT_TRUE(main.actRunUT.enabled());

    // No UTDir is set, so the action stops at the message and starts nothing.
    main.actRunUT.execute();
    EXPECT_EQ(platform.messages,
              std::vector<std::string>{
                  "You have to setup your UT base directory in 'Preferences' first."});
    EXPECT_TRUE(platform.startedProcesses.empty());
    EXPECT_EQ(main.form.windowState(), tk::Form::WindowState::Normal);

    // The system refuses to start it: the window stays, and says why.
    folder.addFile("UT/System/ut-bin");
    std::filesystem::permissions(folder.file("UT/System/ut-bin"),
                                 std::filesystem::perms::owner_all);
    const std::string game = folder.file("UT/System/ut-bin").string();
    // The game folder is set directly in the settings, not through the preferences, and the next
    // execute takes it.
    main.settings.UTDir = folder.file("UT").string();
    platform.messages.clear();
    // While this is set, the fake platform refuses to start anything and gives this reason. The
    // message adds the game's full path and a closing full stop.
    platform.startRefusal = "Exec format error";
    main.actRunUT.execute();
    EXPECT_EQ(platform.messages, std::vector<std::string>{"Could not start the game " + game +
                                                          ": Exec format error."});
    EXPECT_EQ(main.form.windowState(), tk::Form::WindowState::Normal);
    EXPECT_EQ(main.actShowHide.caption(), "Hide Skarvell");

    platform.startRefusal.clear();
    // With the refusal cleared, the game starts with the watched server's address and port as its
    // one argument. The window is then minimised, which changes the show/hide caption to Show
    // Skarvell.
    main.actRunUT.execute();
    ASSERT_EQ(platform.startedProcesses.size(), 1U);
    EXPECT_EQ(platform.startedProcesses[0], (std::vector<std::string>{game, "192.0.2.2:8888"}));
    EXPECT_EQ(main.form.windowState(), tk::Form::WindowState::Minimized);
    EXPECT_EQ(main.actShowHide.caption(), "Show Skarvell");
}
#endif

// Without a server to join, the game is not started with an empty address.
TEST(GameLaunch, JoinServerWithNoServerWatchedAsksToChooseOne) {
    // Two cases: no favourites at all, and one favourite with an empty IP. The game folder holds a
    // runnable ut-bin, and UTDir and FirstRun=0 are set, so only the missing server can stop the
    // start.
    for (const char* favourites :
         {"", "[Favorites]\r\nFavHost[1]=No address\r\nFavIP[1]=\r\nFavPort[1]=7777\r\n"
              "FavCount=2\r\n"}) {
        SCOPED_TRACE(favourites);
        fake::TempFolder folder;
        fake::FakePlatform platform;
        folder.addFile("UT/System/ut-bin");
        std::filesystem::permissions(folder.file("UT/System/ut-bin"),
                                     std::filesystem::perms::owner_all);
        fake::writeFile(folder.file("skarvell.ini"), std::string("[Settings]\r\nUTDir=") +
                                                         folder.file("UT").string() +
                                                         "\r\nFirstRun=0\r\n" + favourites);
        app::TQueryMain main(platform, folder.file("skarvell.ini").string());
        main.FormCreate();
        main.actRunUT.execute();
        EXPECT_EQ(platform.messages, std::vector<std::string>{"Choose a server first."});
        EXPECT_TRUE(platform.startedProcesses.empty());
        EXPECT_EQ(main.form.windowState(), tk::Form::WindowState::Normal);
    }
}

} // namespace
