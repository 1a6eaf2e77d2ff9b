/*
 * Builds the main window and wires it to the parts of the night: the settings, records, query,
 * war, IRC and Discord parts it is initialised from. The constructor hands each part the window's
 * controls, then buildMenus creates the menus and toolbars, and wireEvents connects the parts'
 * callbacks to the window and to one another. Last, every action is enabled only if some wiring
 * gave it an onExecute handler. The watched entry (records.watchSource and records.watchSlot),
 * records.warRecording and the query timer are shared state: Join server, the mode panel and the
 * popup menus read them rather than keeping copies.
 */
#include "app/QueryMain.h"

#include "app/FilterSettings.h"
#include "app/GameLaunch.h"

#include "query/QueryPort.h"

#include "irc/HomePage.h"

#include "toolkit/ImageIndex.h"
#include "toolkit/NativePath.h"

#include <filesystem>

namespace app {

namespace im = tk::images;

namespace {

std::string mainCaption() {
    return "Skarvell - UT Server querying [Beta]";
}

// What Join server says when the game was found but did not start.
std::string gameNotStarted(const std::string& file, const std::string& reason) {
    // An empty reason reads as "no reason given": for a file "game.exe" and reason "", the text is
    // "Could not start the game game.exe: no reason given."
    return "Could not start the game " + file + ": " +
           (reason.empty() ? "no reason given" : reason) + ".";
}

// Six panels. Panel 0 is the wide free-text panel that wireNightLog writes the automatic war's
// latest line into.
std::vector<tk::StatusBar::Panel> statusPanels() {
    using P = tk::StatusBar::Panel;
    using A = tk::StatusBar::Align;
    return {
        P{"", 300, A::Left, false, false},      P{"Bytes received:", 100, A::Right, false, false},
        P{"0 Byte", 100, A::Left, true, false}, P{"Mode", 100, A::Left, true, false},
        P{"Idle", 100, A::Left, true, true},    P{kVersionText, 100, A::Left, true, false},
    };
}

// master.dat lives in the folder of the settings file.
std::filesystem::path masterFileBeside(const std::string& settingsPath) {
    // For a settings path "cfg/skarvell.ini" this gives "cfg/master.dat". A bare file name has an
    // empty parent, so the result is just "master.dat".
    return tk::pathFromUtf8(settingsPath).parent_path() / "master.dat";
}

// Headers go into row 0 and widths apply to the columns. Each loop runs over its own list, so the
// lists may differ in length: ServerInfos gets no headers but two widths.
void setHeaders(tk::StringGrid& grid, const std::vector<std::string>& headers,
                const std::vector<int>& widths) {
    for (int c = 0; c < static_cast<int>(headers.size()); ++c) {
        grid.setCell(c, 0, headers[static_cast<std::size_t>(c)]);
    }
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        grid.setColWidth(c, widths[static_cast<std::size_t>(c)]);
    }
}

} // namespace

