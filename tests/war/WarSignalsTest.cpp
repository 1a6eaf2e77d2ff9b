// The war's core without a window: the status query, the war, the automatic
// war and the war's files follow each other through signals alone, and
// whoever listens, in whatever order it was wired, sees the same night.

#include "WarRig.h"

#include "query/StatusQuery.h"
#include "settings/SettingsBlock.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "war/AutoWar.h"
#include "war/ReplySteps.h"
#include "war/War.h"
#include "war/WarExport.h"
#include "war/WarPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_war::Player;
using testing_war::Reply;

constexpr std::uint16_t kLocalPort = 41000;
constexpr const char* kServerHost = "192.0.2.30";
constexpr std::uint16_t kQueryPort = 7778;

// A reply of `red` players of [SK] against `blue` of =DoA= at a level time.
Reply match(int red, int blue, int timeSeconds) {
    Reply r;
    r.timeSeconds = timeSeconds;
    for (int i = 0; i < red; ++i) {
        r.players.push_back(Player{"[SK]Red" + std::to_string(i), 0, 2 * i + timeSeconds / 50});
    }
    for (int i = 0; i < blue; ++i) {
        r.players.push_back(Player{"=DoA=Blue" + std::to_string(i), 1, i + timeSeconds / 60});
    }
    return r;
}

// A night on the lab's pattern: an automatic war over two maps (the second
// level restart with a player short stops it), then a second automatic war
// stopped by hand.
std::vector<Reply> labNight() {
    return {match(2, 2, 100), match(2, 2, 200), match(2, 2, 5),  match(2, 2, 100),
            match(2, 1, 200), match(2, 1, 8),   match(2, 2, 20), match(2, 2, 50)};
}

// The core of one night on the fake backend, with no control anywhere:
// the status query with its socket, the war, the automatic war and the
// war's files, tied together as their owner ties them.
struct Core {
    fake::FakePlatform platform;
    fake::TempFolder folder;
    cfg::SettingsBlock settings;
    std::unique_ptr<query::ServerRecords> recordsPtr = std::make_unique<query::ServerRecords>();
    query::ServerRecords& records = *recordsPtr;
    query::StatusQuery statusQuery{platform, settings, records};
    war::War war{platform, settings, records, statusQuery};
    war::AutoWar autoWar{war, records};
    war::WarExport files{platform, settings, war, std::filesystem::path(folder.path()) / "wars"};
    int replyId = 0;

    Core() {
        settings.QueryInterval = 0; // a query at every tick
        settings.AutoWar = true;
        settings.AutoWarMinPlayers = 2;
        query::ServerEntry& server = records.serverList[1];
        server.address = kServerHost;
        server.hostport = "7777";
        records.serverRows = 1;
        records.watchSource = query::WatchSource::ServerList;
        records.watchSlot = 1;
        statusQuery.wire();
        statusQuery.applySettings(kLocalPort);
        war.applySettings(settings);
        autoWar.applySettings(settings);
    }

    // The steps of the war, connected once by the owner of the query.
    void connectReplies() {
        statusQuery.replied.connect([this] { war::followReply(war, &autoWar); });
    }

    // One query goes out and the server answers it whole.
    void reply(const Reply& r) {
        platform.clock.advance(1000);
        ++replyId;
        for (const std::string& datagram : testing_war::replyDatagrams(r, replyId)) {
            statusQuery.udpsock.deliver(datagram, kServerHost, kQueryPort);
        }
    }
};

std::string changeText(const war::WarChange& change) {
    return change.by + " (" + change.why + ")";
}

// Every file of a folder and below, by its path inside, with its content.
std::map<std::string, std::string> filesIn(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(root)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), root).string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

