/*
 * Tests the buddy list: names or clan patterns are added through the add action, and sightings are
 * reported as player lists seen on a server. A rig wires and loads Buddies against a fake
 * platform, a temporary settings file and a tray icon. It collects the text of every tray message
 * so a test can count notifications. Other tests drive the fake clock to check the five-minute
 * notification limit and the "Not seen" timeout, and read the settings file back to check what is
 * persisted.
 */
#include "favourites/Buddies.h"

#include "settings/SettingsFile.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "toolkit/Controls.h"
#include "toolkit/LocalTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using favourites::Buddies;
using query::ListedPlayer;
using query::SurveyTarget;

// One minute in milliseconds. The stepped test multiplies its minute marks by this to get clock
// advances.
constexpr std::uint32_t kMinute = 60 * 1000;

// Builds the target for server n: address 192.0.2.n, port 7778, source Favourites and slot n. The
// name is picked from the table, so n must be 0 to 3. Slot 0 gets an empty name.
SurveyTarget server(int n) {
    // Name 1 contains a " | " on purpose, so the notification and table texts are checked with a
    // separator inside the server name.
    const std::string names[] = {"", "Skarvell Lab | Live CTF 469", "Lab Two", "Lab Three"};
    return {"192.0.2." + std::to_string(n),
            7778,
            query::WatchSource::Favourites,
            n,
            names[n],
            "CTF-Face"};
}

// The members are initialised in declaration order, and buddies takes the platform, the file and
// the tray icon. Those three must therefore stay declared above it.
struct BuddiesRig {
    fake::FakePlatform platform;
    fake::TempFolder folder;
    cfg::SettingsFile file{folder.file("skarvell.ini")};
    tk::TrayIcon trayicon;
    Buddies buddies{platform, file, trayicon};
    std::vector<std::string> notes;

    // Wires and loads before anything else, so the add action and the settings exist. The message
    // handler is connected before any name is added. The names go through add, the same path a
    // user takes.
    explicit BuddiesRig(const std::vector<std::string>& names = {}) {
        buddies.wire();
        buddies.load();
        // Records the text of every shown tray message. The size of notes is the number of
        // notifications.
        trayicon.messageShown.connect([this] { notes.push_back(trayicon.messageText()); });
        for (const std::string& name : names) {
            add(name);
        }
    }
    // Types a name into the box and runs the add action, as a user would. Refusals show up in
    // platform.messages.
    void add(const std::string& name) {
        buddies.txtBuddy.setText(name);
        buddies.actAddBuddy.execute();
    }
    // Each player gets zero for both numeric fields, because only the names matter for matching
    // buddies.
    void see(int n, const std::vector<std::string>& names) {
        std::vector<ListedPlayer> players;
        for (const std::string& name : names) {
            players.push_back({name, 0, 0});
        }
        buddies.playersSeen(server(n), players);
    }
    void advance(std::uint32_t ms) { platform.clock.advance(ms); }
    // Reads every column of table row r. Row 1 holds the first buddy in these tests.
    [[nodiscard]] std::vector<std::string> row(int r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < buddies.buddytable.colCount(); ++c) {
            cells.push_back(buddies.buddytable.cell(c, r));
        }
        return cells;
    }
};

// Matching ignores case: "ragnar" is seen for the buddy "Ragnar". The notification quotes the name
// as it was seen, not as it was typed.
TEST(Buddies, ABuddyTurningUpOnAServerIsAnnouncedOnceAndShownWhereSeen) {
    BuddiesRig rig({"Ragnar", "[SK]*"});
    EXPECT_EQ(rig.row(1), (std::vector<std::string>{"Ragnar", "Not seen", "", "", ""}));
    rig.see(1, {"Vex", "ragnar"});
    EXPECT_EQ(rig.notes, std::vector<std::string>{"ragnar joined Skarvell Lab | Live CTF 469"});
    EXPECT_EQ(rig.trayicon.messageTitle(), "Buddy online");
    // The last-seen column shows the local hour and minute of the wall clock at the moment of the
    // sighting.
    const std::string when = tk::hourMinuteText(tk::localTimeOf(rig.platform.wallClockMs()));
    EXPECT_EQ(rig.row(1),
              (std::vector<std::string>{"Ragnar", "Playing", "Skarvell Lab | Live CTF 469",
                                        "CTF-Face", when}));
    // "[SK]*" has not matched yet, because neither "Vex" nor "ragnar" carries the tag.
    EXPECT_EQ(rig.row(2)[1], "Not seen");
    // Still there at the next look: nothing new.
    rig.advance(30 * 1000);
    rig.see(1, {"Ragnar"});
    EXPECT_EQ(rig.notes.size(), 1u);
    // A clan pattern: two of them arrive together, one notification.
    rig.see(2, {"[SK]Vex", "[sk]Nova", "Ragnar"});
    EXPECT_EQ(rig.notes.size(), 2u);
    EXPECT_EQ(rig.notes.back(), "[SK]Vex joined Lab Two");
    // Ragnar on a second server is a new place, but within five minutes of
    // his last notification.
    EXPECT_EQ(rig.row(1)[2], "Lab Two");

    // A click on the notification watches the server it named.
    std::vector<int> watched;
    // onWatch receives the target named by the last notification, which is Lab Two, slot 2.
    rig.buddies.onWatch = [&](const SurveyTarget& t) { watched.push_back(t.slot); };
    rig.trayicon.messageClick();
    EXPECT_EQ(watched, std::vector<int>{2});
}

