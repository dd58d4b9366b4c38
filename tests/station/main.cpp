#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <stdexcept>

#include "lang/CLangIni.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    std::setlocale(LC_ALL, "C.UTF-8");
    // A language file that cannot be used must not end the test process.
    CLangIni::SetFileErrorHandler([](const std::u16string&) { throw std::runtime_error("language file"); });
    return RUN_ALL_TESTS();
}