TEST(WarCore, RunsANightWithoutAnyControlAndSaysWhoStartedAndStopped) {
    Core core;
    core.connectReplies();
    core.files.wire();
    std::vector<std::string> seen;
    core.war.started.connect(
        [&](const war::WarChange& change) { seen.push_back("started by " + changeText(change)); });
    core.war.stopped.connect([&](const war::WarNight& night, const war::WarChange& change) {
        seen.push_back("stopped by " + changeText(change) + ": " + night.scoreText());
    });
    core.war.mapFinished.connect([&](const war::WarNight&, const war::MapResult& map) {
        seen.push_back("map " + map.map + " " + std::to_string(map.teamATotal) + ":" +
                       std::to_string(map.teamBTotal));
    });
    core.autoWar.event.connect([&](const std::string& line) { seen.push_back(line); });
    std::vector<std::string> problems;
    core.files.problem.connect([&](const std::string& line) { problems.push_back(line); });

    // The query starts with the war; the first reply finds two against two.
    core.statusQuery.setWatching(true);
    ASSERT_TRUE(core.statusQuery.watching());
    for (const Reply& r : labNight()) {
        core.reply(r);
    }
    core.war.stopWar({"you", "by hand"});

    EXPECT_EQ(core.platform.sentFrom(kLocalPort).size(), labNight().size());
    EXPECT_FALSE(core.war.running());
    const std::vector<std::string> expected{
        "started by automatic war (both teams have 2 players)",
        "War started automatically: [SK] against =DoA= (2 against 2 players)",
        // The totals of each map's last reply: 4 + 6 against 3 + 4, then
        // 4 + 6 against the 3 of the blue player who stayed (the team had 3
        // before the other left: no frags went with him).
        "map CTF-Face 10:7",
        "map CTF-Face 10:3",
        "stopped by automatic war (the level ended with 2 against 1 players): [SK] 2 : 0 =DoA=",
        "War stopped automatically: the level ended with 2 against 1 players",
        "started by automatic war (both teams have 2 players)",
        "War started automatically: [SK] against =DoA= (2 against 2 players)",
        "map CTF-Face 4:1",
        "stopped by you (by hand): [SK] 1 : 0 =DoA=",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(problems.empty());
    // Both wars are in the archive, the second one last saved.
    EXPECT_EQ(core.files.archive().saved().maps.size(), 1U);
    std::size_t warFiles = 0;
    for (const auto& [name, content] : filesIn(core.files.archive().folder())) {
        warFiles += name.ends_with(".json") ? 1 : 0;
    }
    EXPECT_EQ(warFiles, 2U);
    EXPECT_TRUE(core.platform.messages.empty()); // nobody was shown anything
}

TEST(WarCore, AServerThatStopsAnsweringIsGivenUpWithoutAnyControl) {
    Core core;
    core.settings.MaxTimeout = 1;
    std::vector<bool> watching;
    std::vector<std::string> given;
    core.statusQuery.watchingChanged.connect([&](bool on) { watching.push_back(on); });
    core.statusQuery.gaveUp.connect([&](query::WatchSource source, int slot) {
        given.push_back((source == query::WatchSource::ServerList ? "list " : "favourite ") +
                        std::to_string(slot));
    });
    int timeouts = 0;
    core.statusQuery.timedOut.connect([&] { ++timeouts; });
    core.statusQuery.setWatching(true);
    core.statusQuery.setWatching(true); // already so: nothing happens
    core.platform.clock.advance(10000);
    EXPECT_EQ(timeouts, 2);
    EXPECT_EQ(watching, (std::vector<bool>{true, false}));
    EXPECT_EQ(given, (std::vector<std::string>{"list 1"}));
    EXPECT_FALSE(core.records.serverList[1].responded);
    EXPECT_FALSE(core.statusQuery.watching());
}

// What every listener of one night saw, to be compared between wirings.
struct Seen {
    std::vector<std::string> handOvers;
    std::vector<std::string> events;
    std::vector<std::string> changes;
    std::vector<std::string> page;
    std::map<std::string, std::string> archive;
    std::map<std::string, std::string> web;
    std::vector<std::string> problems;
};

// The listeners of the war, as the desktop and the reporter wire them.
enum class Listener { Steps, Page, Files, HandOver, EventLog };

// The night of labNight(), its listeners wired in the given order.
Seen nightWiredAs(const std::vector<Listener>& order) {
    Core core;
    core.settings.AutoSaveStats = true;
    const std::filesystem::path web = std::filesystem::path(core.folder.path()) / "web";
    std::filesystem::create_directories(web);
    core.settings.SaveTo = web.string();
    core.war.applySettings(core.settings);

    tk::Timer favouriteTimer{core.platform, 1500};
    tk::Label rplayer, rfrags, rinterpol, rspread, ravgfrags, ravgping;
    tk::Label bplayer, bfrags, binterpol, bspread, bavgfrags, bavgping;
    tk::Label time, timeCaption, score;
    tk::Edit teamA, teamB;
    tk::Action actWarRecord{"Server", "War recording", ""};
    tk::StringGrid maps{4, 1, 0, 1};
    tk::StatusBar statusBar{{{}, {}, {}, {}, {}}};
    war::WarPage page{core.war,
                      war::WarControls{{rplayer, rfrags, rinterpol, rspread, ravgfrags, ravgping},
                                       {bplayer, bfrags, binterpol, bspread, bavgfrags, bavgping},
                                       time,
                                       timeCaption,
                                       teamA,
                                       teamB,
                                       actWarRecord,
                                       statusBar,
                                       maps,
                                       score,
                                       favouriteTimer}};

    Seen seen;
    for (const Listener listener : order) {
        switch (listener) {
        case Listener::Steps:
            core.connectReplies();
            break;
        case Listener::Page:
            page.wire();
            break;
        case Listener::Files:
            core.files.wire();
            core.files.problem.connect(
                [&seen](const std::string& line) { seen.problems.push_back(line); });
            break;
        case Listener::HandOver:
            // Stands in for the IRC reporter's TakeWarRecord.
            core.war.recordChanged.connect([&seen](const war::WarRecord& r) {
                seen.handOvers.push_back(r.teamAName.str() + "-" + r.teamBName.str() + " " +
                                         std::to_string(r.samplesTaken()) +
                                         (r.active ? " active" : "") +
                                         (r.finished ? " finished" : ""));
            });
            break;
        case Listener::EventLog:
            core.autoWar.event.connect(
                [&seen](const std::string& line) { seen.events.push_back(line); });
            core.war.started.connect([&seen](const war::WarChange& change) {
                seen.changes.push_back("start " + changeText(change));
            });
            core.war.stopped.connect([&seen](const war::WarNight&, const war::WarChange& change) {
                seen.changes.push_back("stop " + changeText(change));
            });
            break;
        }
    }

    core.statusQuery.setWatching(true);
    for (const Reply& r : labNight()) {
        core.reply(r);
    }
    actWarRecord.execute(); // stopped by hand, on the page

    seen.page = {teamA.text(),
                 teamB.text(),
                 score.caption(),
                 time.caption(),
                 timeCaption.caption(),
                 rplayer.caption(),
                 bplayer.caption(),
                 rinterpol.caption(),
                 binterpol.caption(),
                 statusBar.panel(4).text,
                 actWarRecord.checked() ? "checked" : "unchecked"};
    for (int row = 0; row < maps.rowCount(); ++row) {
        for (int col = 0; col < maps.colCount(); ++col) {
            seen.page.push_back(maps.cell(col, row));
        }
    }
    seen.archive = filesIn(core.files.archive().folder());
    seen.web = filesIn(web);
    return seen;
}

TEST(WarCore, TheOrderOfWiringChangesNothingAnyListenerSees) {
    const Seen first = nightWiredAs(
        {Listener::Steps, Listener::Page, Listener::Files, Listener::HandOver, Listener::EventLog});
    const Seen second = nightWiredAs(
        {Listener::EventLog, Listener::HandOver, Listener::Files, Listener::Page, Listener::Steps});

    // The night itself, so that the comparison is of something.
    ASSERT_EQ(first.events.size(), 3U);
    EXPECT_EQ(first.changes,
              (std::vector<std::string>{
                  "start automatic war (both teams have 2 players)",
                  "stop automatic war (the level ended with 2 against 1 players)",
                  "start automatic war (both teams have 2 players)", "stop you (by hand)"}));
    ASSERT_FALSE(first.handOvers.empty());
    EXPECT_EQ(first.handOvers.back(), "[SK]-=DoA= 1 finished");
    EXPECT_EQ(first.page[0], "[SK]");
    EXPECT_EQ(first.page[2], "[SK] 1 : 0 =DoA=");
    EXPECT_EQ(first.page[9], "Watching");
    EXPECT_TRUE(first.problems.empty());
    EXPECT_EQ(std::count_if(first.archive.begin(), first.archive.end(),
                            [](const auto& file) { return file.first.ends_with(".json"); }),
              2);
    EXPECT_TRUE(first.web.contains("war.html"));
    EXPECT_TRUE(first.web.contains("warstats.gif"));

    EXPECT_EQ(first.handOvers, second.handOvers);
    EXPECT_EQ(first.events, second.events);
    EXPECT_EQ(first.changes, second.changes);
    EXPECT_EQ(first.page, second.page);
    EXPECT_EQ(first.archive, second.archive);
    EXPECT_EQ(first.web, second.web);
    EXPECT_EQ(first.problems, second.problems);
}

} // namespace
