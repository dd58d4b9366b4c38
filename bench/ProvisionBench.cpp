// velmora-provision's engine on the virtual recorder without delays: one
// recorder provisioned end to end, and the clock error after setting the clock
// at a whole second. Prints both beside their bounds.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>

#include "provision/ApplyRun.h"
#include "provision/AuditLog.h"
#include "provision/Console.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "recorder/RecorderControl.h"

namespace {

// Bound on the mean time per provisioning run spent outside recorder calls; main prints it with a
// verdict.
constexpr double kOwnCostBoundMs = 10;
// Median and largest clock-error bounds apply only to the sets sent at a whole second.
constexpr double kClockMedianBoundMs = 10;
constexpr double kClockMaxBoundMs = 30;
constexpr int kClockSets = 20;
constexpr int kRandomSets = 20;
// Reference value for the random-moment sets; they are printed beside it without a verdict.
constexpr double kRandomMeanMs = 500;
constexpr char kPassword[] = "000000";
constexpr char kProfileText[] =
    "[parameters]\nresolution = 2\ngps = 1\nsound_volume = 3\nvideo_quality = 2\ninfrared = 1\n"
    "loop_record = 0\npre_record = 1\n[clock]\ntime_zone = 2\n";

// Returns the command's standard output even when it fails, so a failed status read gives an empty
// or partial text.
std::string Control(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    if (RecorderControl::Main(args, out, err) != RecorderControl::kOk)
        std::fprintf(stderr, "%s", err.str().c_str());
    return out.str();
}

// A private temporary state folder for the recorder and the audit log.
std::string MakeWorkspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-provbench-XXXXXX").string();
    // mkdtemp replaces the X's in pattern in place; on failure an empty path is returned.
    if (!mkdtemp(pattern.data())) return {};
    // The recorder folder is named through the environment before attach, so later control
    // commands and Sessions in this process use it; the value overwrites any earlier one.
    setenv("VELMORA_RECORDER_DIR", (pattern + "/recorder").c_str(), 1);
    std::filesystem::create_directory(pattern + "/recorder");
    // owner_all leaves the folder readable, writable and searchable by its owner alone.
    std::filesystem::permissions(pattern + "/recorder", std::filesystem::perms::owner_all);
    Control({"attach"});
    return pattern;
}

// Filled by BM_Provision_OneRecorder for main to print after all benchmarks; they stay 0 if that
// benchmark does not run.
double g_ownMs = 0;
double g_callsMs = 0;
double g_flushMs = 0;

// What appending one record costs alone: mostly the wait for the disk to flush it.
double AuditAppendMs(const AuditLog& audit, const nlohmann::json& record) {
    constexpr int kAppends = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kAppends; ++i) audit.Append(record);
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    // Averaged over 20 appends: 100 ms of wall time gives 5 ms per record.
    return wall.count() / kAppends;
}

// Each iteration resets the recorder and makes a fresh Session outside the timing, then times one
// ApplyRun. Its own cost is the wall time minus the session's time in recorder calls.
void BM_Provision_OneRecorder(benchmark::State& state) {
    const std::string workspace = MakeWorkspace();
    const ItemTexts texts;
    const Profile profile = Profile::Parse(kProfileText, "bench.toml", texts, time(nullptr));
    const AuditLog audit(workspace + "/audit/audit.jsonl");
    ApplyRequest request;
    request.profile = &profile;
    request.password = kPassword;
    std::ostringstream sink;
    Console console(sink, false);
    double own = 0;
    double calls = 0;
    nlohmann::json record;
    for (auto _ : state) {
        state.PauseTiming();
        Control({"reset"});
        sink.str({});
        Session session;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        ApplyRun run(session, request, texts, console, audit);
        const ExitStatus status = run.Run();
        const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
        record = run.Record();
        const std::chrono::duration<double, std::milli> inCalls = session.CallTime();
        // A failed run is flagged, but its times are still added to the sums.
        if (status != ExitStatus::Done) state.SkipWithError("the recorder was not provisioned");
        // Wall time 12 ms with 9 ms of calls adds 3 ms of own cost.
        own += (wall - inCalls).count();
        calls += inCalls.count();
    }
    g_ownMs = own / static_cast<double>(state.iterations());
    g_callsMs = calls / static_cast<double>(state.iterations());
    // Measured once after the loop with the last run's record, so the audit log gains 20 more
    // records.
    g_flushMs = AuditAppendMs(audit, record);
    state.counters["own_ms"] = g_ownMs;
    state.counters["audit_append_ms"] = g_flushMs;
    state.counters["recorder_calls_ms"] = g_callsMs;
    std::filesystem::remove_all(workspace);
}
BENCHMARK(BM_Provision_OneRecorder)->Unit(benchmark::kMillisecond)->Iterations(50);