// The filter lambdas capture this and look up records only when a row is drawn, not during
// construction. They yield null for a slot without a server, which keeps that row empty.
TQueryMain::TQueryMain(tk::Platform& platform, std::string settingsPath)
    : night(platform, tk::pathFromUtf8(settingsPath).parent_path() / war::kWarArchiveFolder),
      settings(night.settings), records(night.records), statusQuery(night.statusQuery),
      warRecorder(night.war), warExport(night.warExport), autoWar(night.autoWar), ircBot(night.bot),
      ircReporter(night.reporter), ircWarControl(night.warCommands), discordPoster(night.poster),
      form(mainCaption(), 946, 626),
      actSearchServ("Search", "Search", "Search a server", im::kSearch),
      actOpenFavorites("File", "Open favorites", "Reloads the favorite list", im::kOpen),
      actSaveFavorites("File", "Save favorites", "Saves the favorites list", im::kSave),
      actOpenServers("File", "Open serverlist", "Opens a previously saved master query", im::kOpen),
      actSaveServers("File", "Save serverlist", "Saves the master query result", im::kSave),
      actExportINI("File", "Export to unrealtournament.ini",
                   "Inserts all new servers to your unrealtournament.ini", im::kExport),
      actQueryServer("Server", "Query selected", "Query selected server", im::kWatching),
      actQueryFavourites("Server", "Refresh all", "Refreshs all favorite servers", im::kRefreshAll),
      actAddFavorite("Edit", "Add favorite", "", im::kAddFavourite),
      actEditFavorite("Edit", "Edit favorite", "", im::kEditFavourite),
      actRemoveFavorite("Edit", "Remove favorite", "", im::kRemoveFavourite),
      actFromClip("Edit", "Add from clipboard", "", im::kClipboard),
      actToClip("Edit", "Copy to clipboard", "", im::kClipboard),
      actSearchFav("Search", "Search", "Search a favorite", im::kSearch),
      actWarRecord("Server", "War recording", "Starts/Stops war recording", im::kRecording),
      actRunUT("Server", "Join server", "Launches UT connecting to the selected server", im::kJoin),
      actAddToFavorites("Edit", "Add to favorites", "", im::kAddFavourite),
      actQueryMaster("Server", "Query masterserver", "Retrieves a list of all known UT servers",
                     im::kQueryMaster),
      actStopMaster("Server", "Stop querying", "Interrupts the masterserver query", im::kStop),
      actIRC("Dialogs", "IRC Reporting", "", im::kIrc),
      actPreferences("Dialogs", "Preferences", "", im::kPreferences),
      actGraphsSave("File", "Export graphs", "", im::kExport),
      actCopyWarReport("Edit", "Copy war report", "Copies the war's result as BBCode for a forum",
                       im::kClipboard),
      actCopyWarReportMarkdown("Edit", "Copy as Markdown",
                               "Copies the war's result as Markdown for a chat", im::kClipboard),
      actQuit("Skarvell", "Exit Skarvell", "Exits Skarvell", im::kQuit),
      actShowHide("Skarvell", "Hide Skarvell", "Minimizes Skarvell to the system tray"),
      actHelp("Skarvell", "Skarvell Help", "Open the Skarvell Help Page", im::kHelp),
      actImportINI("File", "Import from unrealtournament.ini", "", im::kImport),
      actFindPlayer("Search", "Find player\xE2\x80\xA6",
                    "Finds a player on the listed servers that have players", im::kSearch),
      actSeason("Dialogs", "Season\xE2\x80\xA6",
                "The season's wars, standings and careers from the war database"),
      Rooster(6, 33, 0, 1), favouritestable(6, 100, 1, 1), servertable(6, 4000, 1, 1),
      ServerInfos(2, 20, 0, 0), gridWarMaps(4, 1, 0, 1), StatusBar(statusPanels()),
      // A slot's row shows nothing unless it holds a server.
      serversFilter(
          servertable,
          [this](int slot) { return records.entry(query::WatchSource::ServerList, slot); }),
      favouritesFilter(
          favouritestable,
          [this](int slot) { return records.entry(query::WatchSource::Favourites, slot); }),
      watch(platform, settings, records, statusQuery,
            query::WatchControls{Rooster, ServerInfos, favouritestable, servertable, trayicon,
                                 progtimer, txtLoss, StatusBar, imgConn, actQueryServer}),
      serverList(platform, masterFileBeside(settingsPath)),
      favouriteServers(
          platform, settings, records, m_settingsFile,
          favourites::FavouriteControls{favouritestable, servertable, StatusBar, actAddFavorite,
                                        actEditFavorite, actRemoveFavorite, actFromClip, actToClip,
                                        actAddToFavorites, actOpenFavorites, actSaveFavorites,
                                        actQueryFavourites, actImportINI, actExportINI}),
      buddies(platform, m_settingsFile, trayicon),
      warPage(warRecorder, war::WarControls{{lblwar_rplayer, lblwar_rfrags, lblwar_rinterpol,
                                             lblwar_rspread, lblwar_ravgfrags, lblwar_ravgping},
                                            {lblwar_bplayer, lblwar_bfrags, lblwar_binterpol,
                                             lblwar_bspread, lblwar_bavgfrags, lblwar_bavgping},
                                            lblwar_Time,
                                            lblwar_TimeCaption,
                                            txtTeamA,
                                            txtTeamB,
                                            actWarRecord,
                                            StatusBar,
                                            gridWarMaps,
                                            lblwar_Score,
                                            favouriteServers.favouriteTimer}),
      graphView(platform, settings, warRecorder, warExport,
                war::GraphControls{imgStats, imgPlayerStats, actGraphsSave, actCopyWarReport,
                                   actCopyWarReportMarkdown}),
      frmPref(platform), ircform(platform, ircBot), seasonView(platform, night),
      m_platform(platform), m_settingsFile(std::move(settingsPath)),
      m_secrets(platform.secretStore()) {
    FavouritesPage.setTabVisible(false);
    // The desktop backend gives the page its cache folder; this one serves
    // where it does not.
    seasonView.setReportFolder(std::filesystem::path(this->settingsPath()).parent_path() / "cache");
    aboutBox.contact = std::string(irc::homePageAddress());
    // Both tables share the same headers and a 20-wide first column; the server table gives Server
    // and Gametype more room.
    setHeaders(favouritestable, {"", "Server", "Gametype", "Map", "Players", "Ping"},
               {20, 69, 74, 64, 86, 65});
    setHeaders(servertable, {"", "Server", "Gametype", "Map", "Players", "Ping"},
               {20, 102, 140, 64, 64, 54});
    setHeaders(ServerInfos, {}, {109, 268});
    watch.display.BuildRosterColumns();
    trayicon.setHint("Skarvell");
    trayicon.setVisible(true);
    INetDetector1.setEnabled(true);
    INetDetector1.setInterval(5000);
    // buildMenus must come before wireEvents: wireEvents sets onPopup through the pop_servertable
    // and pop_Favourites pointers, which only buildMenus creates.
    buildMenus();
    wireEvents();
    // A command whose feature this build does not have yet shows disabled
    // rather than doing nothing when clicked.
    for (tk::Action* action : actions()) {
        action->setEnabled(static_cast<bool>(action->onExecute));
    }
}

