// A roster merged into the store: 100,000 rows into an empty store, and
// 100,000 more into one that has them, while another station claims a row,
// on SQLite in a private folder and on PostgreSQL over a Unix socket in a
// throwaway cluster that flushes every commit. Prints each figure beside its
// bound: the import in at most 10 s, the other station's claim waiting at most 1 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "store/Store.h"
#include "tests/store/PostgresCluster.h"

namespace {

constexpr int kRows = 100000;
constexpr double kImportBoundS = 10;
constexpr double kClaimBoundS = 1;

using Seconds = std::chrono::duration<double>;

struct Figures {
    double importS = -1;
    double claimWaitS = -1;
};
std::map<std::string, Figures> g_figures;

std::vector<RosterEntry> Roster(int first, int rows) {
    std::vector<RosterEntry> roster;
    roster.reserve(static_cast<size_t>(rows));
    for (int row = first; row < first + rows; ++row) {
        RosterEntry& entry = roster.emplace_back();
        entry.deviceNumber = "V" + std::to_string(1000000 + row);
        entry.officerNumber = std::to_string(1000000 + row);
        entry.source = "roster.csv";
        entry.line = row + 2;
        entry.extra = {{"name", "Officer " + std::to_string(row)}};
    }
    return roster;
}

// The first import timed; then a second, with a claim from another station
// started once the import is under way, timed from its start to its row.
void Import(benchmark::State& state, const std::function<std::unique_ptr<Store>()>& open,
            const std::string& name) {
    auto store = open();
    auto station = open();
    Figures& figures = g_figures[name];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Store::ImportCounts counts = store->ImportRoster(Roster(0, kRows));
        figures.importS = Seconds(std::chrono::steady_clock::now() - start).count();
        if (counts.added != kRows) state.SkipWithError("the rows were not all added");
        const std::vector<RosterEntry> more = Roster(kRows, kRows);
        std::atomic<bool> importing = false;
        std::thread second([&] {
            importing = true;
            store->ImportRoster(more);
        });
        while (!importing) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto asked = std::chrono::steady_clock::now();
        const auto claimed = station->ClaimNext({"other", "bench", "VR001-000001"});
        figures.claimWaitS = Seconds(std::chrono::steady_clock::now() - asked).count();
        second.join();
        if (!claimed) state.SkipWithError("the other station took no row");
    }
    state.counters["import_s"] = figures.importS;
    state.counters["claim_wait_s"] = figures.claimWaitS;
}

void BM_Store_Import_Sqlite(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-importbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Import(
        state,
        [&] { return std::make_unique<Store>(StoreLocation::Parse("sqlite:" + folder + "/station.db")); },
        "SQLite");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Store_Import_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Store_Import_Postgresql(benchmark::State& state) {
    std::string failure;
    const auto cluster = PostgresCluster::Start(true, failure);
    const std::string database = cluster ? cluster->CreateDatabase() : "";
    if (database.empty()) {
        state.SkipWithError(("no PostgreSQL cluster: " + failure).c_str());
        return;
    }
    const StoreLocation location = StoreLocation::Parse(cluster->Uri(database, database));
    Store(location).Init();
    Import(
        state, [&] { return std::make_unique<Store>(location); }, "PostgreSQL");
}
BENCHMARK(BM_Store_Import_Postgresql)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

const char* Verdict(double measured, double bound) {
    return measured >= 0 && measured <= bound ? "holds" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* name : {"SQLite", "PostgreSQL"}) {
        const auto measured = g_figures.find(name);
        if (measured == g_figures.end()) {
            std::printf("the import of %d rows, %s: not measured\n", kRows, name);
            continue;
        }
        const Figures& figures = measured->second;
        std::printf("the import of %d rows, %s: %.2f s (bound <= %.0f s): %s\n", kRows, name, figures.importS,
                    kImportBoundS, Verdict(figures.importS, kImportBoundS));
        std::printf("another station's claim during an import, %s: waited %.2f s (bound <= %.0f s): %s\n",
                    name, figures.claimWaitS, kClaimBoundS, Verdict(figures.claimWaitS, kClaimBoundS));
    }
    return 0;
}
