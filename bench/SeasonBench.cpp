// The season at 1000 wars of 3 maps and 16 players each, with their courses
// (teams 400 points, players 201 without their flat runs, as a finished
// map of a long level keeps them): the import of
// the archive's JSON files into a new war database, the standings and
// careers from it, and season.html. A plain program that prints each time
// against its budget of one second, and the database's size per war.
//
//   bench_season [wars]

#include "season/ArchiveImport.h"
#include "season/Figures.h"
#include "season/SeasonPage.h"
#include "season/SqliteWarStore.h"
#include "toolkit/FileRead.h"
#include "war/WarJson.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kFirstWar = 1767297600000; // 2026-01-01 20:00 UTC
const char* const kClans[] = {"[SK]", "=DoA=", "|XYZ|", "-ABC-", "{GG}", "<EU>"};
const char* const kMaps[] = {"CTF-Face",     "CTF-Coret",   "CTF-LavaGiant",
                             "CTF-November", "DM-Deck16][", "CTF-Orbital"};

// A course of `points` samples 3 s apart whose frags rise by one every
// `stepEvery` samples; a player's loses its flat runs as a finished map's
// does (a frag a minute leaves a few dozen points of 201).
war::CourseSeries course(int points, int stepEvery, int departedEvery) {
    war::CourseSeries s;
    s.stride = 2;
    s.taken = points * 2;
    for (int i = 0; i < points; ++i) {
        s.points.push_back({departedEvery > 0 ? i / departedEvery : 0, i / stepEvery, i * 3});
    }
    return s;
}

war::WarNight warNumber(int n) {
    war::WarNight night;
    night.serverAddress = "10.0.0.5:7777";
    night.hostname = "[SK] Clan Server";
    night.startedAt = kFirstWar + std::int64_t{n} * 43200000;
    night.stoppedAt = night.startedAt + 4000000;
    const std::string clanA = n % 3 == 0 ? kClans[0] : kClans[1 + n % 5];
    const std::string clanB = n % 3 == 0 ? kClans[1 + n % 5] : kClans[0];
    for (int m = 0; m < 3; ++m) {
        war::MapResult map;
        map.map = kMaps[(n + m) % 6];
        map.maptitle = map.map + " title";
        map.gametype = "CTFGame";
        map.hostname = night.hostname;
        map.teamAName = "Red";
        map.teamBName = "Blue";
        map.levelSeconds = 1200;
        map.secondsPlayed = 1200;
        map.timelimit = 20;
        map.endedAt = night.startedAt + (m + 1) * 1300000;
        auto c = std::make_shared<war::MapCourse>();
        for (int p = 0; p < 16; ++p) {
            const int team = p % 2;
            const int frags = (n * 7 + p * 13 + m * 5) % 45 - 2;
            map.players.push_back({(team == 0 ? clanA : clanB) + "Player" + std::to_string(p % 8),
                                   team, frags, 40 + p * 9, 1200 - (p == 15 ? 400 : 0)});
            (team == 0 ? map.teamATotal : map.teamBTotal) += frags;
            c->players.push_back(war::withoutFlatRuns(course(201, 8 + p % 5, 0)));
        }
        c->teamA = course(400, 2, 50);
        c->teamB = course(400, 3, 0);
        c->maxTeamTotal = static_cast<std::int32_t>(std::max(map.teamATotal, map.teamBTotal));
        c->maxPlayerFrags = 45;
        c->redCount = c->blueCount = 8;
        map.course = std::move(c);
        night.maps.push_back(std::move(map));
    }
    return night;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, double seconds) {
    std::printf("%-34s %8.3f s  %s\n", what, seconds,
                seconds <= 1.0 ? "(within 1 s)" : "(OVER 1 s)");
}

} // namespace

int main(int argc, char** argv) {
    const int wars = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    char pattern[] = "/tmp/skarvell-season-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    const fs::path archive = folder / "wars";
    fs::create_directories(archive);
    std::uintmax_t jsonBytes = 0;
    for (int n = 0; n < wars; ++n) {
        const std::string text = war::warJsonText(warNumber(n));
        jsonBytes += text.size();
        std::ofstream(archive / ("war-" + std::to_string(n) + ".json"), std::ios::binary) << text;
    }
    std::printf("%d wars x 3 maps x 16 players; archive files %.1f KiB a war\n", wars,
                static_cast<double>(jsonBytes) / wars / 1024.0);

    // The part of the import that reads the files alone, on one thread: with
    // the archive's own reader the import uses, and with the full JSON tree
    // (the reader of a file the own one declines, and the import's reader
    // before it).
    const auto readEvery = [&](war::WarFromJson (*read)(std::string_view)) -> double {
        const auto from = Clock::now();
        for (int n = 0; n < wars; ++n) {
            const fs::path path = archive / ("war-" + std::to_string(n) + ".json");
            const tk::FileContent content = tk::readWholeFile(path, war::kMaxWarFileSize);
            if (!content.bytes || !read(*content.bytes).night) {
                std::fprintf(stderr, "war %d cannot be read\n", n);
                return -1.0;
            }
        }
        return secondsSince(from);
    };
    const double reading = readEvery(&war::warNightFromJson);
    const double readingTree = readEvery(&war::warNightFromJsonTree);
    if (reading < 0 || readingTree < 0) {
        return 1;
    }

    std::string error;
    auto store = season::SqliteWarStore::open(folder / "wars.db", error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto start = Clock::now();
    const season::ImportReport imported = season::importArchive(*store, archive);
    report("JSON import into wars.db", secondsSince(start));
    std::printf("  reading the JSON files on one thread %.3f s (with the full JSON tree %.3f s);"
                " the import reads them on two\n",
                reading, readingTree);
    if (imported.imported != wars || !imported.error.empty()) {
        std::fprintf(stderr, "imported %d of %d: %s\n", imported.imported, wars,
                     imported.error.c_str());
        return 1;
    }

    start = Clock::now();
    const season::StoredWars stored = store->wars(false);
    const season::Figures figures(stored.wars, {});
    const auto standings = figures.standings();
    const auto careers = figures.careers();
    const auto ranking = figures.ranking(60.0);
    const auto h2h = figures.headToHead(figures.homeClan(), kClans[1]);
    report("standings + careers from wars.db", secondsSince(start));
    std::printf("  %zu clans, %zu players, home clan %s with %d wars\n", standings.size(),
                careers.size(), figures.homeClan().c_str(),
                standings.empty() ? 0 : standings.front().wars.played());

    start = Clock::now();
    const std::string page = season::seasonPageHtml(figures);
    report("season.html", secondsSince(start));
    std::printf("  season.html %.1f KiB\n", static_cast<double>(page.size()) / 1024.0);

    (void)store->connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto size = fs::file_size(folder / "wars.db");
    std::printf("wars.db %.1f MiB: %.1f KiB a war\n", static_cast<double>(size) / 1048576.0,
                static_cast<double>(size) / wars / 1024.0);
    store.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
