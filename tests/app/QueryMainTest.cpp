/*
 * Drives the main window end to end through the testing_app rig, without a real screen or network.
 * Each test optionally calls prepare to put settings text in a scratch folder, then calls start,
 * then acts through actions, grids, status-bar draw calls or datagrams delivered to the window's
 * sockets. The rig's fake platform records messages, confirmation questions with queued answers,
 * sent datagrams, registry values and a clock that tests advance by hand. After FormCloseQuery,
 * w.ini() gives the written settings text, so the save path is checked by searching that text.
 */
#include "MainWindowRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Registry key the FirstRun cases give to the fake platform; the game folder value is stored under
// this key joined with "|Folder".
constexpr const char* kRegistryKey =
    "\\SOFTWARE\\Unreal Technology\\Installed Apps\\UnrealTournament";

using testing_app::MainWindow;

// Collects row 0 of every column, left to right, which holds the captions; cell takes the column
// first and the row second.
std::vector<std::string> headers(const tk::StringGrid& g) {
    std::vector<std::string> h;
    for (int c = 0; c < g.colCount(); ++c) {
        h.push_back(g.cell(c, 0));
    }
    return h;
}

// With no settings file, start must report nothing. Close must ask nothing, since no favourite
// changed, yet still write every section with its defaults.
TEST(QueryMain, FirstStartAndCloseInAnEmptyFolderWritesEverySetting) {
    MainWindow w;
    auto& m = w.start();
    EXPECT_TRUE(w.platform.messages.empty());
    EXPECT_TRUE(m.FormCloseQuery());
    EXPECT_TRUE(w.platform.confirmations.empty());

    const std::string ini = w.ini();
    // Sections and keys must appear in this order: each search starts where the previous text was
    // found, so a key written under the wrong section fails here.
    const char* inOrder[] = {
        "[Settings]\r\n",     "FirstRun=1\r\n", "QueryInterval=2\r\n", "HostAutoUpdate=1\r\n",
        "[Web-Server]\r\n",   "[Colors]\r\n",   "[IRC]\r\n",           "port=6667\r\n",
        "[TablePlayers]\r\n", "[TableAll]\r\n", "[TableFav]\r\n"};
    std::size_t at = 0;
    for (const char* text : inOrder) {
        SCOPED_TRACE(text);
        const auto found = ini.find(text, at);
        ASSERT_NE(found, std::string::npos);
        // The next search starts at the match itself rather than after it, so only order is
        // checked, not that the texts are separate.
        at = found;
    }
    // The player table's first two widths must follow its section header directly, ahead of any
    // other key.
    EXPECT_NE(ini.find("[TablePlayers]\r\nCol0=26\r\nCol1=169\r\n"), std::string::npos);
    EXPECT_NE(ini.find("Col5=65\r\n"), std::string::npos);
}

TEST(QueryMain, AKnownFileComesBackWithItsOwnSectionsIntact) {
    MainWindow w;
    // Mixes a hexadecimal value (0x10 read as 16), one favourite with FavCount=2 (one past the
    // last slot), and an unknown section with duplicate keys and blanks around '=' that must come
    // back byte for byte.
    w.prepare("[IRC]\r\nport=7000\r\n[Settings]\r\nQueryTimeout=0x10\r\n"
              "[Favorites]\r\nFavHost[1]=Home\r\nFavIP[1]=127.0.0.1\r\nFavPort[1]=7777\r\n"
              "FavCount=2\r\n[Unknown]\r\nkeep = me \r\nkeep = me too\r\n");
    auto& m = w.start();
    EXPECT_EQ(m.settings.Port, 7000);
    EXPECT_EQ(m.settings.QueryTimeout, 16);
    EXPECT_EQ(m.favouritestable.cell(1, 1), "Home");
    // Column 2 of a favourite's row reads "No response" until that server answers.
    EXPECT_EQ(m.favouritestable.cell(2, 1), "No response");
    EXPECT_EQ(m.records.favouriteEnd, 2);
    m.FormCloseQuery();

    const std::string ini = w.ini();
    EXPECT_NE(ini.find("QueryTimeout=16\r\n"), std::string::npos);
    EXPECT_NE(ini.find("[Favorites]\r\nFavHost[1]=Home\r\nFavIP[1]=127.0.0.1\r\nFavPort[1]=7777"
                       "\r\nFavCount=2\r\n"),
              std::string::npos);
    EXPECT_NE(ini.find("[Unknown]\r\nkeep = me \r\nkeep = me too\r\n"), std::string::npos);
    // Searching from "ort=" matches the IRC port key whatever the case of its first letter; no
    // second match may follow, so the port is written once only.
    const auto first = ini.find("ort=7000");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(ini.find("ort=", first + 1), std::string::npos) << ini;
}

