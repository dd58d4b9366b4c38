// The banner picture: repaints of an unchanged or replaced file, a camera photo
// decoded at the banner's scale (time and peak memory), a progressive file of
// repeated scans stopped by the scan limit, and the window thread's answer to a
// key while such a file is being decoded.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/BenchWorkspace.h"
#include "bench/PeakMemory.h"
#include "picture/PictureFile.h"
#include "platform/Picture.h"
#include "res/ControlIds.h"
#include "tests/picture/samples/JpegSamples.h"
#include "ui/CVelmoraDlg.h"
#include "ui/PictureCache.h"

namespace {

namespace fs = std::filesystem;

// The largest banner's size at the default font, as every banner asks for it.
constexpr PixelSize kBanner{739, 111};

const std::string& DemoLogo() {
    static const std::string path = (fs::path(VELMORA_DEMO_DIR) / "logo" / "logo.jpg").string();
    return path;
}

const std::string& CameraPhoto() {
    static const std::string photo =
        JpegSamples::Halves({.width = 6000, .height = 4000, .quality = 95, .noise = 60});
    return photo;
}

// As the file that was seen to hold the window 24 s: 4096 x 4096, its last scan
// repeated 20,000 times.
const std::string& RepeatedScans() {
    static const std::string bytes = JpegSamples::WithRepeatedLastScan(
        JpegSamples::Halves({.width = 4096, .height = 4096, .progressive = true}), 20000);
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    const fs::path temp = path.string() + ".tmp";
    std::ofstream(temp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fs::rename(temp, path);
}

// Decodes the file once per iteration; reports the peak of resident memory
// above what the process held before the decode.
void DecodeFile(benchmark::State& state, const std::string& bytes) {
    const fs::path path = fs::temp_directory_path() / "velmora-bench-picture.jpg";
    WriteFile(path, bytes);
    long peakKb = 0;
    bool shown = true;
    for (auto _ : state) {
        state.PauseTiming();
        const PeakMemory memory;
        PictureFile file;
        file.Open(path.string());
        state.ResumeTiming();
        const auto picture = Picture::Load(file, kBanner);
        state.PauseTiming();
        peakKb = std::max(peakKb, memory.RiseKb());
        shown = shown && picture != nullptr;
        state.ResumeTiming();
    }
    fs::remove(path);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024;
    state.counters["shown"] = shown;
}

void BM_Logo_CameraPhoto(benchmark::State& state) { DecodeFile(state, CameraPhoto()); }
BENCHMARK(BM_Logo_CameraPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Logo_RepeatedScans(benchmark::State& state) { DecodeFile(state, RepeatedScans()); }
BENCHMARK(BM_Logo_RepeatedScans)->Unit(benchmark::kMillisecond)->Iterations(5);

// A key pressed in the login window while the banner's file is being decoded:
// the time until the password field shows it, from the banner's paint on.
void BM_Logo_KeyWhileDecoding(benchmark::State& state) {
    BenchWorkspace workspace;
    const fs::path logo = workspace.Folder() / "logo" / "logo.jpg";
    CVelmoraDlg login;
    login.Create(nullptr);
    login.ShowWindow(SW_SHOW);
    QWidget* banner = login.DlgItemWidget(ids::kLogo);
    auto* edit = static_cast<QLineEdit*>(login.DlgItemWidget(ids::login::kPasswordEdit));
    double slowestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(logo, RepeatedScans());
        edit->clear();
        edit->setFocus();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        banner->repaint();
        QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier,
                                                    QStringLiteral("1")));
        while (edit->text().isEmpty()) QApplication::processEvents();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowestMs = std::max(slowestMs, took.count());
    }
    state.counters["slowest_ms"] = slowestMs;
    login.DestroyWindow();
}
BENCHMARK(BM_Logo_KeyWhileDecoding)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LogoRepaint_Unchanged(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PictureCache::Get(DemoLogo(), kBanner));
}
BENCHMARK(BM_LogoRepaint_Unchanged)->Unit(benchmark::kMicrosecond);

// Each repaint finds another file under the name, as when the picture is
// replaced, and waits for its decode.
void BM_LogoRepaint_Replaced(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "velmora-bench-logo";
    fs::create_directories(folder);
    const fs::path logo = folder / "logo.jpg";
    std::ostringstream bytes;
    bytes << std::ifstream(DemoLogo(), std::ios::binary).rdbuf();
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(logo, bytes.str());
        state.ResumeTiming();
        while (PictureCache::Get(logo.string(), kBanner).pending) std::this_thread::yield();
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_LogoRepaint_Replaced)->Unit(benchmark::kMicrosecond);

}  // namespace
