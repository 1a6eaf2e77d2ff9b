// What one keystroke in a filter bar costs on a table of 4000 servers.
//
// BM_FilterCore: the core alone (serverlist::FilterBar over the grid): the
// text box typed into and cleared again letter by letter ("", "l", "la",
// "lab", "la", "l"), and the check boxes switched on and off; every
// iteration is one keystroke or one click. Goal: 5 ms or less.
//
// BM_FilterView: the same with the Qt table view (offscreen) following the
// grid, until the event loop has handled everything the keystroke queued
// (the repaint included). Counters:
//   rows_told  rows hidden or shown per keystroke (only those reach the view);
//   resets     model resets per keystroke: 0, the table is never laid out
//              whole again for a filter.

#include "qt/GridView.h"
#include "qt/ImageList.h"

#include "query/Records.h"
#include "query/ServerTables.h"
#include "serverlist/FilterBar.h"
#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kServers = 3999; // the table's slots 1 to 3999
constexpr std::array<const char*, 6> kTyping = {"", "l", "la", "lab", "la", "l"};

// 4000 rows of servers of every kind, the same on every run.
struct Table {
    std::unique_ptr<query::ServerRecords> records = std::make_unique<query::ServerRecords>();
    tk::StringGrid grid{6, 4000, 1, 1};
    serverlist::FilterBar bar{
        grid, [this](int slot) { return records->entry(query::WatchSource::ServerList, slot); }};
    std::int64_t told = 0;

    Table() {
        grid.setSortMode(tk::StringGrid::SortMode::LeadingNumber);
        grid.setRow(0, {"", "Server", "Gametype", "Map", "Players", "Ping"});
        bar.wire();
        grid.rowHiddenChanged.connect([this](int) { ++told; });
        static constexpr std::array<const char*, 8> kWords = {"Lab", "Clan", "Public", "Insta",
                                                              "Pro", "Fun",  "League", "Duel"};
        static constexpr std::array<const char*, 4> kTypes = {"CTFGame", "DeathMatchPlus",
                                                              "TeamGamePlus", "Domination"};
        static constexpr std::array<const char*, 5> kMaps = {"Facing Worlds", "Deck 16", "Morpheus",
                                                             "Lava Giant", "Phobos"};
        static constexpr std::array<const char*, 3> kVersions = {"436", "451", "469"};
        std::uint32_t seed = 12345;
        const auto next = [&seed](std::uint32_t n) {
            seed = seed * 1103515245U + 12345U;
            return (seed >> 16) % n;
        };
        for (int slot = 1; slot <= kServers; ++slot) {
            query::ServerEntry& e = records->serverList[static_cast<std::size_t>(slot)];
            e.hostname = std::string("Server ") + std::to_string(slot) + " " +
                         kWords[next(kWords.size())] + " " + kWords[next(kWords.size())];
            e.gametype = kTypes[next(kTypes.size())];
            e.maptitle = kMaps[next(kMaps.size())];
            e.mapname = e.maptitle.view();
            e.maxplayers = 16;
            e.numplayers = static_cast<std::int32_t>(next(17));
            e.ping = static_cast<std::int32_t>(20 + next(380));
            e.gamever = kVersions[next(kVersions.size())];
            e.responded = true;
            records->serverRows = slot;
            grid.setRow(grid.displayRow(slot), query::serverRowCells(e));
        }
    }

    // One keystroke or click of the sequence.
    void step(std::size_t i, bool checks) {
        if (!checks) {
            bar.txtFilter.setText(kTyping[i % kTyping.size()]);
            return;
        }
        switch (i % 4) {
        case 0:
            bar.chkHideEmpty.setChecked(!bar.chkHideEmpty.checked());
            break;
        case 1:
            bar.chkHideFull.setChecked(!bar.chkHideFull.checked());
            break;
        case 2:
            bar.chk469.setChecked(!bar.chk469.checked());
            break;
        default:
            bar.txtMaxPing.setText(bar.txtMaxPing.text().empty() ? "150" : "");
            break;
        }
    }
};

void BM_FilterCore(benchmark::State& state) {
    Table table;
    const bool checks = state.range(0) == 1;
    std::size_t i = 0;
    for (auto _ : state) {
        table.step(++i, checks);
    }
    state.counters["rows_told"] =
        benchmark::Counter(static_cast<double>(table.told), benchmark::Counter::kAvgIterations);
    state.counters["shown_at_end"] = table.bar.table.shown();
}
BENCHMARK(BM_FilterCore)->Arg(0)->Arg(1)->ArgNames({"checks"})->Unit(benchmark::kMillisecond);

void BM_FilterView(benchmark::State& state) {
    Table table;
    const bool checks = state.range(0) == 1;
    gui::ImageList images;
    gui::GridView::Options options;
    options.model.hideEmptyTail = true;
    options.fillColumn = 1;
    gui::GridView view(table.grid, images, options);
    view.resize(470, 600);
    view.show();
    QApplication::processEvents();
    QSignalSpy resets(&view.gridModel(), &QAbstractItemModel::modelReset);
    table.told = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        table.step(++i, checks);
        QApplication::processEvents();
    }
    state.counters["rows_told"] =
        benchmark::Counter(static_cast<double>(table.told), benchmark::Counter::kAvgIterations);
    state.counters["resets"] =
        benchmark::Counter(static_cast<double>(resets.count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FilterView)->Arg(0)->Arg(1)->ArgNames({"checks"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