// Favourite slot 1 is chosen as soon as start runs: it is the watch slot, its address is current,
// its host:port shows in the details, and its row is selected.
TEST(QueryMain, TheFirstFavouriteIsTheWatchedServerFromTheStart) {
    MainWindow w;
    w.prepare("[Favorites]\r\nFavHost[1]=Home\r\nFavIP[1]=192.0.2.4\r\nFavPort[1]=7777\r\n"
              "FavCount=2\r\n");
    auto& m = w.start();
    EXPECT_EQ(m.records.watchSlot, 1);
    EXPECT_EQ(m.records.currentServer.address.view(), "192.0.2.4");
    EXPECT_EQ(m.ServerInfos.cell(1, 2), "192.0.2.4:7777");
    EXPECT_EQ(m.favouritestable.selectedRow(), 1);
}

TEST(QueryMain, AnUnreadableSettingsFileIsReportedAndStartUpGoesOn) {
    MainWindow w;
    // A folder with the settings file's name makes reading fail. The test expects one message, and
    // the defaults are then used: QueryInterval 2, which is also the progress timer's maximum.
    w.folder.addFolder("skarvell.ini");
    auto& m = w.start();
    EXPECT_EQ(w.platform.messages, std::vector<std::string>{"Error while reading INI-File!!!"});
    EXPECT_EQ(m.settings.QueryInterval, 2);
    EXPECT_EQ(m.progtimer.max(), 2);
}

TEST(QueryMain, UnusableSettingsAreNamedInOneMessageAndTheirDefaultsUsed) {
    MainWindow w;
    // Trailing "; ..." remarks are stripped before a value is read, so 70000 is quoted alone and
    // AutoWar's "1" still counts as true.
    w.prepare("[Settings]\r\nQueryInterval=often\r\nPorts=70000   ; too high\r\n"
              "[Reporter]\r\nAutoWar=1   ; start a war by itself\r\n");
    auto& m = w.start();
    // Every unusable value is collected into one message rather than one message each.
    ASSERT_EQ(w.platform.messages.size(), 1U);
    const std::string& message = w.platform.messages[0];
    EXPECT_NE(message.find("QueryInterval in [Settings]: \"often\" is not a whole number; the "
                           "default 2 is used"),
              std::string::npos)
        << message;
    // The leading "\n" shows that each problem after the first starts on its own line.
    EXPECT_NE(message.find("\nPorts in [Settings]: \"70000\" is not from 1 to 65533; the "
                           "default 54321 is used"),
              std::string::npos)
        << message;
    EXPECT_EQ(m.settings.QueryInterval, 2);
    EXPECT_TRUE(m.settings.AutoWar);
}

// Each case gives whether favourites changed, the answers queued for the confirmation, how many
// questions are expected and whether the favourite reaches the file.
TEST(QueryMain, ClosingAsksAboutChangedFavouritesOnly) {
    struct Case {
        bool changed;
        std::deque<bool> answers;
        std::size_t questions;
        bool saved;
    };
    // The three cases are: unchanged, so no question is asked; changed and answered no; changed
    // and answered yes.
    const Case cases[] = {
        {false, {}, 0, false}, {true, {false}, 1, false}, {true, {true}, 1, true}};
    for (const auto& c : cases) {
        // Labels a case as questions plus 10 when saved, which gives 0, 1 and 11 for the three
        // cases.
        SCOPED_TRACE(c.questions + (c.saved ? 10 : 0));
        MainWindow w;
        auto& m = w.start();
        // Fills slot 1 and moves the end to 2, so a save writes FavHost[1]=Added and nothing else
        // writes that line.
        m.records.favourites[1].hostname = "Added";
        m.records.favourites[1].address = "192.0.2.1";
        m.records.favourites[1].hostport = "7777";
        m.records.favouriteEnd = 2;
        m.favouriteServers.favouritesChanged = c.changed;
        w.platform.confirmAnswers = c.answers;
        EXPECT_TRUE(m.FormCloseQuery());
        ASSERT_EQ(w.platform.confirmations.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(w.platform.confirmations[0], "The favorites list changed. Save now?");
        }
        const std::string ini = w.ini();
        EXPECT_EQ(ini.find("FavHost[1]=Added") != std::string::npos, c.saved);
        // Settings and column widths are written whatever the answer.
        EXPECT_NE(ini.find("FirstRun=1"), std::string::npos);
        EXPECT_NE(ini.find("[TableFav]"), std::string::npos);
    }
}

TEST(QueryMain, RosterColumnsFollowThePlayerProperties) {
    MainWindow w;
    // The fixed columns are No., Player, Frags, Ping, Team and ngStats. Health goes in after
    // Frags, and Weapon, Spree and Specials (Inventory) are added at the end.
    w.prepare("[Settings]\r\nHealth=1\r\nWeapon=1\r\nSpree=0\r\nInventory=0\r\n");
    auto& m = w.start();
    EXPECT_EQ(headers(m.Rooster), (std::vector<std::string>{"No.", "Player", "Frags", "Health",
                                                            "Ping", "Team", "ngStats", "Weapon"}));
    m.settings.Health = false;
    m.settings.Weapon = false;
    m.settings.Spree = true;
    m.settings.Inventory = true;
    // ApplySettings rebuilds the roster columns from the current settings, so changing the flags
    // alone does nothing until it runs.
    m.ApplySettings();
    EXPECT_EQ(headers(m.Rooster),
              (std::vector<std::string>{"No.", "Player", "Frags", "Ping", "Team", "ngStats",
                                        "Spree", "Specials"}));
}

