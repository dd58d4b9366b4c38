// The station window during slow recorder calls: a shift runs on the virtual
// recorder with one call made to take seconds, and while it takes them a key
// press and a mouse click are posted to the window, timed from posting until
// the widget gets them. Prints the slowest beside the 100 ms bound.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "recorder/RecorderControl.h"
#include "station/RunPanel.h"
#include "station/SetupPanel.h"
#include "station/StationWindow.h"

namespace {

constexpr double kAnswerBoundMs = 100;
// Long enough that every round of a benchmark falls inside the one slow call.
constexpr char kCallDelayMs[] = "3000";
constexpr int kRounds = 200;
constexpr char kProfileText[] = "[parameters]\nresolution = 2\n";

double g_slowestMs = 0;

// The offscreen platform warns on every window shown; only real faults are worth showing.
void QuietWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

std::string Control(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    if (RecorderControl::Main(args, out, err) != RecorderControl::kOk)
        std::fprintf(stderr, "%s", err.str().c_str());
    return out.str();
}

// Notes when the widget gets the first event of the awaited type.
class Arrival : public QObject {
public:
    explicit Arrival(QEvent::Type type) : m_type(type) {}
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == m_type) seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
};

void SpinUntil(const bool& done) {
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 1);
}

// A shift started in a private folder, with one unit plugged in whose call
// `function` takes kCallDelayMs; answers once that call has begun.
class SlowShift {
public:
    SlowShift(const char* function, const char* stepBefore) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmora-stationbench-XXXXXX").string();
        m_folder = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directory(m_folder + "/recorder");
        std::filesystem::permissions(m_folder + "/recorder", std::filesystem::perms::owner_all);
        setenv("VELMORA_RECORDER_DIR", (m_folder + "/recorder").c_str(), 1);
        // The shift's store in the scratch folder, not the user's.
        setenv("XDG_STATE_HOME", (m_folder + "/state").c_str(), 1);
        Control({"detach"});
        const std::string profile = m_folder + "/p.toml";
        std::FILE* file = std::fopen(profile.c_str(), "w");
        std::fputs(kProfileText, file);
        std::fclose(file);
        m_window = std::make_unique<StationWindow>(std::vector<std::string>{});
        m_window->show();
        SetupPanel& setup = m_window->Setup();
        setup.ProfileField().setText(QString::fromStdString(profile));
        setup.AuditField().setText(QString::fromStdString(m_folder + "/audit/audit.jsonl"));
        setup.OperatorField().setText(QStringLiteral("bench"));
        setup.PasswordField().setText(QStringLiteral("000000"));
        setup.StartButton().click();
        Control({"delay", function, kCallDelayMs});
        Control({"attach"});
        // The call has begun once the step before it is shown.
        const QString before = QStringLiteral("\u2714 ") + QString::fromLatin1(stepBefore);
        QListWidget& steps = m_window->Run().Steps();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (steps.findItems(before, Qt::MatchExactly).isEmpty() &&
               std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    ~SlowShift() {
        m_window->EndShift();
        Control({"detach"});
        m_window.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    StationWindow& Window() { return *m_window; }

private:
    std::string m_folder;
    std::unique_ptr<StationWindow> m_window;
};

template <typename MakeEvent>
void TimeAnswers(benchmark::State& state, const char* function, const char* stepBefore, QEvent::Type type,
                 MakeEvent makeEvent) {
    SlowShift shift(function, stepBefore);
    QWidget& target = shift.Window().Run().EndButton();
    double slowest = 0;
    for (auto _ : state) {
        Arrival arrival(type);
        target.installEventFilter(&arrival);
        QElapsedTimer timer;
        timer.start();
        QApplication::postEvent(&target, makeEvent(target));
        SpinUntil(arrival.seen);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        target.removeEventFilter(&arrival);
        slowest = std::max(slowest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["slowest_ms"] = slowest;
    g_slowestMs = std::max(g_slowestMs, slowest);
}

QEvent* KeyPress(QWidget&) { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier); }

QEvent* Click(QWidget& target) {
    const QPointF centre = QRectF(target.rect()).center();
    return new QMouseEvent(QEvent::MouseButtonPress, centre, target.mapToGlobal(centre), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
}

void BM_Station_KeyDuringSlowCall(benchmark::State& state, const char* function, const char* stepBefore) {
    TimeAnswers(state, function, stepBefore, QEvent::KeyPress, KeyPress);
}

void BM_Station_ClickDuringSlowCall(benchmark::State& state, const char* function, const char* stepBefore) {
    TimeAnswers(state, function, stepBefore, QEvent::MouseButtonPress, Click);
}

// The login, a read, and a write, each after the step that comes before it.
BENCHMARK_CAPTURE(BM_Station_KeyDuringSlowCall, Login, "Login", "open")->Iterations(kRounds)->UseManualTime();
BENCHMARK_CAPTURE(BM_Station_KeyDuringSlowCall, get_id, "get_id", "login")
    ->Iterations(kRounds)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Station_ClickDuringSlowCall, set_Resolution, "set_Resolution", "read")
    ->Iterations(kRounds)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietWarnings);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nslowest answer during a recorder call: %.2f ms (bound %.0f ms): %s\n", g_slowestMs,
                kAnswerBoundMs, g_slowestMs <= kAnswerBoundMs ? "holds" : "DOES NOT HOLD");
    return g_slowestMs <= kAnswerBoundMs ? 0 : 1;
}
