// Writes wars into a war database in a loop and prints the id of each war
// whose write returned, one a line, until it is killed (or has written
// `count`). Usage: season_writer <wars.db> <first war> [count]

#include "season/SqliteWarStore.h"

#include "season/SeasonRig.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: season_writer <wars.db> <first war> [count]\n");
        return 2;
    }
    std::string error;
    auto store = season::SqliteWarStore::open(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int first = std::atoi(argv[2]);
    const int count = argc > 3 ? std::atoi(argv[3]) : 1000000;
    for (int i = first; i < first + count; ++i) {
        // Three maps of sixteen players with their courses: a write of some
        // size, so a kill finds one under way.
        std::vector<seasonrig::Map> maps;
        for (int m = 0; m < 3; ++m) {
            seasonrig::Map map{"CTF-Map" + std::to_string(m), {}};
            for (int p = 0; p < 16; ++p) {
                map.players.push_back({(p < 8 ? "[SK]P" : "=DoA=P") + std::to_string(p),
                                       p < 8 ? 0 : 1, (i + p * 7 + m) % 40});
            }
            maps.push_back(std::move(map));
        }
        war::WarNight night = seasonrig::warOf(i, "SK", "DoA", maps);
        seasonrig::addCourses(night, 200);
        if (auto failed = store->putWar(night)) {
            std::fprintf(stderr, "%s\n", failed->c_str());
            return 1;
        }
        std::printf("%s\n", season::warIdOf(night).c_str());
        std::fflush(stdout);
    }
    return 0;
}