TEST(QueryMain, ApplySettingsPutsTheBlockIntoEffect) {
    MainWindow w;
    // Ports=1000 is the base of three consecutive ports: favourite pings use 1000, the status
    // query 1001 and the server list 1002. SaveStatsInterval is given in seconds: 90 becomes a
    // 90000 ms timer.
    w.prepare(
        "[Settings]\r\nDoHTTP=0\r\nPorts=1000\r\nPingInterval=35\r\nQueryInterval=4\r\n"
        "[Web-Server]\r\nSaveStatsInterval=90\r\n[Colors]\r\nPlayer3=255\r\nPlayer20=255\r\n");
    auto& m = w.start();
    // With DoHTTP=0 the news tab is hidden and no URL is set.
    EXPECT_FALSE(m.NewsPage.tabVisible());
    EXPECT_TRUE(m.wwwviewUrl.caption().empty());
    EXPECT_TRUE(m.FavsPage.tabVisible());
    EXPECT_FALSE(m.FavouritesPage.tabVisible());
    EXPECT_EQ(m.favouriteServers.udpfavping.localPort(), 1000);
    EXPECT_EQ(m.watch.statusQuery.udpsock.localPort(), 1001);
    EXPECT_EQ(m.serverList.udpping.localPort(), 1002);
    EXPECT_EQ(m.serverList.pingtimer.interval(), 35);
    EXPECT_EQ(m.progtimer.max(), 4);
    EXPECT_EQ(m.warRecorder.timerStatsSave.interval(), 90000);
    // Neither timer runs just because settings were applied.
    EXPECT_FALSE(m.warRecorder.timerStatsSave.enabled());
    EXPECT_FALSE(m.favouriteServers.favouriteTimer.enabled());
    // The palette replaces slots 0 to 15 only.
    EXPECT_EQ(m.settings.Player[3], 0x00FFFF);
    EXPECT_EQ(m.settings.Player[15], w.platform.systemColor(tk::SystemColor::InfoBackground));
    EXPECT_EQ(m.settings.Player[20], 255);
}

// With no settings file DoHTTP is on, so the news tab shows and points at app::kNewsPage.
TEST(QueryMain, TheNewsPageShowsOnlyWithDoHTTP) {
    MainWindow w;
    auto& m = w.start();
    EXPECT_TRUE(m.NewsPage.tabVisible());
    EXPECT_EQ(m.wwwviewUrl.caption(), app::kNewsPage);
}

