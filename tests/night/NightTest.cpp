// The night on the fake platform, with no window control anywhere: a lab-like
// evening of replies starts a war by itself, ends a map, stops the war when
// a level ends short, archives it and hands every change to the bot; and the
// night's own subscribers wired in the reverse order give the same evening.

#include "night/Night.h"

#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "war/WarRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kHost = "192.0.2.7";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One evening on one night.
struct Evening {
    // prepare: what is in the folder before the night starts.
    explicit Evening(night::Wiring wiring,
                     const std::function<void(const fake::TempFolder&)>& prepare = {}) {
        if (prepare) {
            prepare(folder);
        }
        night = std::make_unique<night::Night>(platform, folder.file("wars"), wiring);
        night->log.connect([this](night::Source, const std::string& line) {
            // The archive's folder is this evening's own.
            std::string text = line;
            const std::string own = folder.path();
            for (std::size_t at = text.find(own); at != std::string::npos; at = text.find(own)) {
                text.replace(at, own.size(), "<folder>");
            }
            lines.push_back(text);
        });
        night->war.recordChanged.connect([this](const war::WarRecord& record) {
            handOvers.push_back(std::string(record.active ? "active " : "stopped ") +
                                std::to_string(record.serial));
        });
        cfg::SettingsBlock& s = night->settings;
        s.QueryInterval = 1;
        s.AutoWar = true;
        s.AutoWarMinPlayers = 2;
        night->applySettings(54321);
        night->watch(kHost, 7777);
    }

    void reply(const testing_war::Reply& r) {
        platform.clock.advance(2000); // a query every 2 s
        for (const std::string& datagram : testing_war::replyDatagrams(r, ++m_replyId)) {
            night->statusQuery.udpsock.deliver(datagram, kHost, 7778);
        }
    }

    // Two players a side join, play a level, play part of the next, then
    // one side leaves before that level ends.
    void play() {
        testing_war::Reply r;
        r.players = {{"[SK]Ragnar", 0, 0}, {"=DoA=Nox", 1, 0}};
        reply(r);
        r.players.push_back({"[SK]Bjorn", 0, 0});
        r.players.push_back({"=DoA=Vex", 1, 0});
        for (int t = 110; t <= 300; t += 10) {
            r.timeSeconds = t;
            r.players[0].frags += 2;
            r.players[3].frags += 1;
            reply(r);
        }
        r.timeSeconds = 20; // a new level
        r.map = "CTF-Coret";
        for (auto& p : r.players) {
            p.frags = 0;
        }
        for (int t = 30; t <= 200; t += 10) {
            r.timeSeconds = t;
            r.players[1].frags += 1;
            reply(r);
        }
        r.players.resize(3); // =DoA=Vex leaves
        reply(r);
        r.timeSeconds = 5; // and the level ends with one against two
        r.map = "CTF-Face";
        reply(r);
    }

    fake::TempFolder folder;
    fake::FakePlatform platform;
    std::unique_ptr<night::Night> night;
    std::vector<std::string> lines;
    std::vector<std::string> handOvers;

private:
    int m_replyId = 0;
};

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(Night, AnEveningStartsEndsAndArchivesAWarByItself) {
    Evening evening(night::Wiring::AsWritten);
    evening.play();
    night::Night& n = *evening.night;
    const std::vector<std::string>& lines = evening.lines;

    EXPECT_TRUE(hasLine(lines, "Watching 192.0.2.7:7777")) << lines.front();
    EXPECT_TRUE(hasLine(lines, "The server answers: War Server, CTFGame on CTF-Face"));
    EXPECT_TRUE(hasLine(lines, "War started automatically: [SK] against =DoA="));
    EXPECT_TRUE(hasLine(lines, "War started: [SK] against =DoA= (automatic war"));
    EXPECT_TRUE(hasLine(lines, "New level: CTF-Coret"));
    EXPECT_TRUE(hasLine(lines, "Map finished: CTF-Face: [SK] 40 : 20 =DoA=; archived"));
    EXPECT_TRUE(hasLine(lines, "War stopped automatically: the level ended with 2 against 1"));
    EXPECT_TRUE(hasLine(lines, "War stopped: [SK] 1 : 1 =DoA= in 2 maps (automatic war"));

    EXPECT_FALSE(n.war.running());
    ASSERT_TRUE(std::filesystem::exists(n.warExport.archive().warFile()));
    EXPECT_NE(fileText(n.warExport.archive().warFile()).find("CTF-Coret"), std::string::npos);
    // The bot's copy stopped with the war: no timed report, "!uwar" has no war.
    EXPECT_FALSE(n.reporter.warCopy().active);
    ASSERT_FALSE(evening.handOvers.empty());
    EXPECT_EQ(evening.handOvers.back().rfind("stopped ", 0), 0U) << evening.handOvers.back();
    // No window: nothing was shown to anybody.
    EXPECT_TRUE(evening.platform.messages.empty()) << evening.platform.messages.front();
}

