/*
 * Checks that DeviceEventFolder() returns a path inside the fixture's recorder folder, judged by
 * its prefix.
 */
#include <string>

#include "device/DeviceCalls.h"
#include "tests/recorder/RecorderFixture.h"

namespace {

using DeviceEventFolderTest = RecorderFixture;

TEST_F(DeviceEventFolderTest, TheEventFolderIsTheRecordersOwn) {
    const std::string folder = DeviceEventFolder();
    EXPECT_EQ(folder.rfind(Dir() + "/", 0), 0u) << folder;
}

}  // namespace
