/*
 * Tests RecorderLock across processes: a forked child takes the lock and holds it until a pipe
 * closes, while the test process checks that its own Take fails and names the holder, then
 * succeeds once the child has exited. The lock follows the folder named by the variable
 * VELMORA_RECORDER_DIR, which SetUp points at a fresh temporary folder and TearDown puts back as
 * it was.
 */
#include "session/RecorderLock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

// A virtual recorder's folder of the test's own, so that the lock it takes
// stands for no other test's recorder; the environment is given back after.
class RecorderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier value is kept so that TearDown can restore it, or unset the variable if
        // there was none.
        const char* before = std::getenv(kVariable);
        m_before = before ? std::optional<std::string>(before) : std::nullopt;
        // mkdtemp replaces the X's in place, so the template must be a writable array.
        char folder[] = "/tmp/velmora-lock-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        setenv(kVariable, m_folder.c_str(), 1);
    }
    void TearDown() override {
        if (m_before) {
            setenv(kVariable, m_before->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
        rmdir(m_folder.c_str());
    }

    // A process that holds the lock until the pipe it waits on closes; -1 when it could not take it.
    pid_t Holder(int& release) const {
        // ready carries the child's one-byte answer; nothing is ever written to wait, so the
        // child's read on it returns only when the parent closes the write end handed back in
        // release.
        int ready[2];
        int wait[2];
        if (pipe(ready) != 0 || pipe(wait) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            close(wait[1]);
            std::string holder;
            const char taken = RecorderLock::Take(holder) ? 'y' : 'n';
            static_cast<void>(write(ready[1], &taken, 1));
            char end = 0;
            static_cast<void>(read(wait[0], &end, 1));
            // _exit ends the child at once, without running the exit handlers and destructors it
            // shares with the parent's copy of the test program.
            _exit(0);
        }
        close(ready[1]);
        close(wait[0]);
        char taken = 'n';
        const bool answered = read(ready[0], &taken, 1) == 1;
        close(ready[0]);
        release = wait[1];
        // Without an answer, or with 'n', the caller gets -1 and the test fails on its ASSERT_GT.
        return answered && taken == 'y' ? child : -1;
    }

    static constexpr char kVariable[] = "VELMORA_RECORDER_DIR";
    std::optional<std::string> m_before;
    std::string m_folder;
};

TEST_F(RecorderLockTest, ASecondProgramIsToldWhichHoldsTheRecorderUntilItEnds) {
    int release = -1;
    const pid_t holder = Holder(release);
    ASSERT_GT(holder, 0);
    std::string named;
    // While the child holds it, Take fails here, Held stays false, and named tells which process
    // and user hold the recorder.
    EXPECT_FALSE(RecorderLock::Take(named));
    EXPECT_FALSE(RecorderLock::Held());
    EXPECT_NE(named.find("process " + std::to_string(holder) + " of user "), std::string::npos) << named;

    // Closing release ends the child's read, so it exits; waitpid reaps it before Take is tried
    // again.
    close(release);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(RecorderLock::Take(named)) << "freed with the process that held it: " << named;
    EXPECT_TRUE(RecorderLock::Held());
    // A second Take in the process that already holds the lock also succeeds.
    EXPECT_TRUE(RecorderLock::Take(named)) << "held by this process already";
}

TEST_F(RecorderLockTest, AnotherVirtualRecorderHasALockOfItsOwn) {
    int release = -1;
    const pid_t holder = Holder(release);
    ASSERT_GT(holder, 0);
    // A sub-folder names another virtual recorder, so Take succeeds while the child still holds
    // the first one's lock.
    setenv(kVariable, (m_folder + "/other").c_str(), 1);
    std::string named;
    EXPECT_TRUE(RecorderLock::Take(named)) << named;
    close(release);
    int status = 0;
    EXPECT_EQ(waitpid(holder, &status, 0), holder);
}

}  // namespace
