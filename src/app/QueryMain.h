#pragma once

#include "app/AboutBox.h"
#include "app/FindDialog.h"
#include "app/PreferencesDialog.h"
#include "app/SeasonView.h"
#include "favourites/Buddies.h"
#include "favourites/Favourites.h"
#include "irc/HomePage.h"
#include "irc/IrcWindow.h"
#include "irc/WarReporter.h"
#include "night/Night.h"
#include "query/Records.h"
#include "query/Watch.h"
#include "serverlist/FilterBar.h"
#include "serverlist/ServerList.h"
#include "settings/SettingsBlock.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsSecrets.h"
#include "toolkit/Action.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Menu.h"
#include "toolkit/PaintBox.h"
#include "toolkit/Platform.h"
#include "toolkit/StringGrid.h"
#include "war/AutoWar.h"
#include "war/GraphView.h"
#include "war/ReplySteps.h"
#include "war/War.h"
#include "war/WarExport.h"
#include "war/WarPage.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kApplicationTitle = "Skarvell [4th beta (2nd try)]";
inline constexpr const char* kVersionText = irc::kProductVersion;
// The pages bundled with the program, by the addresses the news view knows.
inline constexpr const char* kHelpPage = "skarvell:help";
inline constexpr const char* kNewsPage = "skarvell:news";

// The main window: the composition root. It owns the settings and their
// file, the server records, the controls of the main window, and the
// subsystems, each of which owns its timers, sockets, windows and handlers
// and wires them itself. The backend builds the widgets around these models.
class TQueryMain {
public:
    explicit TQueryMain(tk::Platform& platform, std::string settingsPath = cfg::kSettingsFile);
    ~TQueryMain();
    TQueryMain(const TQueryMain&) = delete;
    TQueryMain& operator=(const TQueryMain&) = delete;

    // Handlers of the window itself.
    void FormCreate();
    void ApplySettings();
    // Runs the close sequence; always allows the close.
    bool FormCloseQuery();
    // What every end of the program does first: a running war ends and is
    // archived, and the IRC reporter says goodbye.
    void endSession();
    // "Start war automatically" was clicked: stored and in effect at once.
    void chkAutoWarClick();
    void actShowHideExecute();
    // Join server: starts the game for the watched server and, once it has
    // started, minimises the window; says why when it cannot.
    void actRunUTExecute();
    void actHelpExecute();
    // IRC Reporting: the IRC window with the current settings and war.
    void actIRCExecute();
    void LoadNewsPage();
    void actQuitExecute();
    void HelpAbout1Execute();
    // Shows the preferences; when confirmed, stores, writes and applies them.
    void actPreferencesExecute();
    // Search: the find dialog on the table of all servers or the favourites.
    void actSearchServExecute();
    void actSearchFavExecute();
    // The favourites' menu opens: "Query selected" is checked while the
    // watched server is queried, "War recording" while a war is recorded.
    void pop_FavouritesPopup();
    // Status panel 4: "Recording" while a war is recorded, else "Watching"
    // while the watched server is queried, else "Idle".
    void StatusBarDrawPanel(tk::Canvas& canvas, int panel, const tk::Rect& rect);
    [[nodiscard]] std::string modeText() const;
    void INetDetector1Changed();

    // Writes the settings block into the settings file in memory and saves
    // the file; false when it could not be written.
    bool saveSettingsFile();

    [[nodiscard]] tk::Platform& platform() { return m_platform; }
    [[nodiscard]] const std::filesystem::path& settingsPath() const {
        return m_settingsFile.path();
    }

    // --- The night: settings, records, query, war, bot, poster ----------
    night::Night night;
    cfg::SettingsBlock& settings;
    query::ServerRecords& records;
    // --- The night's parts, by the names the window knows them ---------
    query::StatusQuery& statusQuery;
    war::War& warRecorder;
    war::WarExport& warExport;
    war::AutoWar& autoWar;
    irc::Bot& ircBot;
    irc::WarReporter& ircReporter;
    night::WarCommands& ircWarControl;
    discord::WebhookPoster& discordPoster;

    // --- The main window ------------------------------------------------
    tk::Form form;

    // --- Actions --------------------------------------------------------
    tk::Action actSearchServ;
    tk::Action actOpenFavorites;
    tk::Action actSaveFavorites;
    tk::Action actOpenServers;
    tk::Action actSaveServers;
    tk::Action actExportINI;
    tk::Action actQueryServer;
    tk::Action actQueryFavourites;
    tk::Action actAddFavorite;
    tk::Action actEditFavorite;
    tk::Action actRemoveFavorite;
    tk::Action actFromClip;
    tk::Action actToClip;
    tk::Action actSearchFav;
    tk::Action actWarRecord;
    tk::Action actRunUT;
    tk::Action actAddToFavorites;
    tk::Action actQueryMaster;
    tk::Action actStopMaster;
    tk::Action actIRC;
    tk::Action actPreferences;
    tk::Action actGraphsSave;
    tk::Action actCopyWarReport;
    tk::Action actCopyWarReportMarkdown;
    tk::Action actQuit;
    tk::Action actShowHide;
    tk::Action actHelp;
    tk::Action actImportINI;
    // "Find player…": the players of every listed server with players.
    tk::Action actFindPlayer;
    // "Season…": the window of the season's wars, standings and careers.
    tk::Action actSeason;
    // In display order, for the backend and the tests.
    [[nodiscard]] std::vector<tk::Action*> actions();

