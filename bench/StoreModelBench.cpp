// The store model of the tests, longer: many seeds, hundreds of rows and dozens
// of stations, some killed midway, with the releaser, the merger and the
// plain-SQL attacker at work, on SQLite in a private folder and on PostgreSQL
// in a throwaway cluster. Prints every fault found, each naming its seed, and
// per backend the seeds run, the recorders checked and the stations killed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/store/PostgresCluster.h"
#include "tests/store/StoreModel.h"

namespace {

constexpr unsigned kFirstSeed = 1000;
constexpr unsigned kSeeds = 20;
constexpr StoreModel::Shape kShape{
    .rows = 200,
    .stations = 40,
    .concurrent = 6,
    .unitsPerStation = 8,
    .mergeRounds = 10,
    .rowsPerMerge = 10,
    .pauseMs = 5,
    .killOdds = 15,
};
constexpr char kStationRole[] = "station";

struct Tally {
    unsigned seeds = 0;
    int recorders = 0;
    int killed = 0;
    std::vector<std::string> faults;
    std::map<std::string, int> outcomes;
};
std::map<std::string, Tally> g_tallies;

// Runs every seed on a fresh store from fresh(seed), in a folder of its own.
void RunSeeds(benchmark::State& state, const std::string& name,
              const std::function<StoreLocation(unsigned, const std::string&)>& fresh) {
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-modelbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Tally& tally = g_tallies[name];
    for (auto _ : state) {
        for (unsigned seed = kFirstSeed; seed < kFirstSeed + kSeeds; ++seed) {
            const std::string own = folder + "/seed-" + std::to_string(seed);
            std::filesystem::create_directories(own);
            StoreModel model(fresh(seed, own), own + "/model", seed, kShape);
            for (std::string& fault : model.Run()) tally.faults.push_back(std::move(fault));
            ++tally.seeds;
            tally.recorders += model.Recorders();
            tally.killed += model.Killed();
            for (const auto& [outcome, count] : model.Outcomes()) tally.outcomes[outcome] += count;
            std::filesystem::remove_all(own);
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["seeds"] = tally.seeds;
    state.counters["recorders"] = tally.recorders;
    state.counters["killed"] = tally.killed;
    state.counters["faults"] = static_cast<double>(tally.faults.size());
}

void BM_StoreModel_Sqlite(benchmark::State& state) {
    RunSeeds(state, "SQLite", [](unsigned, const std::string& own) {
        return StoreLocation::Parse("sqlite:" + own + "/station.db");
    });
}
BENCHMARK(BM_StoreModel_Sqlite)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_StoreModel_Postgresql(benchmark::State& state) {
    std::string failure;
    const auto cluster = PostgresCluster::Start(false, failure);
    if (!cluster) {
        state.SkipWithError(("no PostgreSQL cluster: " + failure).c_str());
        return;
    }
    cluster->Superuser("postgres", std::string("CREATE ROLE ") + kStationRole + " LOGIN");
    RunSeeds(state, "PostgreSQL", [&](unsigned, const std::string&) {
        const std::string database = cluster->CreateDatabase();
        Store owner(StoreLocation::Parse(cluster->Uri(database, database)));
        owner.Init();
        owner.GrantStation(kStationRole);
        return StoreLocation::Parse(cluster->Uri(database, kStationRole));
    });
}
BENCHMARK(BM_StoreModel_Postgresql)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int status = 0;
    for (const auto& [name, tally] : g_tallies) {
        std::printf("the store model, %s: %u seeds from %u, %d recorders, %d stations killed: %s\n",
                    name.c_str(), tally.seeds, kFirstSeed, tally.recorders, tally.killed,
                    tally.faults.empty() ? "no fault" : "FAULTS");
        for (const auto& [outcome, count] : tally.outcomes) std::printf("  %s: %d\n", outcome.c_str(), count);
        for (const std::string& fault : tally.faults) std::printf("  %s\n", fault.c_str());
        if (!tally.faults.empty()) status = 1;
    }
    return status;
}
