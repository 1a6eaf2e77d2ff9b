/*
 * Keeps the buddy list and matches it against survey replies. load reads the patterns and the
 * alert switch from the settings document, and store writes the whole section back and saves it;
 * the add and remove actions change the list and store at once. playersSeen records each buddy's
 * last sighting and the tick he was seen on each server in present, and calls appeared when he is
 * new on a server, which may raise a tray notification. showTimer drops stale present entries and
 * redraws the rows. Row 0 of the table holds the headers, so buddy i is data row i + 1.
 */
#include "favourites/Buddies.h"

#include "settings/SettingsFile.h"
#include "toolkit/Ascii.h"
#include "toolkit/HostPort.h"
#include "toolkit/LocalTime.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <utility>

namespace favourites {

namespace {

std::string keyOf(const query::SurveyTarget& target) {
    return tk::hostPortKey(target.host, target.port);
}

// Keys count from 1, so buddy 0 is stored as "Buddy1"; load and store both use this, so they
// agree.
std::string buddyKey(std::size_t i) {
    return "Buddy" + std::to_string(i + 1);
}

} // namespace

Buddies::Buddies(tk::Platform& platform, cfg::SettingsFile& settingsFile, tk::TrayIcon& trayicon)
    : actAddBuddy("Edit", "Add buddy", "Adds the name or pattern typed to the buddies"),
      actRemoveBuddy("Edit", "Remove buddy", "Removes the selected buddy"),
      showTimer(platform, kShowIntervalMs), m_platform(platform), m_settingsFile(settingsFile),
      m_trayicon(trayicon) {
    const char* headers[] = {"Buddy", "Status", "Server", "Map", "Seen"};
    const int widths[] = {120, 70, 200, 100, 110};
    for (int c = 0; c < 5; ++c) {
        buddytable.setCell(c, 0, headers[c]);
        buddytable.setColWidth(c, widths[c]);
    }
    chkBuddyAlerts.setChecked(true);
}

void Buddies::wire() {
    actAddBuddy.onExecute = [this] { actAddBuddyExecute(); };
    actRemoveBuddy.onExecute = [this] { actRemoveBuddyExecute(); };
    chkBuddyAlerts.changed.connect([this] { chkBuddyAlertsClick(); });
    showTimer.onTimer = [this] { showTimerTimer(); };
    showTimer.setEnabled(true);
}

void Buddies::load() {
    const tk::IniFile& ini = m_settingsFile.document();
    // m_loading makes chkBuddyAlertsClick return at once if setChecked fires changed, so the
    // settings being read are not stored back midway.
    m_loading = true;
    chkBuddyAlerts.setChecked(ini.readBool(kSection, "Alerts", true));
    m_loading = false;
    m_buddies.clear();
    // A negative Count reads no buddies, and one above kMaxBuddies reads 200. Empty patterns are
    // skipped, so the later ones move up and the next store numbers them again.
    const std::int32_t stored = ini.readInteger(kSection, "Count", 0);
    const auto count = static_cast<std::size_t>(
        std::clamp<std::int32_t>(stored, 0, static_cast<std::int32_t>(kMaxBuddies)));
    for (std::size_t i = 0; i < count; ++i) {
        query::NamePattern pattern(ini.readString(kSection, buddyKey(i), ""));
        if (!pattern.empty()) {
            m_buddies.push_back({std::move(pattern), {}, {}, {}});
        }
    }
    showRows();
}

const std::string& Buddies::pattern(std::size_t i) const {
    return m_buddies.at(i).pattern.text();
}

const std::optional<BuddySighting>& Buddies::lastSeen(std::size_t i) const {
    return m_buddies.at(i).last;
}

bool Buddies::playing(std::size_t i) const {
    const Buddy& buddy = m_buddies.at(i);
    // The tick counts are unsigned, so the difference stays right when the counter wraps around.
    return buddy.last && m_platform.tickCount() - buddy.last->tick <= kNotSeenAfterMs;
}

void Buddies::playersSeen(const query::SurveyTarget& target,
                          const std::vector<query::ListedPlayer>& players) {
    const std::uint32_t now = m_platform.tickCount();
    const std::string key = keyOf(target);
    for (std::size_t i = 0; i < m_buddies.size(); ++i) {
        Buddy& buddy = m_buddies[i];
        // Only the first matching player on a server counts, and his name becomes the sighting's
        // player.
        const auto match = std::ranges::find_if(players, [&](const query::ListedPlayer& player) {
            return buddy.pattern.matches(player.name);
        });
        if (match == players.end()) {
            // No match on this server: the server leaves present, and the row is redrawn only if
            // he had been there.
            if (buddy.present.erase(key) != 0) {
                showRow(i);
            }
            continue;
        }
        const auto there = buddy.present.find(key);
        // An entry older than kNotSeenAfterMs counts as absent even before showTimer removes it,
        // so a return after, say, 11 minutes alerts again.
        const bool wasThere =
            there != buddy.present.end() && now - there->second <= kNotSeenAfterMs;
        buddy.present[key] = now;
        buddy.last = BuddySighting{match->name, target, now, m_platform.wallClockMs()};
        if (!wasThere) {
            appeared(buddy, target, match->name, now);
        }
        showRow(i);
    }
}

void Buddies::appeared(Buddy& buddy, const query::SurveyTarget& target, const std::string& player,
                       std::uint32_t now) {
    if (!chkBuddyAlerts.checked()) {
        return;
    }
    // For example, alerted at tick 1,000,000 and new on a server at 1,200,000: the gap of 200,000
    // is below 300,000, so no notification is shown and alerted keeps its old tick.
    if (buddy.alerted && now - *buddy.alerted < kAlertGapMs) {
        return;
    }
    buddy.alerted = now;
    // Only the latest notification's server is kept, so a click on an older notification watches
    // the server of the last one.
    m_alertServer = target;
    m_trayicon.showMessage("Buddy online", player + " joined " + target.server,
                           [this] { trayMessageClicked(); });
}

void Buddies::trayMessageClicked() {
    if (m_alertServer && onWatch) {
        onWatch(*m_alertServer);
    }
}

void Buddies::showTimerTimer() {
    const std::uint32_t now = m_platform.tickCount();
    for (Buddy& buddy : m_buddies) {
        // The rows are redrawn even if nothing was removed, so Status turns "Not seen" once
        // playing() turns false.
        std::erase_if(buddy.present,
                      [now](const auto& entry) { return now - entry.second > kNotSeenAfterMs; });
    }
    showRows();
}

void Buddies::showRows() {
    // One row more than there are buddies, for the header row.
    buddytable.setRowCount(static_cast<int>(m_buddies.size()) + 1);
    for (std::size_t i = 0; i < m_buddies.size(); ++i) {
        showRow(i);
    }
}

void Buddies::showRow(std::size_t i) {
    // displayRow finds where a sorted table shows the data row.
    const int row = buddytable.displayRow(static_cast<int>(i) + 1);
    const Buddy& buddy = m_buddies[i];
    if (!buddy.last) {
        buddytable.setRow(row, {buddy.pattern.text(), kNotSeen, "", "", ""});
        return;
    }
    const BuddySighting& last = *buddy.last;
    buddytable.setRow(row, {buddy.pattern.text(), playing(i) ? kPlaying : kNotSeen,
                            last.server.server, last.server.map, seenText(last.wallMs)});
}

std::string Buddies::seenText(std::int64_t wallMs) const {
    const tk::LocalTime seen = tk::localTimeOf(wallMs);
    const tk::LocalTime today = tk::localTimeOf(m_platform.wallClockMs());
    // A sighting from today shows only the hour and minute; any other day adds the date.
    if (tk::dateText(seen) == tk::dateText(today)) {
        return tk::hourMinuteText(seen);
    }
    return tk::dateText(seen) + " " + tk::hourMinuteText(seen);
}

void Buddies::actAddBuddyExecute() {
    query::NamePattern pattern(txtBuddy.text());
    if (pattern.empty()) {
        m_platform.showMessage("Type a name or a pattern first.");
        return;
    }
    // The pattern text is compared ignoring ASCII case, so "ragnar" is refused while "Ragnar" is a
    // buddy.
    const bool known = std::ranges::any_of(m_buddies, [&](const Buddy& buddy) {
        return tk::equalsIgnoreAsciiCase(buddy.pattern.text(), pattern.text());
    });
    if (known) {
        m_platform.showMessage("Is already a buddy");
        return;
    }
    if (m_buddies.size() >= kMaxBuddies) {
        m_platform.showMessage("The list holds " + std::to_string(kMaxBuddies) +
                               " buddies, as many as it can.");
        return;
    }
    m_buddies.push_back({std::move(pattern), {}, {}, {}});
    txtBuddy.setText("");
    showRows();
    store();
}

void Buddies::actRemoveBuddyExecute() {
    const int row = buddytable.selectedRow();
    // The header row, or no selection: nothing to remove.
    if (row < buddytable.fixedRows()) {
        return;
    }
    const int dataRow = buddytable.dataRow(row);
    if (dataRow < 1 || dataRow > static_cast<int>(m_buddies.size())) {
        return;
    }
    m_buddies.erase(m_buddies.begin() + (dataRow - 1));
    showRows();
    store();
}

void Buddies::chkBuddyAlertsClick() {
    if (m_loading) {
        return;
    }
    // Stores only when the switch differs from what the document holds.
    if (m_settingsFile.document().readBool(kSection, "Alerts", true) != chkBuddyAlerts.checked()) {
        store();
    }
}

void Buddies::store() {
    tk::IniFile& ini = m_settingsFile.document();
    // Erasing the section first removes the keys of buddies beyond the new count, which would
    // otherwise stay in the file.
    ini.eraseSection(kSection);
    ini.writeBool(kSection, "Alerts", chkBuddyAlerts.checked());
    for (std::size_t i = 0; i < m_buddies.size(); ++i) {
        ini.writeString(kSection, buddyKey(i), m_buddies[i].pattern.text());
    }
    ini.writeInteger(kSection, "Count", static_cast<std::int32_t>(m_buddies.size()));
    if (!m_settingsFile.save()) {
        m_platform.showMessage("Buddies could not be saved!");
    }
}

} // namespace favourites
