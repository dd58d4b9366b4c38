// Runs every benchmark in one process with a toolkit application for the
// windows, then prints each figure as a ratio to its anchor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>

#include "bench/RatioReporter.h"

namespace {

// Start-up of the tool against the minimal dialog's.
constexpr double kStartTimeBound = 1.3;
constexpr double kStartMemoryBound = 1.2;
// The language file: three times the size in at most 4.5 times the time (linear,
// with room for noise and the disk; a quadratic cost would take nine times), at
// most four times its size in memory.
constexpr double kLinearTimeBound = 4.5;
constexpr double kFileMemoryBound = 4.0;

// The offscreen platform warns on every raise; only real faults are worth showing.
void QuietWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietWarnings);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    using Bound = RatioReporter::Bound;
    RatioReporter reporter({
        {"per-key reads / our load (full file)", "BM_PerKeyReads_Full", "BM_LangIniLoad_Full", Bound::AtLeast,
         1000},
        {"our load / inih (full file)", "BM_LangIniLoad_Full", "BM_Inih_Full", Bound::AtMost, 1.5},
        {"load of 48 MB of blank lines / of 16 MB: time", "BM_LangIniLoad_BlankLines48MB",
         "BM_LangIniLoad_BlankLines16MB", Bound::AtMost, kLinearTimeBound},
        {"write of 48 MB of blank lines / of 16 MB: time", "BM_LangIniWrite_BlankLines48MB",
         "BM_LangIniWrite_BlankLines16MB", Bound::AtMost, kLinearTimeBound},
        {"load, 16 MB of blank lines: peak memory / file size", "BM_LangIniLoad_BlankLines16MB:peak_MB",
         "BM_LangIniLoad_BlankLines16MB:file_MB", Bound::AtMost, kFileMemoryBound},
        {"load, 48 MB of blank lines: peak memory / file size", "BM_LangIniLoad_BlankLines48MB:peak_MB",
         "BM_LangIniLoad_BlankLines48MB:file_MB", Bound::AtMost, kFileMemoryBound},
        {"write, 16 MB of blank lines: peak memory / file size", "BM_LangIniWrite_BlankLines16MB:peak_MB",
         "BM_LangIniWrite_BlankLines16MB:file_MB", Bound::AtMost, kFileMemoryBound},
        {"write, 48 MB of blank lines: peak memory / file size", "BM_LangIniWrite_BlankLines48MB:peak_MB",
         "BM_LangIniWrite_BlankLines48MB:file_MB", Bound::AtMost, kFileMemoryBound},
        {"advanced window opening / its recorder calls", "BM_MoreSettings_Open",
         "BM_MoreSettings_OpenRecorderCalls", Bound::None, 0},
        {"advanced window opening: own cost (outside recorder calls)", "BM_MoreSettings_Open",
         "BM_MoreSettings_OpenRecorderCalls", Bound::Difference, 0},
        {"Set and return / its recorder calls", "BM_MoreSettings_SetAndReturn",
         "BM_MoreSettings_SetRecorderCalls", Bound::None, 0},
        {"Set and return: own cost (outside recorder calls)", "BM_MoreSettings_SetAndReturn",
         "BM_MoreSettings_SetRecorderCalls", Bound::Difference, 0},
        {"start offscreen, login window / minimal dialog: time", "BM_Start_Offscreen:login_ms",
         "BM_Start_Offscreen:minimal_ms", Bound::AtMost, kStartTimeBound},
        {"start offscreen, login window / minimal dialog: CPU time", "BM_Start_Offscreen:login_cpu_ms",
         "BM_Start_Offscreen:minimal_cpu_ms", Bound::AtMost, kStartTimeBound},
        {"start offscreen, login window / minimal dialog: peak memory", "BM_Start_Offscreen:login_peak_kB",
         "BM_Start_Offscreen:minimal_peak_kB", Bound::AtMost, kStartMemoryBound},
        {"start under Xvfb, login window / minimal dialog: time", "BM_Start_Xvfb:login_ms",
         "BM_Start_Xvfb:minimal_ms", Bound::AtMost, kStartTimeBound},
        {"start under Xvfb, login window / minimal dialog: CPU time", "BM_Start_Xvfb:login_cpu_ms",
         "BM_Start_Xvfb:minimal_cpu_ms", Bound::AtMost, kStartTimeBound},
        {"start under Xvfb, login window / minimal dialog: peak memory", "BM_Start_Xvfb:login_peak_kB",
         "BM_Start_Xvfb:minimal_peak_kB", Bound::AtMost, kStartMemoryBound},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