TEST(QueryMain, TheGameFolderComesFromTheRegistryWhileFirstRunIsOn) {
    struct Case {
        const char* ini;
        bool keyExists;
        const char* utDir;
    };
    // The registry wins only when FirstRun is 1 and the key exists. A missing key, or FirstRun=0,
    // keeps UTDir from the file.
    const Case cases[] = {
        {"[Settings]\r\nFirstRun=1\r\nUTDir=C:\\Old\r\n", true, "C:\\Games\\UT"},
        {"[Settings]\r\nFirstRun=1\r\nUTDir=C:\\Old\r\n", false, "C:\\Old"},
        {"[Settings]\r\nFirstRun=0\r\nUTDir=C:\\Old\r\n", true, "C:\\Old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        MainWindow w;
        if (c.keyExists) {
            // The fake registry needs both the key registered and the value stored under key plus
            // "|Folder".
            w.platform.registryKeys.insert(kRegistryKey);
            w.platform.registry[std::string(kRegistryKey) + "|Folder"] = "C:\\Games\\UT";
        }
        w.prepare(c.ini);
        EXPECT_EQ(w.start().settings.UTDir.view(), c.utDir);
    }
}

TEST(QueryMain, CommandsWithoutAHandlerShowDisabled) {
    MainWindow w;
    auto& m = w.start();
    // An action is enabled exactly when it has an onExecute handler.
    for (tk::Action* action : m.actions()) {
        SCOPED_TRACE(action->caption());
        EXPECT_EQ(action->enabled(), static_cast<bool>(action->onExecute));
    }
    // These two anchor the rule, so the loop cannot pass with every action lacking a handler.
    EXPECT_TRUE(m.actQueryServer.enabled());
    EXPECT_TRUE(m.actQuit.enabled());
}

// The show/hide action toggles between minimized and normal, and its caption names the next step.
TEST(QueryMain, ShowHideTwiceReturnsToTheFirstState) {
    MainWindow w;
    auto& m = w.start();
    m.actShowHide.execute();
    EXPECT_EQ(m.form.windowState(), tk::Form::WindowState::Minimized);
    EXPECT_EQ(m.actShowHide.caption(), "Show Skarvell");
    m.actShowHide.execute();
    EXPECT_EQ(m.form.windowState(), tk::Form::WindowState::Normal);
    EXPECT_EQ(m.actShowHide.caption(), "Hide Skarvell");
}

TEST(QueryMain, StatusPanelFourShowsIdleWatchingOrRecording) {
    MainWindow w;
    w.prepare("[Favorites]\r\nFavHost[1]=Home\r\nFavIP[1]=192.0.2.4\r\nFavPort[1]=7777\r\n"
              "FavCount=2\r\n");
    auto& m = w.start();
    // Draws panel 4 and then panel 3 into one canvas. The single-text checks below show that only
    // panel 4 draws anything here.
    const auto drawn = [&m] {
        fake::RecordingCanvas canvas;
        m.StatusBar.onDrawPanel(canvas, 4, tk::Rect{300, 2, 400, 20});
        m.StatusBar.onDrawPanel(canvas, 3, tk::Rect{200, 2, 300, 20});
        return canvas;
    };
    // A favourite is chosen, but nothing is queried yet.
    fake::RecordingCanvas idle = drawn();
    // Idle draws text only, with no image, and the panel's stored text matches what was drawn.
    ASSERT_EQ(idle.texts.size(), 1u);
    EXPECT_EQ(idle.texts[0].text, "Idle");
    EXPECT_TRUE(idle.images.empty());
    EXPECT_EQ(m.StatusBar.panel(4).text, "Idle");

    m.actQueryServer.execute();
    fake::RecordingCanvas watching = drawn();
    ASSERT_EQ(watching.texts.size(), 1u);
    EXPECT_EQ(watching.texts[0].text, "Watching");
    // In a rectangle starting at (300, 2), the text sits at (325, 5), 25 right of the left edge
    // and 3 below the top, leaving room for the image.
    EXPECT_EQ(watching.texts[0].x, 325);
    EXPECT_EQ(watching.texts[0].y, 5);
    ASSERT_EQ(watching.images.size(), 1u);
    EXPECT_EQ(watching.images[0].index, tk::images::kWatching);
    EXPECT_EQ(m.StatusBar.panel(4).text, "Watching");

    // The recording flag outranks watching and changes the image; its x of 305 is 5 in from the
    // left edge.
    m.records.warRecording = true;
    fake::RecordingCanvas recording = drawn();
    ASSERT_EQ(recording.texts.size(), 1u);
    EXPECT_EQ(recording.texts[0].text, "Recording");
    ASSERT_EQ(recording.images.size(), 1u);
    EXPECT_EQ(recording.images[0].index, tk::images::kRecording);
    EXPECT_EQ(recording.images[0].x, 305);
    m.records.warRecording = false;

    // The server stays silent and is given up: idle again.
    w.platform.clock.advance(60000);
    ASSERT_FALSE(m.actQueryServer.checked());
    EXPECT_EQ(drawn().texts[0].text, "Idle");
    EXPECT_EQ(m.StatusBar.panel(4).text, "Idle");
}

// The details of the watched server, label and value, row by row.
std::vector<std::pair<std::string, std::string>> details(const app::TQueryMain& m) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Row 0 is skipped and rows with an empty label are left out, so only filled detail rows are
    // compared.
    for (int row = 1; row < m.ServerInfos.rowCount(); ++row) {
        if (!m.ServerInfos.cell(0, row).empty()) {
            rows.emplace_back(m.ServerInfos.cell(0, row), m.ServerInfos.cell(1, row));
        }
    }
    return rows;
}