// The recorder's clock error right after a set, as its control tool reports it;
// empty when the status has none.
std::optional<double> ClockErrorMs() {
    // A line reading "clock_error_ms=none" counts as no value; "clock_error_ms=-4.5" yields -4.5.
    constexpr std::string_view kKey = "clock_error_ms=";
    std::istringstream status(Control({"status"}));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(kKey) && line != std::string(kKey) + "none")
            return std::stod(line.substr(kKey.size()));
    }
    return std::nullopt;
}

std::vector<double> ClockErrors(int sets, bool wholeSecond) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(0, 999);
    Session session;
    session.Open();
    session.Login(kPassword);
    std::vector<double> errors;
    for (int i = 0; i < sets; ++i) {
        // Whole-second sets send the second that Clock::NextWholeSecond gives. Random sets sleep 0
        // to 999 ms and send the current whole second, dropping its fraction.
        time_t second = 0;
        if (wholeSecond) {
            second = Clock::NextWholeSecond();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            second = time(nullptr);
        }
        session.SetClock(Clock::LocalTime(second));
        // A missing reading counts as 0 ms, and the sign is dropped, so early and late errors
        // weigh alike.
        errors.push_back(std::abs(ClockErrorMs().value_or(0)));
    }
    return errors;
}

// Sorts its own copy: {3,1,4,2} becomes {1,2,3,4}, middle is 2 and the even-size median is (2+3)/2
// = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* Verdict(bool holds) { return holds ? "holds" : "MISSED"; }

void ReportClock() {
    const std::string workspace = MakeWorkspace();
    // A first status without a clock error skips every set and prints only that notice.
    if (!ClockErrorMs()) {
        std::printf("clock error: the recorder's status has no clock_error_ms\n");
        return;
    }
    const std::vector<double> errors = ClockErrors(kClockSets, true);
    const std::vector<double> random = ClockErrors(kRandomSets, false);
    double mean = 0;
    // Each error is divided by the count as it is added, so the sum is already the mean.
    for (double error : random) mean += error / static_cast<double>(random.size());
    const double median = Median(errors);
    const double worst = *std::max_element(errors.begin(), errors.end());
    std::printf("clock error after %d sets at a whole second: median %.1f ms (bound <= %.0f ms): %s\n",
                kClockSets, median, kClockMedianBoundMs, Verdict(median <= kClockMedianBoundMs));
    std::printf("clock error after %d sets at a whole second: largest %.1f ms (bound <= %.0f ms): %s\n",
                kClockSets, worst, kClockMaxBoundMs, Verdict(worst <= kClockMaxBoundMs));
    std::printf(
        "clock error after %d sets sent at a random moment: mean %.0f ms (about %.0f ms expected: "
        "half a second lost on average)\n",
        kRandomSets, mean, kRandomMeanMs);
    std::filesystem::remove_all(workspace);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after Shutdown, because the figures are set only when the provisioning benchmark has
    // finished.
    std::printf(
        "\none recorder provisioned end to end: own cost %.2f ms beside %.2f ms of recorder calls "
        "(bound <= %.0f ms): %s\n  of the own cost, appending the audit record and waiting for the disk "
        "to flush it: %.2f ms\n",
        g_ownMs, g_callsMs, kOwnCostBoundMs, Verdict(g_ownMs <= kOwnCostBoundMs), g_flushMs);
    // Runs outside the benchmark library, in its own freshly made workspace.
    ReportClock();
    return 0;
}