TEST(Night, TheWiringOrderChangesNothing) {
    Evening asWritten(night::Wiring::AsWritten);
    Evening reversed(night::Wiring::Reversed);
    asWritten.play();
    reversed.play();
    EXPECT_EQ(asWritten.lines, reversed.lines);
    EXPECT_EQ(asWritten.handOvers, reversed.handOvers);
    const auto file = [](const Evening& e) {
        return fileText(e.night->warExport.archive().warFile());
    };
    ASSERT_FALSE(file(asWritten).empty());
    EXPECT_EQ(file(asWritten), file(reversed));
    EXPECT_EQ(asWritten.night->reporter.warCopy().serial,
              reversed.night->reporter.warCopy().serial);
}

TEST(Night, TheEndStopsTheWarAndTheQueries) {
    Evening evening(night::Wiring::AsWritten);
    testing_war::Reply r;
    r.players = {{"[SK]Ragnar", 0, 3}, {"[SK]Bjorn", 0, 1}, {"=DoA=Nox", 1, 2}, {"=DoA=Vex", 1, 0}};
    evening.reply(r);
    r.timeSeconds = 200;
    evening.reply(r);
    ASSERT_TRUE(evening.night->war.running());
    evening.night->end("you");
    EXPECT_FALSE(evening.night->war.running());
    EXPECT_FALSE(evening.night->statusQuery.watching());
    EXPECT_TRUE(hasLine(evening.lines, "War stopped: [SK] 1 : 0 =DoA= in 1 maps (you: closing)"));
    EXPECT_FALSE(evening.night->reporter.warCopy().active);
}

// The night writes each war into the season at each map's end and at the
// stop, with season.html in the web folder; the bot answers "!useason" from
// it; the next start reads the archive's files in once, without a second
// copy of the war.
TEST(Night, EachWarGoesIntoTheSeasonAndItsPage) {
    Evening evening(night::Wiring::AsWritten);
    night::Night& n = *evening.night;
    // A start without an archive makes no database yet.
    EXPECT_FALSE(std::filesystem::exists(evening.folder.file("wars.db")));
    const std::filesystem::path web = evening.folder.file("web");
    std::filesystem::create_directories(web);
    n.settings.AutoSaveStats = true;
    n.settings.SaveTo = web.string();
    evening.play();

    ASSERT_NE(n.season.store(), nullptr);
    EXPECT_EQ(n.season.store()->warCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(evening.folder.file("wars.db")));
    const auto wars = n.season.store()->wars(false);
    ASSERT_EQ(wars.wars.size(), 1U);
    EXPECT_EQ(wars.wars[0].night.maps.size(), 2U);
    EXPECT_NE(wars.wars[0].night.stoppedAt, 0);
    EXPECT_NE(fileText(web / "season.html").find("The season of [SK]"), std::string::npos);
    ASSERT_TRUE(n.bot.seasonLines);
    EXPECT_EQ(n.bot.seasonLines("").at(0),
              "[SK] this season: wars 0-1-0, maps 1-0-1 (won-drawn-lost), frags 40 for, 38 "
              "against");

    // The next start of the program on the same folder.
    fake::FakePlatform platform;
    night::Night next(platform, evening.folder.file("wars"));
    std::vector<std::string> lines;
    next.log.connect([&](night::Source, const std::string& line) { lines.push_back(line); });
    next.applySettings(54322);
    EXPECT_TRUE(hasLine(lines, "The season: 1 war read from the archive"));
    EXPECT_EQ(next.season.store()->warCount(), 1);
    next.applySettings(54322);
    EXPECT_EQ(next.importWars().unchanged, 1);
}

// A season that cannot be written is a log line; the war goes on and is
// archived.
TEST(Night, ASeasonThatCannotBeWrittenIsALogLine) {
    Evening evening(night::Wiring::AsWritten, [](const fake::TempFolder& folder) {
        std::filesystem::create_directory(folder.file("wars"));
        std::filesystem::create_directory(folder.file("wars.db"));
    });
    evening.play();
    const std::string database =
        "<folder>" + std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)) +
        "wars.db";
    EXPECT_TRUE(hasLine(evening.lines, "The archive could not be read into the season: The war "
                                       "database " +
                                           database + " cannot be opened"));
    EXPECT_TRUE(hasLine(evening.lines, "The war could not be written into the season: The war "
                                       "database " +
                                           database + " cannot be opened"));
    EXPECT_TRUE(hasLine(evening.lines, "War stopped: [SK] 1 : 1 =DoA= in 2 maps"));
    EXPECT_TRUE(std::filesystem::exists(evening.night->warExport.archive().warFile()));
}

} // namespace