// Steps through minutes since the first sighting. A notification is allowed again once five
// minutes have passed since the last one; exactly five minutes, as at minute 5, is enough.
// Absences, returns and server changes inside the window stay quiet.
TEST(Buddies, AtMostOneNotificationPerBuddyInFiveMinutes) {
    BuddiesRig rig({"Ragnar"});
    struct Step {
        std::uint32_t atMinute; // since the first
        int server;
        bool present;
        bool announced;
    };
    const Step steps[] = {
        {0, 1, true, true},   // first seen
        {1, 1, false, false}, // left
        {2, 1, true, false},  // back within five minutes: quiet
        {4, 2, true, false},  // another server, still within five
        {5, 3, true, true},   // five minutes after the last one
        {6, 1, false, false}, // gone from server 1 ...
        {11, 1, true, true},  // ... and back after the next five
    };
    std::uint32_t now = 0;
    std::size_t expected = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.atMinute);
        // Advances only by the difference from the previous mark, so the clock lands exactly on
        // each absolute minute.
        rig.advance(step.atMinute * kMinute - now);
        now = step.atMinute * kMinute;
        // An absence is reported as a listing of the same server that holds only "Vex".
        rig.see(step.server, step.present ? std::vector<std::string>{"Ragnar"}
                                          : std::vector<std::string>{"Vex"});
        expected += step.announced ? 1 : 0;
        EXPECT_EQ(rig.notes.size(), expected);
    }
}

TEST(Buddies, NotSeenAfterTenMinutesOnNoServer) {
    BuddiesRig rig({"Ragnar"});
    rig.see(1, {"Ragnar"});
    // One show interval short of the timeout, the buddy still counts as playing. Two more
    // intervals carry the clock one interval past kNotSeenAfterMs.
    rig.advance(Buddies::kNotSeenAfterMs - Buddies::kShowIntervalMs);
    EXPECT_EQ(rig.row(1)[1], "Playing");
    // playing takes a 0-based buddy index. Index 0 is shown in table row 1.
    EXPECT_TRUE(rig.buddies.playing(0));
    rig.advance(Buddies::kShowIntervalMs + Buddies::kShowIntervalMs);
    EXPECT_FALSE(rig.buddies.playing(0));
    // Where he was last seen stays.
    EXPECT_EQ(rig.row(1)[1], "Not seen");
    EXPECT_EQ(rig.row(1)[2], "Skarvell Lab | Live CTF 469");
    // Back after that long: he joined again, and it is said.
    rig.see(1, {"Ragnar"});
    EXPECT_EQ(rig.notes.size(), 2u);
    EXPECT_EQ(rig.row(1)[1], "Playing");
}

// The duplicate check ignores case, so "ragnar" is refused. A name of blanks only is refused too.
TEST(Buddies, TheListAndTheSwitchAreKeptInTheSettingsFile) {
    BuddiesRig rig({"Ragnar", "[SK]*"});
    rig.add("ragnar");
    EXPECT_EQ(rig.platform.messages, std::vector<std::string>{"Is already a buddy"});
    rig.add("   ");
    EXPECT_EQ(rig.platform.messages.back(), "Type a name or a pattern first.");
    rig.add("Vex");
    // Row 1 is "Ragnar". Removing it leaves "[SK]*" and "Vex".
    rig.buddies.buddytable.setSelectedRow(1);
    rig.buddies.actRemoveBuddy.execute();
    rig.buddies.chkBuddyAlerts.setChecked(false);
    EXPECT_EQ(rig.row(1)[0], "[SK]*");
    // Switched off: nobody is announced.
    rig.see(1, {"Vex"});
    EXPECT_TRUE(rig.notes.empty());
    // The section is written with CRLF line ends: the switch, then the buddies numbered from 1,
    // then Count as the number of entries.
    EXPECT_EQ(fake::readFile(rig.folder.file("skarvell.ini")),
              "[Buddies]\r\nAlerts=0\r\nBuddy1=[SK]*\r\nBuddy2=Vex\r\nCount=2\r\n");

    // What the next start reads; an empty entry is left out.
    fake::writeFile(rig.folder.file("skarvell.ini"),
                    "[Buddies]\r\nAlerts=0\r\nBuddy1=[SK]*\r\nBuddy2=\r\nBuddy3=Vex\r\n"
                    "Count=3\r\n");
    // The file is loaded before Buddies is built, and wire comes before load, the same order the
    // rig uses. The empty Buddy2 is skipped, so Count=3 gives two patterns.
    cfg::SettingsFile file(rig.folder.file("skarvell.ini"));
    ASSERT_TRUE(file.load());
    tk::TrayIcon tray;
    Buddies buddies(rig.platform, file, tray);
    buddies.wire();
    buddies.load();
    ASSERT_EQ(buddies.count(), 2u);
    EXPECT_EQ(buddies.pattern(0), "[SK]*");
    EXPECT_EQ(buddies.pattern(1), "Vex");
    EXPECT_FALSE(buddies.chkBuddyAlerts.checked());
}

} // namespace
