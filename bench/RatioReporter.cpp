/*
 * Extends the console reporter. While runs are printed, it stores each benchmark's real time in
 * nanoseconds and every counter as "name:counter". At the end it prints a table of ratios between
 * stored figures, each checked against its bound.
 */
#include "bench/RatioReporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Plain iterations are stored first; a later median aggregate of the same function
        // overwrites them.
        if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
            continue;
        // With repetitions the median (reported after the runs) stands for the benchmark.
        const std::string name = run.run_name.function_name;
        // A millisecond run has a multiplier of 1e3, so the scale is 1e6 and 2.5 ms is stored as
        // 2.5e6 ns.
        const double scale = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        m_times[name] = run.GetAdjustedRealTime() * scale;
        for (const auto& [counter, value] : run.counters) m_counters[name + ":" + counter] = value;
    }
}

bool RatioReporter::Value(const std::string& figure, double& value) const {
    // A colon marks a counter figure; any other name is looked up among the times.
    const auto& table = figure.find(':') == std::string::npos ? m_times : m_counters;
    const auto found = table.find(figure);
    if (found == table.end()) return false;
    value = found->second;
    return true;
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-58s %12s  %s\n", "Ratio", "value", "bound");
    for (const Ratio& ratio : m_ratios) {
        double figure = 0;
        double anchor = 0;
        // A missing figure or a zero anchor prints "not run" instead of dividing.
        if (!Value(ratio.figure, figure) || !Value(ratio.anchor, anchor) || anchor == 0) {
            std::printf("%-58s %12s\n", ratio.label.c_str(), "not run");
            continue;
        }
        if (ratio.bound == Bound::Difference) {
            // Times are in nanoseconds, so a difference of 5,000 ns prints as 5.0 us.
            std::printf("%-58s %9.1f us\n", ratio.label.c_str(), (figure - anchor) / 1e3);
            continue;
        }
        const double value = figure / anchor;
        const char* verdict = "";
        char bound[48] = "";
        // Bound::None falls through both branches and prints the ratio with no bound or verdict.
        if (ratio.bound == Bound::AtLeast) {
            std::snprintf(bound, sizeof bound, ">= %g", ratio.limit);
            verdict = value >= ratio.limit ? "holds" : "MISSED";
        } else if (ratio.bound == Bound::AtMost) {
            std::snprintf(bound, sizeof bound, "<= %g", ratio.limit);
            verdict = value <= ratio.limit ? "holds" : "MISSED";
        }
        std::printf("%-58s %12.3f  %s %s\n", ratio.label.c_str(), value, bound, verdict);
    }
    std::fflush(stdout);
}
