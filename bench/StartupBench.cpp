// Process start until the first window is shown: the tool's login window
// against a minimal Qt program with one empty dialog, offscreen and under a
// virtual X server. The two programs are started alternately in the same
// benchmark, so that both see the same load on a shared machine; each start is
// a fresh process (fork, exec, wait4) in a working folder holding a copy of the
// demo folder, with a virtual recorder of its own. Reported per program: the
// median wall time and CPU time (user + system) of a start, and the largest
// peak memory (ru_maxrss).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchWorkspace.h"
#include "bench/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

struct Program {
    const char* file;
    const char* label;  // names its counters
};

constexpr Program kPrograms[] = {{"velmora_minimal_dialog", "minimal"}, {"velmora_bench_login", "login"}};

struct Samples {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    long peakKb = 0;
};

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

double Milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One start of path on the platform; false when it did not end with 0.
bool StartOnce(const std::string& path, const std::string& display, Samples& samples) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", display.empty() ? "offscreen" : "xcb", 1);
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        // The toolkit's warnings would fill the report.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    samples.wallMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    samples.cpuMs.push_back(Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime));
    samples.peakKb = std::max(samples.peakKb, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each iteration starts both programs, in turn first, so that a drifting load
// weighs on both alike.
void StartSideBySide(benchmark::State& state, const std::string& display) {
    BenchWorkspace workspace;
    Samples samples[std::size(kPrograms)];
    bool minimalFirst = true;
    for (auto _ : state) {
        for (size_t turn = 0; turn < std::size(kPrograms); ++turn) {
            const size_t which = minimalFirst ? turn : std::size(kPrograms) - 1 - turn;
            const std::string path = (ProgramFolder() / kPrograms[which].file).string();
            if (!StartOnce(path, display, samples[which]))
                return state.SkipWithError((std::string(kPrograms[which].file) + " failed").c_str());
        }
        minimalFirst = !minimalFirst;
    }
    for (size_t which = 0; which < std::size(kPrograms); ++which) {
        const std::string label = kPrograms[which].label;
        state.counters[label + "_ms"] = Median(samples[which].wallMs);
        state.counters[label + "_cpu_ms"] = Median(samples[which].cpuMs);
        state.counters[label + "_peak_kB"] = static_cast<double>(samples[which].peakKb);
    }
}

void BM_Start_Offscreen(benchmark::State& state) { StartSideBySide(state, ""); }

void BM_Start_Xvfb(benchmark::State& state) {
    const XvfbServer server;
    if (server.Display().empty()) return state.SkipWithError("Xvfb could not be started");
    StartSideBySide(state, server.Display());
}

BENCHMARK(BM_Start_Offscreen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Start_Xvfb)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