// After start-up the refresh fills a favourite's row: until the favourite
// answers a status query of its own, its details show what the row knows.
TEST(QueryMain, AFavouriteNotWatchedYetShowsWhatItsLastRefreshKnows) {
    MainWindow w;
    // Favourite pings go out from port 40000. qryFavsOnStartup sends a refresh after start, and
    // FavCount=3 gives two favourites.
    w.prepare("[Settings]\r\nPorts=40000\r\nqryFavsOnStartup=1\r\nHostAutoUpdate=0\r\n"
              "[Favorites]\r\n"
              "FavHost[1]=Home\r\nFavIP[1]=192.0.2.4\r\nFavPort[1]=7777\r\n"
              "FavHost[2]=Away\r\nFavIP[2]=192.0.2.5\r\nFavPort[2]=7787\r\nFavCount=3\r\n");
    auto& m = w.start();
    // 100 ms lets the start-up refresh send its two pings.
    w.platform.clock.advance(100);
    const auto pings = w.platform.sentFrom(40000);
    ASSERT_EQ(pings.size(), 2U);
    // Builds a refresh reply that echoes the ping's own token: the datagram text is cut at its
    // first NUL, and everything from "ping_" to the end is echoed back.
    const auto answer = [&](const fake::SentDatagram& ping, const std::string& map) {
        const std::string text = ping.bytes.substr(0, ping.bytes.find('\0'));
        const std::string echo = text.substr(text.find("ping_"));
        return "\\hostname\\Served name\\hostport\\7777\\maptitle\\" + map +
               "\\mapname\\DM-Deck16\\gametype\\DeathMatchPlus\\numplayers\\5\\maxplayers\\12"
               "\\echo_replay\\" +
               echo + "\\final\\";
    };
    // Favourite 1 is the watched one from the start: its details follow its
    // refresh at once.
    m.favouriteServers.udpfavping.deliver(answer(pings[0], "Deck 16"), "192.0.2.4", 7778);
    // GameType and Ping are read from the favourite's own row, so only their agreement is checked,
    // not their format.
    const std::vector<std::pair<std::string, std::string>> home{
        {"Server", "Home"},
        {"Address", "192.0.2.4:7777"},
        {"GameType", m.favouritestable.cell(2, 1)},
        {"Map", "Deck 16  ->  dm-deck16.unr (You don't have this map!)"},
        {"Players", "5/12"},
        {"Ping", m.favouritestable.cell(5, 1)},
        {"Details", "from the last refresh"}};
    EXPECT_EQ(m.favouritestable.cell(4, 1), "5/12");
    EXPECT_EQ(details(m), home);

    // Another favourite chosen: its row's values, once its refresh is in.
    m.favouriteServers.udpfavping.deliver(answer(pings[1], "Other"), "192.0.2.5", 7788);
    // select takes column then row: row 2 is the second favourite.
    m.favouritestable.select(1, 2);
    EXPECT_EQ(details(m).front(), (std::pair<std::string, std::string>{"Server", "Away"}));
    EXPECT_EQ(details(m).back(),
              (std::pair<std::string, std::string>{"Details", "from the last refresh"}));

    // Back to the first, queried now: its own answer replaces the refresh.
    m.favouritestable.select(1, 1);
    EXPECT_EQ(details(m), home);
    // Querying sends after 3000 ms; the reply with queryid is the favourite's own status answer.
    m.actQueryServer.execute();
    w.platform.clock.advance(3000);
    m.watch.statusQuery.udpsock.deliver(
        "\\hostname\\Live Server\\hostport\\7777\\gamever\\436\\numplayers\\1"
        "\\maxplayers\\8\\queryid\\3.1\\final\\",
        "192.0.2.4", 7778);
    EXPECT_EQ(details(m)[0], (std::pair<std::string, std::string>{"Server", "Live Server"}));
    // "Game Version" appears only in a live answer; a refresh row has no such label.
    EXPECT_EQ(details(m)[2], (std::pair<std::string, std::string>{"Game Version", "436"}));
    for (const auto& [label, value] : details(m)) {
        EXPECT_NE(value, "from the last refresh") << label;
    }
    // A refresh of the answered favourite leaves its own details.
    m.favouriteServers.refresh.actQueryFavouritesExecute();
    w.platform.clock.advance(100);
    const auto again = w.platform.sentFrom(40000);
    // A refresh round pings both favourites in slot order, so the second-to-last datagram sent is
    // the new ping to favourite 1.
    m.favouriteServers.udpfavping.deliver(answer(again[again.size() - 2], "Deck 16"), "192.0.2.4",
                                          7778);
    EXPECT_EQ(details(m)[0], (std::pair<std::string, std::string>{"Server", "Live Server"}));
}

// Losing the connection gives one message; its return adds none.
TEST(QueryMain, ConnectionLossIsReportedComingBackIsNot) {
    MainWindow w;
    auto& m = w.start();
    m.INetDetector1.report(false);
    m.INetDetector1.report(true);
    EXPECT_EQ(w.platform.messages,
              std::vector<std::string>{
                  "Attention: Could not detect an internet connection on this machine"});
}

TEST(QueryMain, AReplyTravelsThroughTheMainWindowsOwnWiring) {
    MainWindow w;
    w.prepare("[Settings]\r\nPorts=40000\r\n[Favorites]\r\nFavHost[1]=Home\r\n"
              "FavIP[1]=192.0.2.4\r\nFavPort[1]=7777\r\nFavCount=2\r\n");
    auto& m = w.start();
    m.actQueryServer.execute();
    w.platform.clock.advance(3000);
    // The status query leaves from Ports+1 (40001) for the game port plus one.
    const auto sent = w.platform.sentFrom(40001);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].host, "192.0.2.4");
    EXPECT_EQ(sent[0].port, 7778);
    // The reply timeout stays armed until an answer arrives, and is disarmed by it.
    EXPECT_TRUE(w.platform.clock.armed(&m.watch.statusQuery.timeout));

    m.watch.statusQuery.udpsock.deliver(
        "\\hostname\\Live Server\\hostport\\7777\\numplayers\\1\\maxplayers\\8"
        "\\player_0\\Zed\\frags_0\\4\\queryid\\3.1\\final\\",
        "192.0.2.4", 7778);
    // One reply feeds the roster, the details and the favourite's name in the table.
    EXPECT_EQ(m.Rooster.cell(1, 1), "Zed");
    EXPECT_EQ(m.ServerInfos.cell(1, 1), "Live Server");
    EXPECT_EQ(m.favouritestable.cell(1, 1), "Live Server");
    EXPECT_FALSE(w.platform.clock.armed(&m.watch.statusQuery.timeout));
    // Silence from here on: the timeouts run through the same wiring.
    w.platform.clock.advance(60000);
    EXPECT_FALSE(m.actQueryServer.checked());
    EXPECT_EQ(m.favouritestable.cell(2, 1), "No response");
}