TQueryMain::~TQueryMain() = default;

// Lists all 30 actions the constructor initialises. The constructor's enable loop sees only what
// is listed, so a new action must be added here.
std::vector<tk::Action*> TQueryMain::actions() {
    return {&actSearchServ,     &actOpenFavorites, &actSaveFavorites,  &actOpenServers,
            &actSaveServers,    &actExportINI,     &actQueryServer,    &actQueryFavourites,
            &actAddFavorite,    &actEditFavorite,  &actRemoveFavorite, &actFromClip,
            &actToClip,         &actSearchFav,     &actWarRecord,      &actRunUT,
            &actAddToFavorites, &actQueryMaster,   &actStopMaster,     &actIRC,
            &actPreferences,    &actGraphsSave,    &actQuit,           &actShowHide,
            &actHelp,           &actImportINI,     &actCopyWarReport,  &actCopyWarReportMarkdown,
            &actFindPlayer,     &actSeason};
}

void TQueryMain::buildMenus() {
    using tk::Menu;
    using tk::MenuItem;
    auto sep = MenuItem::separator;
    // Makes a fresh About item on each call. The toolbar has its own About command with another
    // caption, but both run HelpAbout1Execute.
    auto about = [this] {
        return MenuItem::command(
            "&About...", "About|About Skarvell", [this] { HelpAbout1Execute(); }, im::kAbout);
    };
    // Menus are shared pointers, so one menu can be both kept as a member and referenced from a
    // submenu or toolbar drop-down.
    auto menu = [](std::string name, std::string caption, std::string hint,
                   std::vector<MenuItem> items) {
        auto m = std::make_shared<Menu>();
        m->name = std::move(name);
        m->caption = std::move(caption);
        m->hint = std::move(hint);
        m->items = std::move(items);
        return m;
    };

    mainMenuSkarvell = menu("Skarvell1", "&Skarvell", "Dateibefehle",
                            {MenuItem::of(actRunUT), sep(), MenuItem::of(actSeason), sep(),
                             MenuItem::of(actPreferences), sep(), MenuItem::of(actShowHide), sep(),
                             MenuItem::of(actQuit)});
    mainMenuHelp = menu("Help1", "&Help", "Hilfethemen", {MenuItem::of(actHelp), sep(), about()});
    pop_servertable = menu("pop_servertable", "", "",
                           {MenuItem::of(actQueryServer), sep(), MenuItem::of(actQueryMaster),
                            MenuItem::of(actStopMaster), sep(), MenuItem::of(actAddToFavorites),
                            MenuItem::of(actFindPlayer), sep(), MenuItem::of(actToClip), sep(),
                            MenuItem::of(actOpenServers), MenuItem::of(actSaveServers), sep(),
                            MenuItem::of(actRunUT)});
    // Reachable only as the Import && Export submenu of pop_Favourites. Its two XML items are
    // disabled and have no command.
    auto importExport =
        menu("ImportExport1", "Import && Export", "",
             {MenuItem::of(actImportINI), MenuItem::of(actExportINI), sep(),
              MenuItem::disabled("Import from XML"), MenuItem::disabled("Export to XML")});
    pop_Favourites =
        menu("pop_Favourites", "", "",
             {MenuItem::of(actQueryServer), sep(), MenuItem::of(actWarRecord), sep(),
              MenuItem::of(actSearchFav), sep(), MenuItem::of(actAddFavorite),
              MenuItem::of(actEditFavorite), MenuItem::of(actRemoveFavorite), sep(),
              MenuItem::of(actFromClip), MenuItem::of(actToClip), sep(),
              MenuItem::of(actOpenFavorites), MenuItem::of(actSaveFavorites),
              MenuItem::sub("Import && Export", importExport), sep(), MenuItem::of(actRunUT)});
    popFavDisk = menu("popFavDisk", "", "",
                      {MenuItem::of(actOpenFavorites), MenuItem::of(actSaveFavorites), sep(),
                       MenuItem::of(actImportINI),
                       MenuItem::of(actExportINI, "Export to unrealtournament.ini")});
    popFavEdit = menu("popFavEdit", "", "",
                      {MenuItem::of(actAddFavorite), MenuItem::of(actEditFavorite),
                       MenuItem::of(actRemoveFavorite), sep(), MenuItem::of(actFromClip),
                       MenuItem::of(actToClip)});
    popFavQuery = menu("popFavQuery", "", "",
                       {MenuItem::of(actQueryServer), sep(), MenuItem::of(actWarRecord), sep(),
                        MenuItem::of(actQueryFavourites)});
    popServDisk = menu("popServDisk", "", "",
                       {MenuItem::of(actQueryMaster), MenuItem::of(actStopMaster), sep(),
                        MenuItem::of(actOpenServers), MenuItem::of(actSaveServers)});
    popServEdit = menu("popServEdit", "", "",
                       {MenuItem::of(actQueryServer), sep(), MenuItem::of(actAddToFavorites), sep(),
                        MenuItem::of(actRunUT)});
    popApplication = menu("popApplication", "", "",
                          {MenuItem::of(actShowHide), sep(), MenuItem::of(actFromClip), sep(),
                           MenuItem::of(actQuit)});

    // ToolBar2 serves the favourites and ToolBar3 the server list. Each drop-down shows one action
    // with a popup of related ones, and actQueryServer heads a different popup on each.
    ToolBar1.name = "ToolBar1";
    ToolBar1.items = {
        MenuItem::of(actQueryMaster),
        MenuItem::of(actQueryFavourites),
        MenuItem::of(actIRC),
        sep(),
        MenuItem::of(actPreferences),
        sep(),
        MenuItem::command(
            "About", "About|Display About-Dialog", [this] { HelpAbout1Execute(); }, im::kAbout)};
    ToolBar2.name = "ToolBar2";
    ToolBar2.items = {MenuItem::dropDown(actOpenFavorites, "List", popFavDisk),
                      sep(),
                      MenuItem::dropDown(actEditFavorite, "Favorite", popFavEdit),
                      sep(),
                      MenuItem::dropDown(actQueryServer, "Server", popFavQuery),
                      sep(),
                      MenuItem::of(actSearchFav)};
    ToolBar3.name = "ToolBar3";
    ToolBar3.items = {MenuItem::dropDown(actOpenServers, "List", popServDisk),
                      sep(),
                      MenuItem::dropDown(actQueryServer, "Server", popServEdit),
                      sep(),
                      MenuItem::of(actSearchServ),
                      MenuItem::of(actFindPlayer)};
}

