/*
 * Tircform is the bot's window: edit boxes for server, port, channel and nick, a channel list with
 * its popup menu, the history list and a status bar. Clicks and box changes reach the Bot as
 * calls, and the Bot's signals come back to update the history, status panels, channel list,
 * settings controls and certificate box. While the window sets its own controls from bot state,
 * m_filling is true and the change handlers pass nothing back, so a value shown is not stored or
 * sent again. The constructor fills controls before wire() connects their handlers, and
 * TakeSettings loads a stored settings block into the boxes and the bot.
 */
#include "irc/IrcWindow.h"

#include "irc/HomePage.h"
#include "irc/IrcText.h"

#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace irc {

namespace {

constexpr std::uint16_t kDefaultPort = 6667;
constexpr std::uint16_t kTlsPort = 6697;
constexpr const char* kNotAChannel = "This is not a valid channel";

std::vector<tk::StatusBar::Panel> statusPanels() {
    using P = tk::StatusBar::Panel;
    using A = tk::StatusBar::Align;
    // Caption panels alternate with value panels; the value texts here show until the bot first
    // reports a state or a count.
    return {P{"Report interval", 100, A::Left, true, false},
            P{"60 sec", 50, A::Left, true, false},
            P{"Status", 50, A::Left, true, false},
            P{"offline", 100, A::Left, true, false},
            P{"Reports", 50, A::Left, true, false},
            P{"0", 50, A::Right, true, false},
            P{"Queries", 50, A::Left, true, false},
            P{"0", 50, A::Right, true, false},
            P{"", 50, A::Left, false, false}};
}

std::uint16_t portOf(std::string_view text) {
    const std::int32_t port = tk::toIntDef(text, kDefaultPort);
    // Port text out of 1..65535, such as "0" or "70000", falls back to 6667.
    return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : kDefaultPort;
}

} // namespace

Tircform::Tircform(tk::Platform& platform, Bot& ircBot)
    : bot(ircBot), statusbar(statusPanels()), m_platform(platform) {
    // These first values are set before wire() and follow(), so no handler sends them back to the
    // bot.
    allowNaps.setChecked(bot.settings().allowKidnap);
    timeselect.setPosition(bot.settings().reportIntervalSeconds);
    // The accept box stays off until a certificate has been offered (TakeSettings,
    // showCertificate).
    chkAcceptCertificate.setEnabled(false);
    buildMenu();
    wire();
    follow();
    FormCreate();
}

void Tircform::buildMenu() {
    popnaps = std::make_shared<tk::Menu>();
    popnaps->name = "popnaps";
    popnaps->items = {tk::MenuItem::command("Add channel", "", [this] { Add1Click(); }),
                      tk::MenuItem::command("Remove channel", "", [this] { Remove1Click(); }),
                      tk::MenuItem::command("Remove all", "", [this] { Removeall1Click(); })};
}

void Tircform::wire() {
    cmdConnect.onClick = [this] { cmdConnectClick(); };
    cmdSend.onClick = [this] { cmdSendClick(); };
    cmdChangeNick.onClick = [this] { cmdChangeNickClick(); };
    timeselect.onChange = [this] { timeselectChange(); };
    chkUseTLS.changed.connect([this] { chkUseTLSClick(); });
    chkAcceptCertificate.changed.connect([this] { chkAcceptCertificateClick(); });
    allowNaps.changed.connect([this] {
        if (!m_filling) {
            bot.setAllowKidnap(allowNaps.checked());
        }
    });
    // Messages go to the channel in the box, also before the next Connect.
    txtChannel.changed.connect([this] { bot.setChannel(txtChannel.text()); });
}

void Tircform::follow() {
    bot.log.connect([this](const std::string& line) { AddHistory(line); });
    // What the bot did not act on shows between two "???".
    bot.chat.connect([this](const std::string& line) {
        AddHistory("???");
        AddHistory(line);
        AddHistory("???");
    });
    bot.stateChanged.connect([this] { statusbar.setPanelText(kStatePanel, bot.stateText()); });
    bot.countsChanged.connect([this] {
        statusbar.setPanelText(kReportsPanel, std::to_string(bot.reportsCount));
        statusbar.setPanelText(kQueriesPanel, std::to_string(bot.queriesCount));
    });
    bot.channelsChanged.connect([this] { showChannels(); });
    bot.settingsChanged.connect([this] { showSettings(); });
    bot.certificateOffered.connect([this](const std::string&) { showCertificate(); });
}

void Tircform::FormCreate() {
    statusbar.setPanelText(kIntervalPanel,
                           std::to_string(bot.settings().reportIntervalSeconds) + " sec");
}

void Tircform::TakeSettings(const cfg::SettingsBlock& settings) {
    // While the boxes fill, the TLS handler neither swaps the port nor stores the setting again.
    m_filling = true;
    txtChannel.setText(settings.channel.str());
    txtIRCHost.setText(settings.server.str());
    txtIRCPort.setText(std::to_string(settings.Port));
    txtNick.setText(settings.nickname.str());
    chkUseTLS.setChecked(settings.UseTLS);
    m_filling = false;
    BotSettings values = botSettingsOf(settings);
    // Neither is stored for the window: they keep what the user chose.
    values.reportIntervalSeconds = timeselect.position();
    values.allowKidnap = allowNaps.checked();
    bot.configure(values);
    m_filling = true;
    const std::string& accepted = bot.settings().acceptedFingerprint;
    const std::string& offered = bot.offeredFingerprint();
    if (!accepted.empty()) {
        lblCertificate.setCaption("Certificate " + accepted);
    }
    chkAcceptCertificate.setEnabled(!offered.empty());
    // Checked only when the offered fingerprint is the one accepted; an empty accepted one never
    // counts.
    chkAcceptCertificate.setChecked(!accepted.empty() && accepted == offered);
    m_filling = false;
}

