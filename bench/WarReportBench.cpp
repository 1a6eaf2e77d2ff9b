// What the war report costs: the HTML page with its six inline SVG graphs,
// and the archive's JSON text, for a night of three maps with 64 players,
// every team and player series full (400 points).
//
// report_bytes and json_bytes are the sizes of one page and one file.

#include "war/WarJson.h"
#include "war/WarNightRig.h"
#include "war/WarReport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const war::WarNight& fullNight() {
    static const war::WarNight night = [] {
        std::vector<testing_war::RigMap> maps(3);
        for (std::size_t m = 0; m < maps.size(); ++m) {
            testing_war::RigMap& map = maps[m];
            map.map = m == 1 ? "DM-Deck16][" : "CTF-Face";
            map.seconds = 1197; // 400 updates at every 3 s: every series full
            map.interval = 3;
            for (int i = 0; i < 64; ++i) {
                map.players.push_back(
                    {"Player " + std::to_string(i + 1), i % 2, 1 + i % 7, 30 + i});
            }
        }
        return testing_war::nightOf(maps);
    }();
    return night;
}

void BM_WarReportHtml(benchmark::State& state) {
    const war::WarNight& night = fullNight();
    const war::GraphColors colors;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string html = war::warReportHtml(night, colors);
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["report_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WarReportHtml)->Unit(benchmark::kMillisecond);

void BM_WarJsonText(benchmark::State& state) {
    const war::WarNight& night = fullNight();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = war::warJsonText(night);
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WarJsonText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