// Each part is wired first, then its callbacks are pointed at the window. The server list sweep,
// find-player and favourites all route a chosen slot to watch.tables.WatchEntry with their own
// source.
void TQueryMain::wireEvents() {
    watch.wire();
    serverList.wire(records,
                    serverlist::ServerListControls{servertable, lblNumServers, StatusBar,
                                                   actQueryMaster, actOpenServers, actSaveServers},
                    serverlist::SweepControls{progPing, actStopMaster});
    serverList.sweep->onWatch = [this](int slot) {
        watch.tables.WatchEntry(query::WatchSource::ServerList, slot);
    };
    // Just before the popup opens, Query selected is shown checked exactly while the query timer
    // runs.
    pop_servertable->onPopup = [this] {
        actQueryServer.setChecked(watch.statusQuery.qrytimer.enabled());
    };
    favouriteServers.wire();
    favouriteServers.onWatch = [this](int slot) {
        watch.tables.WatchEntry(query::WatchSource::Favourites, slot);
    };
    pop_Favourites->onPopup = [this] { pop_FavouritesPopup(); };
    // After a favourite's refresh is stored, the table row is updated. Its player list is asked
    // for only when buddies exist and the server has players: slot 3 with numplayers 0 is not
    // asked.
    favouriteServers.refresh.onStored = [this](int slot) {
        watch.tables.favouriteRefreshed(slot);
        // The refresh looks for buddies on the favourites that have players.
        if (buddies.any() && records.favourites[static_cast<std::size_t>(slot)].numplayers > 0) {
            favouriteServers.askPlayers(slot);
        }
    };
    serversFilter.wire();
    // Each table's filter criteria are stored in settings under its own FilterTable key, so the
    // two tables keep separate filters.
    serversFilter.onChanged = [this](const serverlist::FilterCriteria& criteria) {
        storeFilter(settings, FilterTable::Servers, criteria);
    };
    favouritesFilter.wire();
    favouritesFilter.onChanged = [this](const serverlist::FilterCriteria& criteria) {
        storeFilter(settings, FilterTable::Favourites, criteria);
    };
    wirePlayers();
    // The night wired its own parts; the window's views follow them.
    warPage.wire();
    graphView.wire();
    wireNightLog();
    chkAutoWar.changed.connect([this] { chkAutoWarClick(); });
    wireDiscord();
    actQuit.onExecute = [this] { actQuitExecute(); };
    actPreferences.onExecute = [this] { actPreferencesExecute(); };
    actSearchServ.onExecute = [this] { actSearchServExecute(); };
    actSearchFav.onExecute = [this] { actSearchFavExecute(); };
    actShowHide.onExecute = [this] { actShowHideExecute(); };
    actRunUT.onExecute = [this] { actRunUTExecute(); };
    actHelp.onExecute = [this] { actHelpExecute(); };
    actIRC.onExecute = [this] { actIRCExecute(); };
    // The bot passes a change function rather than a new block. It is applied to the window's
    // settings before saving, so the change stays in memory even if writing the file fails.
    ircBot.onStoreSettings = [this](const std::function<void(cfg::SettingsBlock&)>& change) {
        change(settings);
        if (!saveSettingsFile()) {
            m_platform.showMessage("Error while writing INI-File!!!");
        }
    };
    INetDetector1.onChanged = [this] { INetDetector1Changed(); };
    StatusBar.onDrawPanel = [this](tk::Canvas& c, int panel, const tk::Rect& r) {
        StatusBarDrawPanel(c, panel, r);
    };
    // Query selected and War recording are checked while they run.
    actQueryServer.changed.connect([this] { showMode(); });
    actWarRecord.changed.connect([this] { showMode(); });
}