void Tircform::AddHistory(std::string line) {
    IRCHistory.add(std::move(line));
}

void Tircform::showSettings() {
    m_filling = true;
    allowNaps.setChecked(bot.settings().allowKidnap);
    timeselect.setPosition(bot.settings().reportIntervalSeconds);
    m_filling = false;
    // The interval panel follows the slider whichever way the interval changed.
    statusbar.setPanelText(kIntervalPanel,
                           std::to_string(bot.settings().reportIntervalSeconds) + " sec");
}

void Tircform::showChannels() {
    const std::vector<std::string>& wanted = bot.extraChannels();
    const std::vector<std::string>& shown = nappings.items();
    if (shown == wanted) {
        return;
    }
    // Channels added at the end, or one removed: the selection stays where
    // it was.
    if (wanted.size() > shown.size() && std::equal(shown.begin(), shown.end(), wanted.begin())) {
        for (std::size_t i = shown.size(); i < wanted.size(); ++i) {
            nappings.add(wanted[i]);
        }
        return;
    }
    if (wanted.size() + 1 == shown.size()) {
        // at is the first place the lists differ; with shown [#a, #b, #c] and wanted [#a, #c], at
        // is 1, the rest [#c] matches shown from 2, and item 1 goes.
        std::size_t at = 0;
        while (at < wanted.size() && wanted[at] == shown[at]) {
            ++at;
        }
        if (std::equal(wanted.begin() + static_cast<std::ptrdiff_t>(at), wanted.end(),
                       shown.begin() + static_cast<std::ptrdiff_t>(at) + 1)) {
            nappings.remove(static_cast<int>(at));
            return;
        }
    }
    // Any other change rebuilds the list, and the selection is lost.
    nappings.clear();
    for (const std::string& channel : wanted) {
        nappings.add(channel);
    }
}

// --- Commands ---------------------------------------------------------------

BotSettings Tircform::boxSettings() const {
    // Starting from the bot's settings keeps the fields no box shows, such as the accepted
    // fingerprint.
    BotSettings values = bot.settings();
    values.server = txtIRCHost.text();
    values.port = portOf(txtIRCPort.text());
    values.channel = txtChannel.text();
    values.nickname = txtNick.text();
    values.useTls = chkUseTLS.checked();
    values.reportIntervalSeconds = timeselect.position();
    values.allowKidnap = allowNaps.checked();
    return values;
}

void Tircform::cmdConnectClick() {
    // While active the button disconnects, and the counts start again at zero.
    if (bot.connection.active()) {
        bot.resetCounts();
        bot.close(); // without QUIT
        return;
    }
    // The boxes are applied first, so the server, port and nick as typed are the ones used.
    bot.configure(boxSettings());
    bot.connect();
}

void Tircform::cmdSendClick() {
    bot.sendTyped(txtSend.text());
}

void Tircform::cmdChangeNickClick() {
    bot.changeNick(txtNick.text());
}

void Tircform::Add1Click() {
    const std::optional<std::string> name =
        m_platform.inputQuery("Add new channel", "Enter the name of the channel:", "#");
    // A cancelled dialog gives no name and shows the same message.
    if (!name || name->size() < 2 || !isValidChannel(*name)) {
        m_platform.showMessage(kNotAChannel);
        return;
    }
    bot.addExtraChannel(*name);
}

void Tircform::Remove1Click() {
    const int index = nappings.itemIndex();
    // A negative index means nothing is selected.
    if (index < 0) {
        return;
    }
    bot.leaveExtraChannel(static_cast<std::size_t>(index));
}

void Tircform::Removeall1Click() {
    bot.leaveAllExtraChannels();
}

bool Tircform::FormCloseQuery() {
    // QUIT is sent only when active; the window closes either way.
    if (bot.connection.active()) {
        bot.quit(farewellText());
    }
    return true;
}

void Tircform::timeselectChange() {
    // Position changes made by showSettings are not passed back.
    if (!m_filling) {
        bot.setReportInterval(timeselect.position());
    }
}

// --- TLS --------------------------------------------------------------------

void Tircform::chkUseTLSClick() {
    if (m_filling) {
        return;
    }
    const bool on = chkUseTLS.checked();
    // The usual ports: 6697 with TLS, 6667 without.
    if (on && portOf(txtIRCPort.text()) == kDefaultPort) {
        txtIRCPort.setText(std::to_string(kTlsPort));
    } else if (!on && portOf(txtIRCPort.text()) == kTlsPort) {
        txtIRCPort.setText(std::to_string(kDefaultPort));
    }
    bot.storeSettings([on](cfg::SettingsBlock& s) { s.UseTLS = on; });
}

void Tircform::showCertificate() {
    // A new certificate shows unchecked; m_filling keeps that unchecking from reaching
    // acceptCertificate.
    m_filling = true;
    lblCertificate.setCaption("Certificate " + bot.offeredFingerprint());
    chkAcceptCertificate.setEnabled(true);
    chkAcceptCertificate.setChecked(false);
    m_filling = false;
}

void Tircform::chkAcceptCertificateClick() {
    if (m_filling) {
        return;
    }
    bot.acceptCertificate(chkAcceptCertificate.checked());
}

} // namespace irc
