// What a long war night keeps in memory: the night core (what the reporter
// service runs, and the desktop around it) on the tests' fake backend records
// a war of many 5-minute levels in virtual time, its server answering every
// query with 32 players, the archive written at every map's end as in the
// program. After each level it notes the heap in use and the
// resident set; at the end it prints the growth per finished map.
//
//   bench_warnight [levels] [--keep-records] [--heap-cache]
//
// Like the service, it starts itself again with glibc's per-thread heap
// cache off (see toolkit/HeapTuning.h); --heap-cache keeps the cache on.
// --keep-records also keeps a copy of each finished map's whole live record,
// as the program did before a finished map was cut down to its course: the
// figures of that run are the "before".

#include "night/Night.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "toolkit/HeapTuning.h"
#include "war/WarRig.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLevelSeconds = 300;
constexpr int kPlayers = 32;
constexpr std::uint16_t kQueryPort = 40001;

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

double mib(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

class Night {
public:
    explicit Night(bool keepRecords) {
        night = std::make_unique<night::Night>(platform, m_folder.file("wars"));
        night->settings.QueryInterval = 2;
        night->applySettings(kQueryPort);
        if (keepRecords) {
            night->war.mapFinished.connect([this](const war::WarNight&, const war::MapResult&) {
                m_kept.push_back(std::make_shared<const war::WarRecord>(night->war.warRecord));
            });
        }
        for (int i = 0; i < kPlayers; ++i) {
            m_reply.players.push_back(
                {(i % 2 == 0 ? "[SK]Player" : "=DoA=Player") + std::to_string(i), i % 2, 0,
                 30 + i});
        }
        m_reply.maxplayers = kPlayers;
        m_reply.timelimit = kLevelSeconds / 60;
        m_reply.timeSeconds = 1;
        night->watch("192.0.2.4", 7777);
        night->war.setTeamNames("[SK]", "=DoA=");
        night->war.startWar({"bench", "by hand"});
    }

    // One level of kLevelSeconds, then the next level begins.
    void playLevel(int level) {
        for (int s = 0; s < kLevelSeconds; ++s) {
            platform.clock.advance(1000);
            ++m_reply.timeSeconds;
            m_reply.players[static_cast<std::size_t>(s * 7 % kPlayers)].frags += s % 3 == 0;
            answer();
        }
        m_reply.timeSeconds = 1;
        m_reply.map = level % 2 == 0 ? "CTF-Coret" : "CTF-Face";
        for (testing_war::Player& p : m_reply.players) {
            p.frags = 0;
        }
    }

    fake::TempFolder m_folder;
    fake::FakePlatform platform;
    std::unique_ptr<night::Night> night;

private:
    void answer() {
        const std::size_t asked = platform.sentFrom(kQueryPort).size();
        for (std::size_t i = 0; i < asked; ++i) {
            for (const std::string& d : testing_war::replyDatagrams(m_reply, ++m_id)) {
                night->statusQuery.udpsock.deliver(d, "192.0.2.4", 7778);
            }
        }
        // The fake platform's record of what was sent is the bench's, not
        // the program's.
        platform.sent.clear();
        platform.sent.shrink_to_fit();
    }

    testing_war::Reply m_reply;
    int m_id = 0;
    std::vector<std::shared_ptr<const war::WarRecord>> m_kept;
};

} // namespace

int main(int argc, char** argv) {
    int levels = 24;
    bool keepRecords = false;
    bool heapCache = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep-records") {
            keepRecords = true;
        } else if (arg == "--heap-cache") {
            heapCache = true;
        } else {
            levels = std::max(2, std::atoi(arg.c_str()));
        }
    }
    if (!heapCache) {
        tk::restartWithoutHeapCache(argv);
    }
    Night night(keepRecords);
    std::printf("War night: %d levels of %d s, %d players, a reply every 3 s%s\n", levels,
                kLevelSeconds, kPlayers,
                keepRecords ? "; every finished map also keeps its whole record (before)" : "");
    std::printf("glibc's per-thread heap cache: %s\n",
                heapCache ? "on (--heap-cache)" : "off, as in the service");
    std::printf("%6s %12s %12s %10s\n", "maps", "heap MiB", "RSS MiB", "map KiB");
    std::size_t heapAfterFirst = 0;
    std::size_t rssAfterFirst = 0;
    for (int level = 0; level < levels; ++level) {
        night.playLevel(level);
        const war::WarNight& n = night.night->war.night;
        const std::size_t course =
            n.maps.empty() || !n.maps.back().course ? 0 : n.maps.back().course->heapBytes();
        const std::size_t heap = heapInUse();
        const std::size_t rss = residentBytes();
        if (level == 0) {
            heapAfterFirst = heap;
            rssAfterFirst = rss;
        }
        std::printf("%6zu %12.2f %12.2f %10.1f\n", n.maps.size(), mib(static_cast<double>(heap)),
                    mib(static_cast<double>(rss)), static_cast<double>(course) / 1024.0);
    }
    const double maps = levels - 1;
    const double heapGrowth =
        static_cast<double>(heapInUse()) - static_cast<double>(heapAfterFirst);
    const double rssGrowth =
        static_cast<double>(residentBytes()) - static_cast<double>(rssAfterFirst);
    std::printf("heap growth per finished map: %.0f bytes (%.1f KiB)\n", heapGrowth / maps,
                heapGrowth / maps / 1024.0);
    std::printf("RSS growth over %d more maps: %.2f MiB (%.1f KiB a map, %.2f MiB an hour of "
                "5-minute levels)\n",
                levels - 1, mib(rssGrowth), rssGrowth / maps / 1024.0,
                mib(rssGrowth / maps * 12.0));
    std::printf("the live record: %zu bytes\n", sizeof(war::WarRecord));
    return 0;
}