// The box is compared with settings first, so a change that the settings themselves put there
// writes nothing. With AutoWar true and the box set true, it returns. When the user unchecks the
// box, false differs from true, so the setting is changed, applied to the automatic war and saved.
void TQueryMain::chkAutoWarClick() {
    if (chkAutoWar.checked() == settings.AutoWar) {
        return; // the settings put it there
    }
    settings.AutoWar = chkAutoWar.checked();
    autoWar.applySettings(settings);
    if (!saveSettingsFile()) {
        m_platform.showMessage("Error while writing INI-File!!!");
    }
}

void TQueryMain::wireNightLog() {
    // The night's log: the IRC window's history shows what the watch, the
    // war and the automatic war say (the bot's own lines it shows itself),
    // the automatic war's latest line also stands in the status bar, and
    // the Discord poster's lines go to the program's log.
    night.log.connect([this](night::Source source, const std::string& line) {
        // Irc and Discord return before AddHistory; the break cases reach it. The automatic war's
        // line thus goes both to panel 0 and to the history, while Watch and War lines go to the
        // history only.
        switch (source) {
        case night::Source::Irc:
            return;
        case night::Source::Discord:
            m_platform.logLine(line);
            return;
        case night::Source::AutoWar:
            StatusBar.setPanelText(0, line);
            break;
        case night::Source::Watch:
        case night::Source::War:
            break;
        }
        ircform.AddHistory(line);
    });
    // A file that could not be written is the user's to hear of.
    warExport.problem.connect([this](const std::string& line) { m_platform.showMessage(line); });
}