    // --- Menus and toolbars ---------------------------------------------
    std::shared_ptr<tk::Menu> mainMenuSkarvell;
    std::shared_ptr<tk::Menu> mainMenuHelp;
    std::shared_ptr<tk::Menu> pop_servertable;
    std::shared_ptr<tk::Menu> pop_Favourites;
    std::shared_ptr<tk::Menu> popFavDisk;
    std::shared_ptr<tk::Menu> popFavEdit;
    std::shared_ptr<tk::Menu> popFavQuery;
    std::shared_ptr<tk::Menu> popServDisk;
    std::shared_ptr<tk::Menu> popServEdit;
    std::shared_ptr<tk::Menu> popApplication;
    tk::Menu ToolBar1;
    tk::Menu ToolBar2;
    tk::Menu ToolBar3;

    // --- Pages ----------------------------------------------------------
    tk::TabSheet NewsPage{"News && Infos"};
    tk::TabSheet FavouritesPage{"Favourite Servers"};
    tk::TabSheet FavsPage{"Favorites"};
    tk::TabSheet ServersPage{"All Servers"};
    tk::TabSheet BuddiesPage{"Buddies"};
    tk::TabSheet ServerDetailPage{"Server details"};
    tk::TabSheet PlayerDetailPage{"Player graph"};
    tk::TabSheet TabSheet1{"War graph"};
    tk::TabSheet WarPage{"War"};

    // --- Grids and controls ---------------------------------------------
    tk::StringGrid Rooster;
    tk::StringGrid favouritestable;
    tk::StringGrid servertable;
    tk::StringGrid ServerInfos;
    tk::ProgressBar progtimer;
    tk::Edit txtLoss;
    tk::Label lblNumServers{"No servers found yet"};
    tk::ProgressBar progPing;
    tk::Visibility imgConn;
    tk::Label lblwar_Time{"00:00"};
    tk::Label lblwar_TimeCaption{"Map time"};
    // The war page: each figure for the red and the blue team.
    tk::Label lblwar_rplayer;
    tk::Label lblwar_bplayer;
    tk::Label lblwar_rfrags;
    tk::Label lblwar_bfrags;
    tk::Label lblwar_rinterpol;
    tk::Label lblwar_binterpol;
    tk::Label lblwar_rspread;
    tk::Label lblwar_bspread;
    tk::Label lblwar_ravgfrags;
    tk::Label lblwar_bavgfrags;
    tk::Label lblwar_ravgping;
    tk::Label lblwar_bavgping;
    // The maps of the war and the night's score in maps won.
    tk::StringGrid gridWarMaps;
    tk::Label lblwar_Score;
    // The team names of the war graph; both filled, they name the teams.
    tk::Edit txtTeamA;
    tk::Edit txtTeamB;
    // "Start war automatically": the AutoWar setting, stored at once.
    tk::CheckBox chkAutoWar{"Start war automatically",
                            "Starts a war when both teams have enough players and stops it when "
                            "a level ends with fewer"};
    tk::PaintBox imgStats;       // the war graph, on TabSheet1
    tk::PaintBox imgPlayerStats; // the player graph, on PlayerDetailPage
    tk::StatusBar StatusBar;
    tk::TrayIcon trayicon;
    tk::ConnectionDetector INetDetector1;
    // The news page the embedded browser should show; empty for none.
    tk::Label wwwviewUrl;
    // The filter bars above the table of all servers and the favourites.
    serverlist::FilterBar serversFilter;
    serverlist::FilterBar favouritesFilter;

    // --- Subsystems, views and dialogs --------------------------------------
    query::Watch watch;
    serverlist::ServerList serverList;
    favourites::Favourites favouriteServers;
    favourites::Buddies buddies;
    war::WarPage warPage;
    war::GraphView graphView;
    TAboutBox aboutBox;
    TfrmPref frmPref;
    TFindDialog findDialog;
    irc::Tircform ircform; // the view of the night's bot
    // The Season page: the wars, standings and careers of the night's season.
    TSeasonView seasonView;

private:
    static constexpr int kModePanel = 4;

    void buildMenus();
    void wireEvents();
    void wireDiscord();
    void wireNightLog();
    void showMode();
    // Puts the secret settings where they are kept (the keyring, or the
    // settings file made owner-only) before the file is saved.
    void keepSecrets();
    void wirePlayers();

    tk::Platform& m_platform;
    cfg::SettingsFile m_settingsFile;
    cfg::SecretKeeper m_secrets;
};

} // namespace app
