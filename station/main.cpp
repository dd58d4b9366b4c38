#include <QApplication>
#include <clocale>
#include <stdexcept>

#include "lang/CLangIni.h"
#include "lang/Utf8Codec.h"
#include "platform/SingleInstance.h"
#include "provision/LanguageFileSearch.h"
#include "station/StationWindow.h"

namespace {

constexpr char kConnectTimeoutVariable[] = "PGCONNECT_TIMEOUT";
constexpr char kConnectTimeoutSeconds[] = "5";

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: a PostgreSQL server that does not answer holds
    // up the set-up panel this long at most, unless the user chose a limit.
    if (!qEnvironmentVariableIsSet(kConnectTimeoutVariable))
        qputenv(kConnectTimeoutVariable, kConnectTimeoutSeconds);
    // The toolkit reads none of the program's arguments: only its name.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    (void)argc;
    std::setlocale(LC_ALL, "");
    // A language file that cannot be used is a fault the set-up panel lists.
    CLangIni::SetFileErrorHandler(
        [](const std::u16string& message) { throw std::runtime_error(Utf8Codec::Encode(message)); });
    QApplication::setApplicationName(QStringLiteral("velmora-station"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora station"));
    QApplication::setDesktopFileName(QStringLiteral("velmora-station"));
    // A second start, such as a second double-click, brings the first window forward.
    SingleInstance instance("velmora-station");
    if (!instance.TryLock()) {
        instance.AskRunningCopyToRaise();
        return 0;
    }
    // The item texts: where velmora-provision looks for them.
    StationWindow window(LanguageFileSearch::Places());
    instance.ListenForRaise([&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return QApplication::exec();
}
