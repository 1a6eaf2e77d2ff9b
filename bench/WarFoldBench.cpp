// What folding one whole reply into the war record costs: 64 players present
// (half red, half blue), each with a history, at the steady state of a long
// level whose courses are thinned now and then.

#include "query/Records.h"
#include "war/WarRecord.h"
#include "war/WarUpdate.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_FoldReply(benchmark::State& state) {
    auto records = std::make_unique<query::ServerRecords>();
    query::ServerEntry& server = records->currentServer;
    server.numplayers = query::kMaxPlayers;
    server.maxplayers = query::kMaxPlayers;
    server.hostname = "Skarvell Bench";
    server.mapname = "CTF-Face";
    server.gametype = "CTFGame";
    records->playerEnd = query::kMaxPlayers + 2;
    for (int slot = 1; slot <= query::kMaxPlayers; ++slot) {
        query::PlayerRecord& p = records->players[static_cast<std::size_t>(slot)];
        p.name = "[SK]Player" + std::to_string(slot);
        p.team = slot % 2;
        p.ping = 40 + slot;
    }
    auto record = std::make_unique<war::WarRecord>();
    war::NewWarRecord(*record, "Alpha", "Beta", "CTF-Face", "CTFGame", "Skarvell Bench");
    std::int32_t time = 0;
    for (auto _ : state) {
        server.TimeSeconds = time;
        time += 2;
        records->players[static_cast<std::size_t>(1 + time % query::kMaxPlayers)].frags += 1;
        benchmark::DoNotOptimize(war::FoldReply(*record, *records, "Alpha", "Beta"));
    }
    state.counters["samples"] = static_cast<double>(record->samplesTaken());
}
BENCHMARK(BM_FoldReply);

} // namespace

BENCHMARK_MAIN();
