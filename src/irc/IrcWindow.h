#pragma once

#include "irc/Bot.h"
#include "irc/IrcMessage.h"

#include "settings/SettingsBlock.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/ListBox.h"
#include "toolkit/Memo.h"
#include "toolkit/Menu.h"
#include "toolkit/Platform.h"
#include "toolkit/TrackBar.h"
#include "war/WarRecord.h"

#include <memory>
#include <string>

namespace irc {

// The IRC window: the view of an IRC bot it does not own. Its boxes are
// what the bot connects with; its history pane, status bar, list of extra
// channels and certificate box follow the bot.
class Tircform {
public:
    // Panels of the status bar.
    enum Panel { kIntervalPanel = 1, kStatePanel = 3, kReportsPanel = 5, kQueriesPanel = 7 };

    Tircform(tk::Platform& platform, Bot& bot);
    Tircform(const Tircform&) = delete;
    Tircform& operator=(const Tircform&) = delete;

    // Fills the connection boxes and configures the bot with the TLS and
    // login settings of the main window, empty ones included; the report
    // interval and the kidnapping box stay as they are.
    void TakeSettings(const cfg::SettingsBlock& settings);
    // Hands the war record to the bot's reporter.
    void TakeWarRecord(const war::WarRecord& record) { bot.TakeWarRecord(record); }
    void AddHistory(std::string line);
    // The receive rules of the bot, for one line from the server.
    void ircLine(const std::string& line, const IrcMessage& message) { bot.ircLine(line, message); }

    // Handlers.
    void FormCreate();
    // Always allows the close; the window is hidden, not destroyed.
    bool FormCloseQuery();
    void cmdConnectClick();
    void cmdSendClick();
    void cmdChangeNickClick();
    void Add1Click();
    void Remove1Click();
    void Removeall1Click();
    void timeselectChange();
    void chkUseTLSClick();
    void chkAcceptCertificateClick();

    Bot& bot;

    // --- Controls -------------------------------------------------------
    tk::Form form{"IRC War reporting", 540, 357};
    tk::Label lblIRCHost{"IRC Server"};
    tk::Edit txtIRCHost;
    tk::Label lblIRCPort{"Port"};
    tk::Edit txtIRCPort;
    tk::Button cmdConnect{"Connect"};
    tk::Label lblChannel{"Channel"};
    tk::Edit txtChannel;
    tk::Label lblNick{"Nick"};
    tk::Edit txtNick;
    tk::Button cmdChangeNick{"Change"};
    tk::CheckBox chkUseTLS{"Use TLS"};
    tk::CheckBox chkAcceptCertificate{"Accept this server's certificate"};
    tk::Label lblCertificate; // the fingerprint of the certificate on offer
    tk::Memo IRCHistory;
    tk::Edit txtSend;
    tk::Button cmdSend{"Send"};
    tk::ListBox nappings; // the bot's extra channels
    std::shared_ptr<tk::Menu> popnaps;
    tk::CheckBox allowNaps{"Allow kidnapping?"};
    tk::TrackBar timeselect{Bot::kMinReportSeconds, Bot::kMaxReportSeconds, 60};
    tk::Label lblTimeTop{"10 sec"};
    tk::Label lblTimeBottom{"5 min"};
    tk::StatusBar statusbar;

private:
    void wire();
    void follow();
    void buildMenu();
    // The bot's values with those of the boxes.
    [[nodiscard]] BotSettings boxSettings() const;
    void showCertificate();
    void showSettings();
    void showChannels();

    tk::Platform& m_platform;
    bool m_filling = false; // the program sets the boxes: no click
};

} // namespace irc