void TQueryMain::wireDiscord() {
    discordPoster.onNotice = [this](const std::string& line) {
        // A notice gets the "Discord: " prefix unless it already starts with "Discord": "webhook
        // rejected" becomes "Discord: webhook rejected". The tray balloon gets the line without
        // the prefix.
        ircform.AddHistory(line.starts_with("Discord") ? line : "Discord: " + line);
        trayicon.showMessage("Discord reports", line);
    };
}

void TQueryMain::actQuitExecute() {
    form.close();
}

void TQueryMain::actRunUTExecute() {
    // The watched entry must hold an address, and a favourites slot at or past
    // records.favouriteEnd counts as no server.
    const query::ServerEntry* entry = records.entry(records.watchSource, records.watchSlot);
    const bool watched = entry != nullptr && !entry->address.empty() &&
                         (records.watchSource != query::WatchSource::Favourites ||
                          records.watchSlot < records.favouriteEnd);
    if (!watched) {
        m_platform.showMessage("Choose a server first.");
        return;
    }
    // wine is looked up only off Windows, and the result is passed as the plan's optional runner.
    const GamePlan plan = planGameLaunch(
        settings.UTDir.view(), entry->address.view(), entry->hostport.view(), thisSystem(),
        thisSystem() == GameSystem::Windows ? std::nullopt : findProgram("wine"));
    // No launch and no file means the game was not found from settings.UTDir. No launch with a
    // file means it was found but cannot start, and the plan's reason is shown.
    if (!plan.launch && plan.file.empty()) {
        m_platform.showMessage("You have to setup your UT base directory in 'Preferences' first.");
        return;
    }
    if (!plan.launch) {
        m_platform.showMessage(gameNotStarted(plan.file, plan.reason));
        return;
    }
    // The window makes way for the game only once the game is on its way.
    const tk::ProcessStart start =
        m_platform.startProcess(plan.launch->program, plan.launch->arguments);
    if (!start.started) {
        m_platform.showMessage(gameNotStarted(plan.launch->program, start.reason));
        return;
    }
    // The caption is set to match what actShowHideExecute would next do, so the toggle stays in
    // step.
    form.setWindowState(tk::Form::WindowState::Minimized);
    actShowHide.setCaption("Show Skarvell");
}

void TQueryMain::actHelpExecute() {
    // The help is bundled with the program: it shows whatever DoHTTP says,
    // until the next apply of the settings hides the page again.
    NewsPage.setTabVisible(true);
    wwwviewUrl.setCaption(kHelpPage);
    NewsPage.bringToFront();
}

// The caption always names what the next click will do: "Show" while minimised, "Hide" otherwise.
void TQueryMain::actShowHideExecute() {
    if (form.windowState() == tk::Form::WindowState::Minimized) {
        form.setWindowState(tk::Form::WindowState::Normal);
        actShowHide.setCaption("Hide Skarvell");
    } else {
        form.setWindowState(tk::Form::WindowState::Minimized);
        actShowHide.setCaption("Show Skarvell");
    }
}

// The form gets the current settings and war record on every open, so it never shows values older
// than the last open.
void TQueryMain::actIRCExecute() {
    ircform.TakeSettings(settings);
    ircform.TakeWarRecord(warRecorder.warRecord);
    ircform.form.show();
}

