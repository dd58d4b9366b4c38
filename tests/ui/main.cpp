/*
 * Runs every UI test on Qt's offscreen platform, chosen before the application object is built so
 * no display is needed, under a UTF-8 locale and code set.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

#include "lang/AnsiCodePage.h"
#include "lang/CLangIni.h"
#include "platform/GuardedApplication.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    std::setlocale(LC_ALL, "C.UTF-8");
    AnsiCodePage::SetCodeSet("UTF-8");
    // A missing language file must not end the test process.
    CLangIni::SetFileErrorHandler(
        [](const std::u16string&) { throw std::runtime_error("have not found file!"); });
    return RUN_ALL_TESTS();
}
