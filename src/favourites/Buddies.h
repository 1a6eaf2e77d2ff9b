#pragma once

#include "query/PlayerNames.h"
#include "query/PlayerSurvey.h"
#include "query/Records.h"
#include "toolkit/Action.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Timer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cfg {
class SettingsFile;
}
namespace tk {
class Platform;
}

namespace favourites {

// Where a buddy was seen last.
struct BuddySighting {
    std::string player; // his name there, without colour codes
    query::SurveyTarget server;
    std::uint32_t tick = 0;  // the tick count then
    std::int64_t wallMs = 0; // the wall clock then, for the screen
};

// The buddies: names or patterns of players ("Ragnar", "[SK]*" for a clan)
// kept in the settings file's section "Buddies". Every players reply of the
// favourites refresh and of the sweep (whoever asked) is looked through:
// each buddy shows where he was seen last; when he turns up on a server
// where he was not, the tray says so ("Ragnar joined Skarvell Lab"), at most
// once per buddy in kAlertGapMs and only while chkBuddyAlerts is on; a click
// on that notification watches the server. A buddy matched on no server for
// kNotSeenAfterMs shows as not seen.
class Buddies {
public:
    static constexpr std::uint32_t kAlertGapMs = 5 * 60 * 1000;
    static constexpr std::uint32_t kNotSeenAfterMs = 10 * 60 * 1000;
    // How often the rows are brought up to date between replies.
    static constexpr int kShowIntervalMs = 10 * 1000;
    static constexpr std::size_t kMaxBuddies = 200;
    static constexpr std::string_view kSection = "Buddies";
    static constexpr const char* kNotSeen = "Not seen";
    static constexpr const char* kPlaying = "Playing";

    Buddies(tk::Platform& platform, cfg::SettingsFile& settingsFile, tk::TrayIcon& trayicon);
    Buddies(const Buddies&) = delete;
    Buddies& operator=(const Buddies&) = delete;

    // Installs the handlers of the actions, the check box, the timer and the
    // tray's notification.
    void wire();
    // Reads the list and the alert switch from the settings document.
    void load();

    // A server's players, as a survey brought them.
    void playersSeen(const query::SurveyTarget& target,
                     const std::vector<query::ListedPlayer>& players);
    [[nodiscard]] bool any() const { return !m_buddies.empty(); }
    [[nodiscard]] std::size_t count() const { return m_buddies.size(); }
    [[nodiscard]] const std::string& pattern(std::size_t i) const;
    [[nodiscard]] const std::optional<BuddySighting>& lastSeen(std::size_t i) const;
    // Seen on a server within kNotSeenAfterMs.
    [[nodiscard]] bool playing(std::size_t i) const;

    // "Add buddy": the name or pattern in txtBuddy.
    void actAddBuddyExecute();
    // "Remove buddy": the buddy of the table's selected row.
    void actRemoveBuddyExecute();
    // The check box changed: stores the switch.
    void chkBuddyAlertsClick();
    // A click on the tray's notification: watches its server.
    void trayMessageClicked();
    // Brings the rows up to date (a buddy not seen for long turns "Not seen").
    void showTimerTimer();

    // Watches a server the survey asked, if its slot still holds it; set by
    // the main window.
    std::function<void(const query::SurveyTarget&)> onWatch;

    // Buddy, Status, Server, Map, Seen.
    tk::StringGrid buddytable{5, 1, 0, 1};
    tk::Edit txtBuddy;
    tk::Action actAddBuddy;
    tk::Action actRemoveBuddy;
    tk::CheckBox chkBuddyAlerts{"Notify when a buddy joins a server",
                                "A notification in the tray, at most one per buddy in 5 minutes"};
    tk::Timer showTimer;

private:
    struct Buddy {
        query::NamePattern pattern;
        std::optional<BuddySighting> last;
        // The servers ("host:port") he is on, with the tick he was seen there.
        std::unordered_map<std::string, std::uint32_t> present;
        std::optional<std::uint32_t> alerted;
    };

    void appeared(Buddy& buddy, const query::SurveyTarget& target, const std::string& player,
                  std::uint32_t now);
    void showRows();
    void showRow(std::size_t i);
    [[nodiscard]] std::string seenText(std::int64_t wallMs) const;
    void store();

    tk::Platform& m_platform;
    cfg::SettingsFile& m_settingsFile;
    tk::TrayIcon& m_trayicon;
    std::vector<Buddy> m_buddies;
    // The server of the last notification.
    std::optional<query::SurveyTarget> m_alertServer;
    bool m_loading = false;
};

} // namespace favourites
