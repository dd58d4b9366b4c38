/*
 * A SlowCallNotice, given an observer and a delay, must call StepWaiting once if it still exists
 * when the delay passes, and never if it is destroyed first. WaitCounter fails the test on any
 * other observer call.
 */
#include "provision/SlowCallNotice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts the waiting notices; any other event is a fault here.
class WaitCounter : public RunObserver {
public:
    void Line(const std::string&, Tone) override { ADD_FAILURE() << "a line"; }
    void StepStarted(const std::string&, const std::string&) override { ADD_FAILURE() << "a step start"; }
    void StepWaiting() override { ++waits; }
    void StepFinished(StepOutcome, const std::string&) override { ADD_FAILURE() << "a step end"; }
    void UnitVerdict(const Verdict&) override { ADD_FAILURE() << "a verdict"; }
    void StationWaiting(StationWait) override { ADD_FAILURE() << "a station wait"; }
    void UnitStarted(unsigned) override { ADD_FAILURE() << "a unit start"; }
    void StationSummary(const std::vector<UnitHistory>&) override { ADD_FAILURE() << "a summary"; }

    // Atomic because the test thread only sleeps in its polling loop, so the increment it waits
    // for comes from another thread.
    std::atomic<int> waits = 0;
};

TEST(SlowCallNoticeTest, AQuickCallIsNotToldAsWaiting) {
    WaitCounter observer;
    { const SlowCallNotice notice(observer, std::chrono::seconds(30)); }
    EXPECT_EQ(observer.waits, 0);
}

TEST(SlowCallNoticeTest, ASlowCallIsToldOnceBeforeItEnds) {
    WaitCounter observer;
    {
        const SlowCallNotice notice(observer, std::chrono::milliseconds(1));
        // Bounding the poll makes a notice that never fires fail the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (observer.waits == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(observer.waits, 1) << "told while the call still runs";
        // Twenty more of its 1 ms delays pass, to show that the notice does not repeat.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(observer.waits, 1) << "told once however long it takes";
}

}  // namespace
