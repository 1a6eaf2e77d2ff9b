/*
 * Runs the preferences dialog: boxes are filled from a settings block, normalised as they are
 * left, and read back into the block. The constructor limits box lengths to what the settings
 * keep, wires the handlers, and fills in defaults. FillFromSettings and WriteToSettings are the
 * two directions of the copy, and the caller writes only after CheckBeforeSave passes. The master
 * list and colour buttons edit dialog state that WriteToSettings then takes over.
 */
#include "app/PreferencesDialog.h"

#include "app/PreferenceValues.h"
#include "discord/WebhookAddress.h"
#include "serverlist/MasterAddress.h"
#include "settings/SettingsFields.h"
#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <string>

namespace app {

namespace {

// The most characters the settings file keeps for a text setting: its box
// takes no more.
std::size_t capacityOf(std::string_view section, std::string_view key) {
    // An unknown section and key give 0.
    const cfg::SettingsField* field = cfg::findSettingsField(section, key);
    return field ? field->capacity : 0;
}

// The list of masters as the settings keep it: names joined by commas, as
// many whole names as fit the setting.
std::string mastersText(const std::vector<std::string>& masters, std::size_t capacity) {
    std::string out;
    for (const std::string& master : masters) {
        // The comma is counted only for names after the first. Names are added until the first one
        // that does not fit, and later shorter ones are dropped too. E.g. capacity 10 with "a.com"
        // and "bb.net" keeps only "a.com", since 5+1+6 is 12.
        const std::size_t size = out.size() + (out.empty() ? 0 : 1) + master.size();
        if (size > capacity) {
            break;
        }
        out += (out.empty() ? "" : ",") + master;
    }
    return out;
}

std::string numberText(std::int32_t value) {
    return std::to_string(value);
}

} // namespace

TfrmPref::TfrmPref(tk::Platform& platform) : m_platform(platform) {
    // Three digits hold the longest accepted interval, 600.
    pref_QueryInterval.setMaxLength(3);
    pref_QueryTimeout.setHint("Specifies the time Skarvell waits for an answer from a server "
                              "(recommended 2000 and higher for bad connections)");
    pref_PingInterval.setHint("Specifies the time Skarvell waits between two pings while "
                              "querying the servers retrieved from the master server");
    // The last port is computed from the first, not typed.
    txtPortsEnd.setReadOnly(true);
    pref_IRCQuery.setEnabled(false);

    pref_MasterserverURI.setMaxLength(capacityOf("Settings", "MasterserverURI"));
    pref_UTPath.setMaxLength(capacityOf("Settings", "UTDir"));
    pref_StatsSaveDir.setMaxLength(capacityOf("Web-Server", "SaveTo"));
    pref_IRCServer.setMaxLength(capacityOf("IRC", "server"));
    pref_IRCChannel.setMaxLength(capacityOf("IRC", "channel"));
    pref_IRCNick.setMaxLength(capacityOf("IRC", "nickname"));
    pref_IRCSaslAccount.setMaxLength(capacityOf("IRC", "SaslAccount"));
    pref_IRCSaslPassword.setMaxLength(capacityOf("IRC", "SaslPassword"));
    pref_DiscordWebhook.setMaxLength(capacityOf("Reporter", "DiscordWebhook"));
    pref_DiscordInterval.setMaxLength(4);
    wire();
    // A default block makes every box show a value before the first FillFromSettings with real
    // settings.
    FillFromSettings(cfg::SettingsBlock{});
}

void TfrmPref::wire() {
    pref_QueryInterval.onExit = [this] { pref_QueryIntervalExit(); };
    pref_MaxTimeout.onExit = [this] { pref_QueryIntervalExit(); };
    pref_QueryTimeout.onExit = [this] { pref_QueryTimeoutExit(); };
    pref_PingInterval.onExit = [this] { pref_PingIntervalExit(); };
    // Every change of the first port refreshes the last-port box at once, not only when the box is
    // left.
    pref_PortsBegin.changed.connect([this] { pref_PortsBeginChange(); });
    cmdAddMaster.onClick = [this] { cmdAddMasterClick(); };
    cmdRemoveMaster.onClick = [this] { cmdRemoveMasterClick(); };
    cmdMasterUp.onClick = [this] { cmdMasterUpClick(); };
    cmdMasterDown.onClick = [this] { cmdMasterDownClick(); };
    cmd_colBackground.onClick = [this] { cmd_colBackgroundClick(); };
    cmd_colred.onClick = [this] { cmd_colredClick(); };
    cmd_colblue.onClick = [this] { cmd_colblueClick(); };
    cmd_colGrid.onClick = [this] { cmd_colGridClick(); };
    cmd_colFont.onClick = [this] { cmd_colFontClick(); };
    TabSheet6.onShow = [this] { TabSheet6Show(); };
    // Toggling TLS may swap the port suggestion; see pref_IRCUseTLSClick.
    pref_IRCUseTLS.changed.connect([this] { pref_IRCUseTLSClick(); });
}

std::vector<tk::TabSheet*> TfrmPref::pages() {
    return {&tabQuerying,      &tabMasterserver, &tabUnreal, &TabSheet6,
            &tabMiscellaneous, &tabWebServer,    &tabIrc};
}

void TfrmPref::ShowPasswordPlace(std::optional<bool> keyring) {
    // nullopt means the place is not known yet, so the note names both; true names the keyring,
    // false the settings file.
    lblIRCSaslNote.setCaption(!keyring   ? kSaslNoteEither
                              : *keyring ? kSaslNoteKeyring
                                         : kSaslNoteFile);
}

// The block is taken by value, so the caller's settings are not touched while the boxes are
// filled.
void TfrmPref::FillFromSettings(cfg::SettingsBlock settings) {
    pref_QueryInterval.setText(numberText(settings.QueryInterval));
    pref_PortsBegin.setText(numberText(settings.Ports));
    // The box of the last port follows through pref_PortsBeginChange.
    pref_QueryTimeout.setText(numberText(settings.QueryTimeout));
    // Items 1 to 5; any other value selects none.
    pref_MaxTimeout.setItemIndex(settings.MaxTimeout - 1);
    pref_qryFavsOnStartup.setChecked(settings.qryFavsOnStartup);
    // Item 0 means querying the master, 1 loading the saved list, and 2 neither. When both flags
    // are set, querying wins, and WriteToSettings then clears LoadListOnStartup.
    pref_qryMasterOnStartup.setItemIndex(settings.qryMasterOnStartup  ? 0
                                         : settings.LoadListOnStartup ? 1
                                                                      : 2);
    pref_PingInterval.setText(numberText(settings.PingInterval));
    pref_MasterserverURI.setText(settings.MasterserverURI.str());
    // Cleared first so that refilling does not add to an earlier list.
    pref_Masterservers.clear();
    for (const serverlist::MasterAddress& master :
         serverlist::splitMasterList(settings.Masterservers.view())) {
        pref_Masterservers.add(serverlist::masterName(master));
    }
    pref_UTPath.setText(settings.UTDir.str());

    pref_usePlayerColor.setChecked(settings.usePlayerColor);
    pref_DoHTTP.setChecked(settings.DoHTTP);
    pref_UTINIBackup.setChecked(settings.UTINIBackup);
    pref_AutoPingFavs.setChecked(settings.AutoPingFavs);
    pref_AutoSaveStats.setChecked(settings.AutoSaveStats);
    pref_bQryHealth.setChecked(settings.Health);
    pref_bQryWeapon.setChecked(settings.Weapon);
    pref_bQrySpree.setChecked(settings.Spree);
    pref_bQryInventory.setChecked(settings.Inventory);
    pref_AutoUpdateHost.setChecked(settings.HostAutoUpdate);

    pref_AutoPingFavsInterval.setText(numberText(settings.AutoInterval));
    pref_StatsWidth.setText(numberText(settings.StatsWidth));
    pref_StatsHeight.setText(numberText(settings.StatsHeight));
    pref_SaveStatsInterval.setText(numberText(settings.SaveStatsInterval));
    pref_StatsSaveDir.setText(settings.SaveTo.str());
    pref_IRCServer.setText(settings.server.str());
    pref_IRCChannel.setText(settings.channel.str());
    pref_IRCNick.setText(settings.nickname.str());
    // Before the port: the box's port suggestion is overwritten.
    pref_IRCUseTLS.setChecked(settings.UseTLS);
    pref_IRCPort.setText(numberText(settings.Port));
    pref_IRCSaslAccount.setText(settings.SaslAccount.str());
    pref_IRCSaslPassword.setText(settings.SaslPassword.str());
    pref_IRCSaslWithoutTls.setChecked(settings.SaslWithoutTls);
    pref_DiscordWebhook.setText(settings.DiscordWebhook.str());
    pref_DiscordInterval.setText(numberText(settings.DiscordInterval));

    // Colours go into members that the colour buttons edit, not into boxes.
    Background = settings.Background;
    Grid = settings.Grid;
    Font = settings.Font;
    TeamA = settings.TeamA;
    TeamB = settings.TeamB;
}

void TfrmPref::WriteToSettings(cfg::SettingsBlock& target) const {
    using tk::toIntDef;
    // Settings the dialog does not show (the filter bars, the buddies, the
    // reporter's own keys, the window's state) stay as they are.
    cfg::SettingsBlock s = target;
    s.FirstRun = false;
    // toIntDef's fallbacks apply to boxes that hold no number, e.g. an empty IRC port box gives
    // 6667.
    s.QueryInterval = toIntDef(pref_QueryInterval.text(), 2);
    s.QueryTimeout = queryTimeoutOf(pref_QueryTimeout.text());
    // No item selected has no text, which gives 3.
    s.MaxTimeout = toIntDef(pref_MaxTimeout.text(), 3);
    s.qryFavsOnStartup = pref_qryFavsOnStartup.checked();
    // Index 2, or no item selected, leaves both start-up flags false.
    s.qryMasterOnStartup = pref_qryMasterOnStartup.itemIndex() == 0;
    s.LoadListOnStartup = pref_qryMasterOnStartup.itemIndex() == 1;
    s.PingInterval = pingIntervalOf(pref_PingInterval.text());
    s.MasterserverURI = pref_MasterserverURI.text();
    // Names that do not fit the setting's capacity are dropped from the end.
    s.Masterservers =
        mastersText(pref_Masterservers.items(), capacityOf("Settings", "Masterservers"));
    s.UTDir = pref_UTPath.text();
    s.SaveTo = pref_StatsSaveDir.text();
    s.server = pref_IRCServer.text();
    s.channel = pref_IRCChannel.text();
    s.nickname = pref_IRCNick.text();
    s.usePlayerColor = pref_usePlayerColor.checked();
    s.DoHTTP = pref_DoHTTP.checked();
    s.UTINIBackup = pref_UTINIBackup.checked();
    s.AutoPingFavs = pref_AutoPingFavs.checked();
    s.AutoSaveStats = pref_AutoSaveStats.checked();
    s.Health = pref_bQryHealth.checked();
    s.Weapon = pref_bQryWeapon.checked();
    s.Spree = pref_bQrySpree.checked();
    s.Inventory = pref_bQryInventory.checked();
    s.HostAutoUpdate = pref_AutoUpdateHost.checked();
    s.AutoInterval = toIntDef(pref_AutoPingFavsInterval.text(), 5);
    s.SaveStatsInterval = toIntDef(pref_SaveStatsInterval.text(), 60);
    s.StatsWidth = toIntDef(pref_StatsWidth.text(), 400);
    s.StatsHeight = toIntDef(pref_StatsHeight.text(), 300);
    s.Port = toIntDef(pref_IRCPort.text(), 6667);
    s.UseTLS = pref_IRCUseTLS.checked();
    s.SaslAccount = pref_IRCSaslAccount.text();
    s.SaslPassword = pref_IRCSaslPassword.text();
    s.SaslWithoutTls = pref_IRCSaslWithoutTls.checked();
    // Surrounding blanks are trimmed, the same text CheckBeforeSave validated.
    s.DiscordWebhook = tk::trimmed(pref_DiscordWebhook.text());
    s.DiscordInterval = discordIntervalOf(pref_DiscordInterval.text());
    // Accepted in the IRC window, not here.
    s.AcceptedCertificate = target.AcceptedCertificate;
    // Text that is no usable first port stores the default; CheckBeforeSave refuses such text
    // beforehand.
    s.Ports = firstLocalPort(pref_PortsBegin.text());
    s.Background = Background;
    s.Grid = Grid;
    s.Font = Font;
    s.TeamA = TeamA;
    s.TeamB = TeamB;
    s.Player = target.Player;
    target = s;
}

void TfrmPref::cmdAddMasterClick() {
    // The existing items are parsed back so the merged list can be deduplicated together with the
    // new ones.
    std::vector<serverlist::MasterAddress> masters;
    for (const std::string& item : pref_Masterservers.items()) {
        masters.push_back(serverlist::splitMasterserverURI(item));
    }
    const std::size_t before = masters.size();
    for (const serverlist::MasterAddress& master :
         serverlist::splitMasterList(txtNewMaster.text())) {
        masters.push_back(master);
    }
    // Read back as the settings will read it: each master once, at most the
    // most that are asked.
    const std::vector<serverlist::MasterAddress> kept =
        serverlist::splitMasterList(serverlist::joinMasterList(masters));
    // Items from `before` on are the new ones that were kept; the existing items are not added
    // again.
    for (std::size_t i = before; i < kept.size(); ++i) {
        pref_Masterservers.add(serverlist::masterName(kept[i]));
    }
    // Selects the last master added; when nothing was added, the selection stays as it was.
    if (kept.size() > before) {
        pref_Masterservers.setItemIndex(static_cast<int>(kept.size()) - 1);
    }
    // The input box is cleared even when nothing was kept.
    txtNewMaster.setText({});
}

void TfrmPref::cmdRemoveMasterClick() {
    const int index = pref_Masterservers.itemIndex();
    pref_Masterservers.remove(index);
    // Selects the item that moved into the removed place, or the new last item when the last one
    // was removed.
    pref_Masterservers.setItemIndex(std::min(index, pref_Masterservers.count() - 1));
}

void TfrmPref::cmdMasterUpClick() {
    const int index = pref_Masterservers.itemIndex();
    pref_Masterservers.move(index, index - 1);
}

void TfrmPref::cmdMasterDownClick() {
    const int index = pref_Masterservers.itemIndex();
    pref_Masterservers.move(index, index + 1);
}

void TfrmPref::pref_QueryIntervalExit() {
    pref_QueryInterval.setText(checkedQueryInterval(pref_QueryInterval.text()));
}

void TfrmPref::pref_QueryTimeoutExit() {
    const std::string& text = pref_QueryTimeout.text();
    // The timeout box shows the value that will be used, e.g. "0" becomes "1000".
    pref_QueryTimeout.setText(checkedNumberText(text, queryTimeoutOf(text)));
}

void TfrmPref::pref_PingIntervalExit() {
    const std::string& text = pref_PingInterval.text();
    pref_PingInterval.setText(checkedNumberText(text, pingIntervalOf(text)));
}

bool TfrmPref::CheckBeforeSave() {
    // Enter saves from the box the user is in, which was never left.
    pref_QueryIntervalExit();
    pref_QueryTimeoutExit();
    pref_PingIntervalExit();
    // A refused port or webhook returns false, which brings the dialog back for correction.
    if (!isFirstLocalPort(pref_PortsBegin.text())) {
        m_platform.showMessage(kFirstLocalPortRefused);
        return false;
    }
    const std::string_view webhook = tk::trimmed(pref_DiscordWebhook.text());
    std::string why;
    // An empty webhook is allowed; any other one must parse, or the parser's reason is shown.
    if (!webhook.empty() && !discord::parseWebhookAddress(webhook, &why)) {
        m_platform.showMessage(why);
        return false;
    }
    // Reached only when saving goes ahead, this normalises the interval box, e.g. "2000" becomes
    // "0".
    pref_DiscordInterval.setText(std::to_string(discordIntervalOf(pref_DiscordInterval.text())));
    return true;
}

void TfrmPref::pref_PortsBeginChange() {
    txtPortsEnd.setText(lastLocalPortText(pref_PortsBegin.text()));
}

void TfrmPref::pref_IRCUseTLSClick() {
    const std::int32_t port = tk::toIntDef(pref_IRCPort.text(), 6667);
    // Only the two standard ports are swapped, so a custom port survives. Text that is no number
    // counts as 6667 and becomes 6697 when TLS is turned on.
    if (pref_IRCUseTLS.checked() && port == 6667) {
        pref_IRCPort.setText("6697");
    } else if (!pref_IRCUseTLS.checked() && port == 6697) {
        pref_IRCPort.setText("6667");
    }
}

void TfrmPref::pickColour(tk::Color& member) {
    // A cancelled picker leaves the colour unchanged.
    if (!colorpicker.execute(m_platform)) {
        return;
    }
    member = colorpicker.color();
    // Redraws the preview so the new colour shows at once.
    TabSheet6Show();
}

void TfrmPref::cmd_colBackgroundClick() {
    pickColour(Background);
}

void TfrmPref::cmd_colredClick() {
    pickColour(TeamA);
}

void TfrmPref::cmd_colblueClick() {
    pickColour(TeamB);
}

void TfrmPref::cmd_colGridClick() {
    pickColour(Grid);
}

void TfrmPref::cmd_colFontClick() {
    pickColour(Font);
}

// Paints the preview shapes from the dialog's colour members.
void TfrmPref::TabSheet6Show() {
    gfx_background.setBrushColor(Background);
    gfx_background.setPenColor(Background); // no outline
    gfx_line.setPenColor(Grid);
    gfx_red.setPenColor(TeamA);
    gfx_blue.setPenColor(TeamB);
    gfx_label1.setFontColor(Font);
    gfx_label2.setFontColor(Font);
}

} // namespace app
