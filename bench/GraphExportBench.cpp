// What the two graphs of a full war cost to save: a two-hour level with a
// history for every player a war can hold (64), 400 samples in each team
// series and each history, and names in several scripts. One export draws
// the war graph and the player graph at the default 400 x 300 with the real
// font and writes both GIF files (each to a temporary file, flushed to the
// disk and renamed) into a folder under the system's temporary folder.
//
// BM_ExportGraphs is the whole export as the program runs it;
// BM_DrawGraphs only draws both graphs, to tell drawing from saving.
// Counters: player_graph_colors is the player graph's number of colours
// before the GIF palette (above 256 it takes the median-cut palette).

#include "toolkit/RasterCanvas.h"
#include "war/FontRasterizer.h"
#include "war/GraphExport.h"
#include "war/WarGraph.h"
#include "war/WarRecord.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kLevelSeconds = 2 * 60 * 60;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

const std::array<const char*, 8> kNames = {
    "Bj\xC3\xB6rn", "Strau\xDF",     "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",     "[UTC]Kill3r",
    "Zo\xC3\xAB",   "\xC5\x81ukasz", "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", "Player",
};

// A two-hour level sampled every 18 s: the team totals and every player's
// frags climb, each at a pace of its own.
std::unique_ptr<war::WarRecord> fullRecord() {
    auto r = std::make_unique<war::WarRecord>();
    r->active = true;
    r->hostname = "Skarvell Bench Server \xE2\x80\x94 CTF all night";
    r->gametype = "CTFGame";
    r->map = "CTF-Face";
    r->teamAName = "R\xC3\xB8"
                   "d";
    r->teamBName = "Bl\xC3\xA5";
    r->levelSeconds = kLevelSeconds;
    const int step = kLevelSeconds / war::kWarSamples;
    for (int i = 0; i < war::kWarSamples; ++i) {
        r->redSeries.add({i > 200 ? 12 : 0, 3 * i, step * i});
        r->blueSeries.add({0, 5 * i / 2, step * i});
    }
    r->maxTeamTotal = 3 * war::kWarSamples + 12;
    for (std::size_t p = 0; p < r->histories.size(); ++p) {
        war::PlayerHistory& h = r->histories[p];
        h.name = std::string(kNames[p % kNames.size()]) + " " + std::to_string(p);
        h.team = static_cast<std::int32_t>(p % 2);
        for (int i = 0; i < war::kWarSamples; ++i) {
            const auto frags = static_cast<std::int32_t>(i * (1 + p % 7) / 20 + (i % 5));
            h.samples.add({0, frags, step * i});
            h.frags = frags;
        }
        r->maxPlayerFrags = std::max(r->maxPlayerFrags, h.frags);
    }
    return r;
}

war::GraphColors benchColors() {
    war::GraphColors colors;
    const std::array<tk::Color, 16> palette = {
        tk::rgb(255, 0, 0),     tk::rgb(0, 128, 0),   tk::rgb(0, 0, 255),   tk::rgb(255, 128, 0),
        tk::rgb(128, 0, 128),   tk::rgb(0, 128, 128), tk::rgb(128, 128, 0), tk::rgb(0, 0, 0),
        tk::rgb(255, 0, 255),   tk::rgb(0, 255, 0),   tk::rgb(128, 0, 0),   tk::rgb(0, 0, 128),
        tk::rgb(128, 128, 128), tk::rgb(0, 192, 255), tk::rgb(255, 192, 0), tk::rgb(96, 64, 32),
    };
    for (std::size_t i = 0; i < colors.player.size(); ++i) {
        colors.player[i] = i < palette.size() ? palette[i] : tk::colors::kSilver;
    }
    return colors;
}

class BenchFolder {
public:
    BenchFolder()
        : m_path(fs::temp_directory_path() /
                 ("skarvell-bench-graphs-" + std::to_string(::getpid()))) {
        fs::create_directories(m_path);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    [[nodiscard]] std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

void BM_ExportGraphs(benchmark::State& state) {
    const auto record = fullRecord();
    const BenchFolder folder;
    war::GraphExportOptions options;
    options.folder = folder.path();
    options.width = kWidth;
    options.height = kHeight;
    options.colors = benchColors();
    if (auto failed = war::exportGraphs(*record, options)) { // loads the font
        state.SkipWithError(failed->c_str());
        return;
    }
    for (auto _ : state) {
        auto failed = war::exportGraphs(*record, options);
        benchmark::DoNotOptimize(failed);
    }
}
BENCHMARK(BM_ExportGraphs)->Unit(benchmark::kMillisecond);

void BM_DrawGraphs(benchmark::State& state) {
    const auto record = fullRecord();
    const war::GraphColors colors = benchColors();
    tk::RasterCanvas image(kWidth, kHeight, &war::graphFont());
    for (auto _ : state) {
        war::DrawWarGraph(image, kWidth, kHeight, *record, colors);
        war::DrawPlayerGraph(image, kWidth, kHeight, *record, colors);
        benchmark::DoNotOptimize(image.pixels().data());
    }
    const std::unordered_set<tk::Color> distinct(image.pixels().begin(), image.pixels().end());
    state.counters["player_graph_colors"] = static_cast<double>(distinct.size());
}
BENCHMARK(BM_DrawGraphs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
