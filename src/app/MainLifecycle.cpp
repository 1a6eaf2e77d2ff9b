// Start-up, applying the settings, and the orderly close of the main window.
#include "app/QueryMain.h"

#include "app/FilterSettings.h"
#include "season/Aliases.h"
#include "serverlist/MasterAddress.h"
#include "settings/SettingsFile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace app {

namespace {

constexpr const char* kRegistryKey =
    "\\SOFTWARE\\Unreal Technology\\Installed Apps\\UnrealTournament";

// The grids whose column widths the settings file keeps, by section.
struct StoredWidths {
    const char* section;
    tk::StringGrid TQueryMain::*grid;
};
constexpr StoredWidths kStoredWidths[] = {{"TablePlayers", &TQueryMain::Rooster},
                                          {"TableAll", &TQueryMain::servertable},
                                          {"TableFav", &TQueryMain::favouritestable}};

// A settings file from before the list of masters names one master only,
// maybe a private one: it stays asked, ahead of the masters of the default
// list, instead of being passed over for them.
void keepOlderMaster(const tk::IniFile& file, cfg::SettingsBlock& settings) {
    constexpr std::string_view kAbsent = "\x01";
    if (file.readString("Settings", "Masterservers", std::string(kAbsent)) != kAbsent ||
        settings.MasterserverURI.empty()) {
        return;
    }
    std::vector<std::string> names{
        serverlist::masterName(serverlist::splitMasterserverURI(settings.MasterserverURI.view()))};
    for (const serverlist::MasterAddress& master :
         serverlist::splitMasterList(settings.Masterservers.view())) {
        std::string name = serverlist::masterName(master);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    std::string list;
    for (const std::string& name : names) {
        if (list.size() + name.size() + 1 > decltype(settings.Masterservers)::kCapacity) {
            break;
        }
        list += (list.empty() ? "" : ",") + name;
    }
    settings.Masterservers = list;
}

} // namespace

void TQueryMain::FormCreate() {
    // The settings file is read here once; from now on every part reads
    // and edits it in memory, and the close writes it back in one piece.
    if (!m_settingsFile.load()) {
        m_platform.showMessage("Error while reading INI-File!!!");
    }
    // Values that cannot be used are named once, all in one message.
    if (const auto problems = cfg::readSettings(m_settingsFile.document(), settings);
        !problems.empty()) {
        m_platform.showMessage(cfg::settingsProblemsMessage(m_settingsFile.path(), problems));
    }
    keepOlderMaster(m_settingsFile.document(), settings);
    night.season.setAliases(season::Aliases::fromSettings(m_settingsFile.document()));
    for (const std::string& problem : m_secrets.load(settings, m_settingsFile.document())) {
        m_platform.showMessage(problem);
    }
    // A league's database in place of wars.db alone (its password came from
    // the keyring just now).
    std::string leagueProblem;
    if (auto league = season::leagueConnectionOf(settings.Database.view(),
                                                 settings.DatabasePassword.view(), leagueProblem)) {
        night.season.setLeague(m_platform, std::move(league), [this](const std::string& line) {
            night.log.notify(night::Source::War, line);
        });
    } else if (!leagueProblem.empty()) {
        m_platform.showMessage(leagueProblem);
    }
    serversFilter.setCriteria(filterFromSettings(settings, FilterTable::Servers));
    favouritesFilter.setCriteria(filterFromSettings(settings, FilterTable::Favourites));
    ApplySettings();
    records.watchSource = query::WatchSource::Favourites;
    records.watchSlot = 1;
    records.warRecording = false;
    favouriteServers.favouritesChanged = false;
    ServerInfos.setCell(0, 0, "Variable");
    ServerInfos.setCell(1, 0, "Value");
    for (const StoredWidths& stored : kStoredWidths) {
        cfg::readColumnWidths(m_settingsFile.document(), stored.section, this->*stored.grid);
    }
    records.favouriteEnd = favouriteServers.LoadFavourites(m_settingsFile.document());
    buddies.load();
    // Favourite 1 is the watched slot from the start: take it into
    // currentServer as choosing it would, so that the first query's reply
    // shows its address and a click on that row is no longer needed.
    if (records.favouriteEnd > 1) {
        watch.tables.WatchEntry(query::WatchSource::Favourites, 1);
        favouritestable.setSelectedRow(favouritestable.displayRow(1));
    }
    favouriteServers.refresh.refreshCursor = 1;
}

void TQueryMain::ApplySettings() {
    // The news page.
    NewsPage.setTabVisible(settings.DoHTTP);
    if (settings.DoHTTP) {
        LoadNewsPage();
    }
    // The game folder from the registry until the preferences were confirmed once.
    if (settings.FirstRun) {
        if (auto folder = m_platform.readRegistryString(kRegistryKey, "Folder")) {
            settings.UTDir = *folder;
        }
    }
    // Each subsystem takes what it uses: timers, the master's address, the
    // local ports, the roster's columns, the refresh at start.
    const auto ports = cfg::localUdpPorts(settings.Ports);
    night.applySettings(ports[1]);
    watch.applySettings();
    serverList.applySettings(settings, ports[2]);
    favouriteServers.applySettings(ports[0]);
    // The server list at start.
    if (settings.qryMasterOnStartup) {
        // A query under way asked the old address: "Query masterserver"
        // would only end it.
        serverList.master->cancelQuery();
        actQueryMaster.execute();
    } else if (settings.LoadListOnStartup) {
        actOpenServers.execute();
    }
    chkAutoWar.setChecked(settings.AutoWar);
}

void TQueryMain::LoadNewsPage() {
    // There is no news site: the news are the release notes bundled with
    // this version.
    wwwviewUrl.setCaption(kNewsPage);
}

void TQueryMain::actPreferencesExecute() {
    frmPref.FillFromSettings(settings);
    // Opening the dialog asks the keyring only when a secret is set.
    frmPref.ShowPasswordPlace(m_secrets.secretsPlace(settings));
    // Settings that cannot be saved as they are bring the dialog back.
    do {
        if (m_platform.showModal(frmPref.form) != tk::ModalResult::Ok) {
            return;
        }
    } while (!frmPref.CheckBeforeSave());
    const std::string oldWebhook = settings.DiscordWebhook.str();
    frmPref.WriteToSettings(settings);
    if (!saveSettingsFile()) {
        m_platform.showMessage("Error while writing INI-File!!!");
    }
    // Also after a failed write: the new settings are in the block.
    ApplySettings();
    // A new webhook says hello at once, so a wrong one shows now, not at
    // the end of the next map.
    if (settings.DiscordWebhook.str() != oldWebhook && discordPoster.active()) {
        discordPoster.sendTest();
    }
}

bool TQueryMain::saveSettingsFile() {
    cfg::writeSettings(m_settingsFile.document(), settings);
    keepSecrets();
    return m_settingsFile.save();
}

void TQueryMain::keepSecrets() {
    const cfg::SecretKeeper::Saved saved = m_secrets.save(settings, m_settingsFile.document());
    m_settingsFile.setOwnerOnly(saved.fileHoldsSecret);
    for (const std::string& problem : saved.problems) {
        m_platform.showMessage(problem +
                               " It is kept in skarvell.ini, which is made readable by you only.");
    }
}

void TQueryMain::endSession() {
    // A war still recorded ends with the program: the map being played goes
    // into the archive with the others instead of being lost.
    warRecorder.stopWar({"Skarvell", "closing"});
    // The reporter says goodbye to its channels.
    ircform.FormCloseQuery();
}

bool TQueryMain::FormCloseQuery() {
    endSession();
    tk::IniFile& file = m_settingsFile.document();
    const bool saveFavourites = favouriteServers.favouritesChanged &&
                                m_platform.confirm("The favorites list changed. Save now?");
    if (saveFavourites) {
        favouriteServers.SaveFavourites(file);
    }
    cfg::writeSettings(file, settings);
    for (const StoredWidths& stored : kStoredWidths) {
        cfg::writeColumnWidths(file, stored.section, this->*stored.grid);
    }
    keepSecrets();
    // Settings, column widths and favourites go out together or not at all.
    if (m_settingsFile.save()) {
        if (saveFavourites) {
            favouriteServers.favouritesChanged = false;
        }
    } else {
        m_platform.showMessage("Error while writing INI-File!!!");
    }
    return true;
}

} // namespace app
