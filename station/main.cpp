#include <QApplication>
#include <QDir>
#include <clocale>
#include <stdexcept>

#include "lang/CLangIni.h"
#include "lang/Utf8Codec.h"
#include "station/StationWindow.h"

namespace {

// Where the item texts are looked for: the working folder, the desktop
// launcher's working folder, then the installed default.
std::vector<std::string> LanguageFiles() {
    const QString relative = QStringLiteral("config/lang.ini");
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QStringList places = {QDir::current().filePath(relative),
                                dataHome + QStringLiteral("/velmora/") + relative,
                                QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/../share/velmora/") + relative};
    std::vector<std::string> files;
    for (const QString& place : places) files.push_back(QDir::cleanPath(place).toStdString());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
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
    StationWindow window(LanguageFiles());
    window.show();
    return QApplication::exec();
}