TEST(QueryMain, AWarIsRecordedThroughTheMainWindowsOwnWiring) {
    MainWindow w;
    w.prepare("[Settings]\r\nPorts=40000\r\n[Favorites]\r\nFavHost[1]=Home\r\n"
              "FavIP[1]=192.0.2.4\r\nFavPort[1]=7777\r\nFavCount=2\r\n");
    auto& m = w.start();
    EXPECT_EQ(m.lblwar_TimeCaption.caption(), "Map time");
    EXPECT_TRUE(m.actWarRecord.enabled());
    m.txtTeamA.setText("Alpha");
    m.txtTeamB.setText("Beta");
    // Starting a war also checks the query action, which then sends after 3000 ms like a plain
    // watch.
    m.actWarRecord.execute(); // starts watching, too
    EXPECT_TRUE(m.actWarRecord.checked());
    EXPECT_TRUE(m.actQueryServer.checked());
    EXPECT_EQ(m.StatusBar.panel(4).text, "Recording");
    w.platform.clock.advance(3000);
    ASSERT_EQ(w.platform.sentFrom(40001).size(), 1U);

    m.watch.statusQuery.udpsock.deliver(
        "\\hostname\\Live Server\\hostport\\7777\\numplayers\\2\\maxplayers\\8"
        "\\timelimit\\20\\fraglimit\\30\\TimeSeconds\\1185.5"
        "\\player_0\\Zed\\frags_0\\10\\ping_0\\50\\team_0\\0"
        "\\player_1\\Kay\\frags_1\\4\\ping_1\\70\\team_1\\1\\queryid\\3.1\\final\\",
        "192.0.2.4", 7778);
    const std::vector<std::string> page = {
        m.lblwar_rplayer.caption(),   m.lblwar_bplayer.caption(),   m.lblwar_rfrags.caption(),
        m.lblwar_bfrags.caption(),    m.lblwar_rinterpol.caption(), m.lblwar_binterpol.caption(),
        m.lblwar_rspread.caption(),   m.lblwar_bspread.caption(),   m.lblwar_ravgfrags.caption(),
        m.lblwar_bavgfrags.caption(), m.lblwar_ravgping.caption(),  m.lblwar_bavgping.caption()};
    // Team 0 is Zed with 10 frags and ping 50, team 1 is Kay with 4 frags and ping 70. The spreads
    // are fraglimit 30 minus frags: 30 − 10 = 20 and 30 − 4 = 26.
    EXPECT_EQ(page, (std::vector<std::string>{"1", "1", "10", "4", "10", "4", "20", "26", "10", "4",
                                              "50", "70"}));
    // timelimit 20 is 1200 s; 1200 − 1185.5 = 14.5 s left, shown as 00:15 in red, and the caption
    // switches to "remaining".
    EXPECT_EQ(m.lblwar_Time.caption(), "00:15");
    EXPECT_EQ(m.lblwar_Time.fontColor(), tk::rgb(255, 0, 0));
    EXPECT_EQ(m.lblwar_TimeCaption.caption(), "remaining");
    const war::WarRecord& record = m.warRecorder.warRecord;
    EXPECT_TRUE(record.active);
    EXPECT_EQ(record.teamAName.view(), "Alpha");
    // Histories follow player order, so index 1 is Kay.
    EXPECT_EQ(record.histories[1].name.view(), "Kay");

    // Stopping the war finishes the record but keeps watching, so panel 4 shows Watching.
    m.actWarRecord.execute();
    EXPECT_EQ(m.StatusBar.panel(4).text, "Watching");
    EXPECT_TRUE(record.finished);
    EXPECT_TRUE(m.actQueryServer.checked());
}

