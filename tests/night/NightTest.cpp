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
    explicit Evening(night::Wiring wiring) {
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

} // namespace
