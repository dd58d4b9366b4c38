// The store's own cost per recorder: what a station asks of it for one unit
// (the check before the recorder is touched, the look for the row the unit may
// carry, the claim of the next free row, the mark that its numbers are stored,
// and the record with the row's end), on SQLite in a private folder and on
// PostgreSQL over a Unix socket in a throwaway cluster that flushes every
// commit. Prints both beside their bounds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "store/Store.h"
#include "store/UtcStamp.h"
#include "tests/store/PostgresCluster.h"

namespace {

// Upper bounds in milliseconds for the mean cost of one recorder, compared in main with the figure
// each backend's benchmark leaves in g_perRecorderMs.
constexpr double kSqliteBoundMs = 5;
constexpr double kPostgresqlBoundMs = 10;
// Sets the iteration count of both benchmarks; the roster imported before timing holds one row
// more than this.
constexpr int kRecorders = 200;

// Keyed by the backend name passed to PerRecorder; a backend whose benchmark returns before
// PerRecorder, or is not run, has no entry and is printed as not measured.
std::map<std::string, double> g_perRecorderMs;

// A record as a station writes it for a verified recorder.
nlohmann::json RecordFor(const RosterEntry& row) {
    // Each of the eight parameter names gets the same before 0 and after 1 pair.
    nlohmann::json parameters = nlohmann::json::object();
    for (const char* name : {"resolution", "gps", "sound_volume", "video_quality", "infrared", "loop_record",
                             "pre_record", "timezone"}) {
        parameters[name] = {{"before", 0}, {"after", 1}};
    }
    // Fixed station fields are combined with the claimed row's numbers, so each record carries the
    // device and officer numbers that row holds; profile_sha256 is just 64 copies of 'a', the
    // length of a hex SHA-256.
    return {{"time", UtcStamp::Now()},
            {"host", "bench"},
            {"user", "bench"},
            {"station", "bench"},
            {"operator", "bench"},
            {"program_version", "1.0.1"},
            {"profile", "/srv/fleet.toml"},
            {"profile_sha256", std::string(64, 'a')},
            {"device_number", "VR001"},
            {"officer_number", "000001"},
            {"firmware", "VR-1.0.1 2024-05-17"},
            {"device_number_after", row.deviceNumber},
            {"officer_number_after", row.officerNumber},
            {"roster",
             {{"file", row.source},
              {"line", row.line},
              {"device_number", row.deviceNumber},
              {"officer_number", row.officerNumber},
              {"stored", true}}},
            {"parameters", parameters},
            {"verdict", "OK"},
            {"exit_status", 0}};
}

std::vector<RosterEntry> Roster(int rows) {
    std::vector<RosterEntry> roster;
    for (int row = 0; row < rows; ++row) {
        RosterEntry& entry = roster.emplace_back();
        entry.deviceNumber = "V" + std::to_string(1000 + row);
        entry.officerNumber = std::to_string(100000 + row);
        entry.source = "roster.csv";
        entry.line = row + 2;
        entry.extra = {{"name", "Officer " + std::to_string(row)}};
    }
    return roster;
}

// Only the five store calls inside the loop are timed; the roster import and claimant setup happen
// before the first iteration.
void PerRecorder(benchmark::State& state, Store& store, const std::string& name) {
    store.ImportRoster(Roster(kRecorders + 1));
    const Store::Claimant claimant{"bench", "bench", "VR001-000001"};
    std::chrono::duration<double, std::milli> total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.Check();
        benchmark::DoNotOptimize(store.FindUnit("VR001", "000001"));
        const auto row = store.ClaimNext(claimant);
        // An empty claim ends the loop early; the time gathered so far is still averaged below.
        if (!row) {
            state.SkipWithError("no free row");
            break;
        }
        store.MarkStored(*row);
        store.AddRecord(RecordFor(*row), Store::RowEnd::Verified, row->claimToken);
        total += std::chrono::steady_clock::now() - start;
    }
    // One chained assignment sets both the benchmark counter and the global read by main; dividing
    // by at least 1 avoids a division by zero when no iteration ran.
    g_perRecorderMs[name] = state.counters["per_recorder_ms"] =
        total.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// mkdtemp replaces the trailing XXXXXX in pattern in place; on failure an empty string is
// returned.
std::string TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-storebench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "";
}

void BM_Store_PerRecorder_Sqlite(benchmark::State& state) {
    const std::string folder = TemporaryFolder();
    {
        Store store(StoreLocation::Parse("sqlite:" + folder + "/station.db"));
        PerRecorder(state, store, "SQLite");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Store_PerRecorder_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(kRecorders)->UseRealTime();

void BM_Store_PerRecorder_Postgresql(benchmark::State& state) {
    std::string failure;
    const auto cluster = PostgresCluster::Start(true, failure);
    const std::string database = cluster ? cluster->CreateDatabase() : "";
    // Empty when the cluster did not start or no database could be created.
    if (database.empty()) {
        state.SkipWithError(("no PostgreSQL cluster: " + failure).c_str());
        for (auto _ : state) {
        }
        return;
    }
    Store store(StoreLocation::Parse(cluster->Uri(database, database)));
    store.Init();
    PerRecorder(state, store, "PostgreSQL");
}
BENCHMARK(BM_Store_PerRecorder_Postgresql)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRecorders)
    ->UseRealTime();

const char* Verdict(bool holds) { return holds ? "holds" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The names must match those passed to PerRecorder, or the lookup reports not measured.
    for (const auto& [name, bound] :
         {std::pair{"SQLite", kSqliteBoundMs}, {"PostgreSQL", kPostgresqlBoundMs}}) {
        const auto measured = g_perRecorderMs.find(name);
        if (measured == g_perRecorderMs.end()) {
            std::printf("the store's own cost per recorder, %s: not measured\n", name);
            continue;
        }
        std::printf("the store's own cost per recorder, %s: %.2f ms (bound <= %.0f ms): %s\n", name,
                    measured->second, bound, Verdict(measured->second <= bound));
    }
    // The exit status is 0 even when a bound is missed; the verdict appears only in the printed
    // lines.
    return 0;
}