TEST(QueryMain, TheGraphsArePaintedAndExportedThroughTheMainWindowsWiring) {
    MainWindow w;
    auto& m = w.start();
    fake::RecordingCanvas canvas;
    ASSERT_TRUE(m.imgStats.onPaint);
    ASSERT_TRUE(m.imgPlayerStats.onPaint);
    m.imgStats.onPaint(canvas, 400, 300);
    EXPECT_FALSE(canvas.segments.empty()) << "the war graph draws at least its frame";

    EXPECT_TRUE(m.actGraphsSave.enabled());
    // With SaveTo empty the save writes nothing and its message points to Preferences.
    m.actGraphsSave.execute(); // no folder chosen: nothing is written anywhere
    ASSERT_EQ(w.platform.messages.size(), 1U);
    EXPECT_NE(w.platform.messages[0].find("Preferences"), std::string::npos);

    w.folder.addFolder("web");
    m.settings.SaveTo = w.folder.file("web").string();
    m.actGraphsSave.execute();
    // A usable SaveTo folder adds no message and receives both GIF files.
    EXPECT_EQ(w.platform.messages.size(), 1U);
    EXPECT_TRUE(std::filesystem::exists(w.folder.file("web/warstats.gif")));
    EXPECT_TRUE(std::filesystem::exists(w.folder.file("web/playerstats.gif")));
}

TEST(QueryMain, RosterColumnWidthsMoveWithTheirColumns) {
    MainWindow w;
    // Health=0 puts Ping at column 3.
    w.prepare("[Settings]\r\nHealth=0\r\n");
    auto& m = w.start();
    ASSERT_EQ(headers(m.Rooster)[3], "Ping");
    m.Rooster.setColWidth(3, 90); // the user widens Ping
    m.settings.Health = true;
    m.ApplySettings();
    ASSERT_EQ(headers(m.Rooster)[3], "Health");
    // Turning Health on inserts it at column 3. Ping moves to 4 with the 90 the user gave it, and
    // the new column gets 43.
    EXPECT_EQ(m.Rooster.colWidth(4), 90);
    EXPECT_EQ(m.Rooster.colWidth(3), 43);
}

TEST(QueryMain, TheCloseWritesSettingsWidthsAndFavouritesInOneGo) {
    MainWindow w;
    w.prepare("[Settings]\r\nQueryInterval=5\r\n");
    auto& m = w.start();
    // The file is read at start only: what happens to it later is not read.
    w.prepare("[Settings]\r\nQueryInterval=9\r\n[Other]\r\nkey=1\r\n");
    m.records.favourites[1].hostname = "Added";
    m.records.favourites[1].address = "192.0.2.1";
    m.records.favourites[1].hostport = "7777";
    m.records.favouriteEnd = 2;
    m.favouriteServers.favouritesChanged = true;
    w.platform.confirmAnswers = {true};
    EXPECT_TRUE(m.FormCloseQuery());
    const std::string ini = w.ini();
    EXPECT_NE(ini.find("QueryInterval=5\r\n"), std::string::npos);
    EXPECT_EQ(ini.find("[Other]"), std::string::npos);
    EXPECT_NE(ini.find("FavHost[1]=Added"), std::string::npos);
    EXPECT_NE(ini.find("[TablePlayers]"), std::string::npos);
    // A successful save clears the changed flag, and no message is shown.
    EXPECT_FALSE(m.favouriteServers.favouritesChanged);
    EXPECT_TRUE(w.platform.messages.empty());
}