void TQueryMain::HelpAbout1Execute() {
    m_platform.showModal(aboutBox.form);
}

// Recording takes precedence: with war recording on and the query timer running, the text is
// "Recording".
std::string TQueryMain::modeText() const {
    if (records.warRecording) {
        return "Recording";
    }
    return watch.statusQuery.qrytimer.enabled() ? "Watching" : "Idle";
}

void TQueryMain::showMode() {
    // The panel is drawn from the state; its text says the same to those
    // who read it rather than look.
    StatusBar.setPanelText(kModePanel, modeText());
    StatusBar.invalidate();
}

// Only the mode panel is drawn by hand. The icon goes 5 pixels in and the text 25, so "Idle",
// which has no icon, keeps the same text position. The "Watching" test relies on modeText's exact
// wording.
void TQueryMain::StatusBarDrawPanel(tk::Canvas& canvas, int panel, const tk::Rect& rect) {
    if (panel != kModePanel) {
        return;
    }
    const std::string mode = modeText();
    if (records.warRecording) {
        canvas.drawImage(rect.left + 5, rect.top + 1, im::kRecording);
    } else if (mode == "Watching") {
        canvas.drawImage(rect.left + 5, rect.top + 1, im::kWatching);
    }
    canvas.textOut(rect.left + 25, rect.top + 3, mode);
}

// Only losing the connection is announced; a change back to online says nothing.
void TQueryMain::INetDetector1Changed() {
    if (!INetDetector1.online()) {
        m_platform.showMessage(
            "Attention: Could not detect an internet connection on this machine");
    }
}

// One find dialog serves both tables; Open points it at the table to search each time.
void TQueryMain::actSearchServExecute() {
    findDialog.Open(servertable, "Search servers");
    m_platform.showForm(findDialog.form);
}

// Syncs both check marks with the running state just before the favourites popup opens.
void TQueryMain::pop_FavouritesPopup() {
    actQueryServer.setChecked(watch.statusQuery.qrytimer.enabled());
    actWarRecord.setChecked(records.warRecording);
}

void TQueryMain::actSearchFavExecute() {
    findDialog.Open(favouritestable, "Search favourites");
    m_platform.showForm(findDialog.form);
}

void TQueryMain::wirePlayers() {
    // The lists can change between a survey and the click that acts on it, so the slot is checked
    // again. Nothing happens during war recording, or when the slot is out of range, holds another
    // address or has another query port. The server list's end is serverRows + 1: with serverRows
    // 10, slot 10 is still accepted.
    const auto watchTarget = [this](const query::SurveyTarget& target) {
        const query::ServerEntry* entry = records.entry(target.source, target.slot);
        const int end = target.source == query::WatchSource::Favourites ? records.favouriteEnd
                                                                        : records.serverRows + 1;
        // The slot must still hold the server asked.
        if (records.warRecording || entry == nullptr || target.slot >= end ||
            entry->address != target.host ||
            query::queryPort(entry->hostport.view()) != target.port) {
            return;
        }
        watch.tables.WatchEntry(target.source, target.slot);
    };
    serverList.findPlayer->onWatch = [this](int slot) {
        watch.tables.WatchEntry(query::WatchSource::ServerList, slot);
    };
    actFindPlayer.onExecute = [this] { m_platform.showForm(serverList.findPlayer->form); };
    actSeason.onExecute = [this] { m_platform.showForm(seasonView.form); };
    buddies.wire();
    // A buddy click first brings back a minimised window. execute is called only when minimised,
    // because actShowHide toggles and would otherwise hide the window.
    buddies.onWatch = [this, watchTarget](const query::SurveyTarget& target) {
        if (form.windowState() == tk::Form::WindowState::Minimized) {
            actShowHide.execute();
        }
        watchTarget(target);
    };
    // The server list and the favourites' player survey both report the players they see to
    // buddies through this one callback.
    const auto seen = [this](const query::SurveyTarget& target,
                             const std::vector<query::ListedPlayer>& players) {
        buddies.playersSeen(target, players);
    };
    // The server list asks servers for players only while at least one buddy exists.
    serverList.lookForPlayers = [this] { return buddies.any(); };
    serverList.onPlayersSeen = seen;
    favouriteServers.playerSurvey.onPlayers = seen;
}

} // namespace app
