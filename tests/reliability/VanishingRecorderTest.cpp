/*
 * Checks that when the virtual recorder detaches while the advanced settings window waits inside a
 * read or write call, every later call reports its failure message, and a device change then hands
 * control back to the login window. kReadsFromGps and kWritesFromGps list message offsets from the
 * delayed GPS call onward, in call order. EveryWrite puts two writes in front of the GPS writes
 * for a full write pass. DetachDuring sends a delay for the named call and then detaches from a
 * second thread, so the detach lands during that call's wait.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/WindowChainFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

using namespace ids::more;
using ids::normal::kGetTime;
using ids::normal::kSetting;

// Read and write messages of the advanced window, in the order of its calls.
const std::vector<int> kReadsFromGps = {
    kMsgGpsReadFailed,
    kMsgSoundVolumeReadFailed,
    kMsgVideoQualityReadFailed,
    kMsgInfraredReadFailed,
    kMsgRecordingWarningReadFailed,
    kMsgLoopRecordReadFailed,
    kMsgVideoCodecFormatReadFailed,
    kMsgPreRecordingReadFailed,
    kMsgTimezoneReadFailed,
    kMsgFirmwareReadFailed,
};
// The last write entry is kMsgWriteFailed rather than a firmware write.
const std::vector<int> kWritesFromGps = {
    kMsgGpsWriteFailed,
    kMsgSoundVolumeWriteFailed,
    kMsgVideoQualityWriteFailed,
    kMsgInfraredWriteFailed,
    kMsgRecordingWarningWriteFailed,
    kMsgLoopRecordWriteFailed,
    kMsgVideoCodecFormatWriteFailed,
    kMsgPreRecordingWriteFailed,
    kMsgTimezoneWriteFailed,
    kMsgWriteFailed,
};

// A full write pass after the recorder is gone: resolution and split time, then the GPS-onward
// writes.
std::vector<int> EveryWrite() {
    std::vector<int> messages = {kMsgResolutionWriteFailed, kMsgVideoSplitTimeWriteFailed};
    messages.insert(messages.end(), kWritesFromGps.begin(), kWritesFromGps.end());
    return messages;
}

// duringWrite chooses which pass the detach interrupts: reading when the window opens, or writing
// on set-and-return.
struct VanishCase {
    const char* name;
    const char* delayed;  // the call during whose wait the recorder goes
    bool duringWrite;
};

class VanishingRecorder : public WindowChainFixture, public ::testing::WithParamInterface<VanishCase> {
protected:
    // Detaches the recorder from another thread while the window thread waits in the call.
    void DetachDuring(const std::function<void()>& action) {
        // Passes the delay command for the named call with 400, and the detacher waits only 100
        // ms, so the detach falls inside the delay.
        Recorder({"delay", GetParam().delayed, "400"});
        std::thread detacher([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Recorder({"detach"});
        });
        // The action runs on this thread; the join happens only after it returns.
        action();
        detacher.join();
    }
};

TEST_P(VanishingRecorder, EveryLaterCallReportsAndTheLoginWindowTakesOver) {
    const VanishCase& c = GetParam();
    ASSERT_TRUE(LogIn());
    std::vector<std::u16string> reads;
    std::vector<std::u16string> writes;
    if (c.duringWrite) {
        // Opening the settings before the detach must raise no prompt, so every read succeeded.
        ASSERT_EQ(Press(Normal(), kSetting), std::vector<std::u16string>{});
        DetachDuring([&] { writes = Press(More(), kSetAndReturn); });
        EXPECT_EQ(writes, Texts(kFirstMessageText, kWritesFromGps));
    } else {
        DetachDuring([&] { reads = Press(Normal(), kSetting); });
        EXPECT_EQ(reads, Texts(kFirstMessageText, kReadsFromGps));
        // The settings window still opens after its reads failed.
        ASSERT_TRUE(More().IsWindowVisible());
        // Its write pass then fails every write, including the two before GPS.
        EXPECT_EQ(Press(More(), kSetAndReturn), Texts(kFirstMessageText, EveryWrite()));
    }
    // Back in the basic window, whose calls fail too.
    ASSERT_TRUE(Normal().IsWindowVisible());
    // Uses the basic window's own message ids and first text.
    EXPECT_EQ(Press(Normal(), kGetTime),
              Texts(ids::normal::kFirstMessageText, {ids::normal::kMsgGetTimeFailed}));

    // A device change after the loss returns to the login window, which shows the lost message and
    // is logged out.
    DeviceChange();
    EXPECT_TRUE(Login().IsWindowVisible());
    EXPECT_FALSE(Normal().IsWindowVisible());
    EXPECT_EQ(Login().GetDlgItemText(ids::login::kStatusLine),
              Text(ids::login::kFirstMessageText + ids::login::kMsgLost));
    EXPECT_FALSE(Login().LoggedIn());
}

INSTANTIATE_TEST_SUITE_P(Cases, VanishingRecorder,
                         ::testing::Values(VanishCase{"duringReadAll", "get_Gps", false},
                                           VanishCase{"duringWriteAll", "set_Gps", true}),
                         ::testing::PrintToStringParamName());

}  // namespace