#if __has_include(<sys/stat.h>)
TEST(QueryMain, AReadOnlySettingsFileIsReportedAtCloseAndKeptWhole) {
    MainWindow w;
    const std::string before = "[Settings]\r\nQueryInterval=5\r\n[Favorites]\r\nFavCount=1\r\n";
    w.prepare(before);
    namespace fs = std::filesystem;
    // Leaves only read permission, so writing at close fails.
    fs::permissions(w.folder.file("skarvell.ini"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto& m = w.start();
    m.settings.QueryInterval = 7;
    m.favouriteServers.favouritesChanged = true;
    w.platform.confirmAnswers = {true};
    // Close still proceeds. The file is left byte for byte as before, and one message reports the
    // failure.
    EXPECT_TRUE(m.FormCloseQuery());
    EXPECT_EQ(w.ini(), before);
    EXPECT_EQ(w.platform.messages, std::vector<std::string>{"Error while writing INI-File!!!"});
    // Not saved, so still changed.
    EXPECT_TRUE(m.favouriteServers.favouritesChanged);
}
#endif

TEST(QueryMain, AServerListBesideTheSettingsIsPingedAndListedThroughTheMainWindowsWiring) {
    MainWindow w;
    w.prepare("[Settings]\r\nPorts=40000\r\nLoadListOnStartup=1\r\n");
    // master.dat beside the settings file holds the server list, loaded at start because of
    // LoadListOnStartup.
    fake::writeFile(w.folder.file("master.dat"),
                    "\\ip\\192.0.2.20:7778\\ip\\192.0.2.21:7800\\final\\");
    auto& m = w.start();
    EXPECT_EQ(m.serverList.master->masterFile(), w.folder.file("master.dat"));
    EXPECT_TRUE(m.actStopMaster.enabled());
    EXPECT_TRUE(m.actOpenServers.enabled());
    EXPECT_TRUE(m.actSearchServ.enabled());

    const std::uint16_t pingPort = m.serverList.udpping.localPort();
    // The list's ping socket is Ports+2.
    EXPECT_EQ(pingPort, 40002);
    // The tick count is taken after the first interval: that is when the first ping's time was
    // stamped, and the reply below must echo it.
    w.platform.clock.advance(m.settings.PingInterval);
    const std::uint32_t sentAt = w.platform.tickCount();
    w.platform.clock.advance(m.settings.PingInterval);
    const auto sent = w.platform.sentFrom(pingPort);
    // One more interval sends the second ping, giving both listed servers one datagram each.
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].host, "192.0.2.20");
    EXPECT_EQ(sent[1].port, 7800);

    // The echo carries the tick count taken above and the pinged address.
    m.serverList.udpping.deliver("\\hostname\\Alpha\\hostport\\7777\\gametype\\CTFGame"
                                 "\\maptitle\\Face\\numplayers\\3\\maxplayers\\12\\echo\\ping_" +
                                     std::to_string(sentAt) + "|192.0.2.20\\final\\",
                                 "192.0.2.20", 7778);
    // One of the two servers has answered; the table keeps a header row plus one row per listed
    // server, hence 3.
    EXPECT_EQ(m.lblNumServers.caption(), "Servers: 1 of 2");
    EXPECT_EQ(m.servertable.cell(1, 1), "Alpha");
    EXPECT_EQ(m.servertable.cell(4, 1), "3/12");
    EXPECT_EQ(m.servertable.rowCount(), 3);

    // Choosing a list row moves the watch to the server list, at the row's slot.
    m.servertable.select(1, 1);
    EXPECT_EQ(m.records.watchSource, query::WatchSource::ServerList);
    EXPECT_EQ(m.records.watchSlot, 1);
    EXPECT_EQ(m.records.currentServer.hostname, "Alpha");

    m.actQueryServer.execute();
    // Opening the table's popup must keep the query action's check in step with the query timer.
    m.pop_servertable->onPopup();
    EXPECT_EQ(m.actQueryServer.checked(), m.watch.statusQuery.qrytimer.enabled());
    EXPECT_TRUE(m.actQueryServer.checked());
}

} // namespace

namespace {

// Closing the program while a war is recorded ends the war: the map being
// played is archived beside skarvell.ini instead of being lost.
TEST(QueryMain, ClosingDuringAWarArchivesTheMapBeingPlayed) {
    MainWindow w;
    auto& m = w.start();
    // Starts a war; the fields below fake one map with two players on opposite teams, two minutes
    // in.
    m.actWarRecord.execute();
    query::ServerRecords& records = m.records;
    records.currentServer.numplayers = 2;
    records.currentServer.maxplayers = 8;
    records.currentServer.TimeSeconds = 120;
    records.currentServer.mapname = "CTF-Face";
    records.playerEnd = 4;
    records.players[1].name = "Ann";
    records.players[1].team = 0;
    records.players[1].frags = 7;
    records.players[2].name = "Cid";
    records.players[2].team = 1;
    records.players[2].frags = 3;
    // UpdateWar takes the faked state into the war record before the close.
    m.warRecorder.UpdateWar();

    // Close ends the recording, and the one map played is archived in the wars folder with its map
    // name inside.
    EXPECT_TRUE(m.FormCloseQuery());
    EXPECT_FALSE(m.records.warRecording);
    ASSERT_EQ(m.warRecorder.night.maps.size(), 1U);
    const std::filesystem::path archived = m.warExport.archive().warFile();
    EXPECT_EQ(archived.parent_path(), w.folder.file("wars"));
    EXPECT_NE(fake::readFile(archived.string()).find("CTF-Face"), std::string::npos);
}

} // namespace

// A file written before the list of masters keeps its one master asked, first;
// a file that has the list (even an empty one) is read as it stands.
TEST(QueryMainSettings, AnOlderFilesMasterStaysAsked) {
    struct Case {
        std::string ini;
        std::string masters;
    };
    // The default list is written after the old single master, unless the file already has a
    // Masterservers key.
    const std::string defaults = cfg::kDefaultMasterServers;
    // The cases are: a custom old master put first; an old master whose case expects the defaults
    // alone; an empty Masterservers key kept empty; a given list read as is.
    const std::vector<Case> cases = {
        {"[Settings]\r\nMasterserverURI=private.example.net:27900\r\n",
         "private.example.net:27900," + defaults},
        {"[Settings]\r\nMasterserverURI=master.333networks.com:28900\r\n", defaults},
        {"[Settings]\r\nMasterserverURI=private.example.net:27900\r\nMasterservers=\r\n", ""},
        {"[Settings]\r\nMasterserverURI=private.example.net:27900\r\n"
         "Masterservers=a.example.net:28900\r\n",
         "a.example.net:28900"},
    };
    for (const Case& c : cases) {
        testing_app::MainWindow w;
        w.prepare(c.ini);
        EXPECT_EQ(w.start().settings.Masterservers.str(), c.masters) << c.ini;
    }
}
