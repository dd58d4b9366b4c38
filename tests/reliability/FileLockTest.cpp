#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "fileio/FileDescriptor.h"
#include "fileio/FileLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempWorkDir.h"

namespace {

using namespace std::chrono_literals;

constexpr char kLockFile[] = "lock";

FileDescriptor OpenLockFile() { return FileDescriptor(open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0600)); }

class FileLockTest : public TempWorkDir {};

// Another process takes the lock again as soon as it lets it go, for longer than
// the whole wait: the waiter still gets it between two of its turns, and the
// other process, waiting in turn, never fails either.
TEST_F(FileLockTest, AWaiterIsServedBetweenAnotherProcessesBackToBackTurns) {
    const pid_t hammer = ChildProcess::Spawn([] {
        const auto end = std::chrono::steady_clock::now() + FileLock::kWait + 1s;
        bool ok = true;
        while (std::chrono::steady_clock::now() < end) {
            const FileDescriptor lock = OpenLockFile();
            ok = FileLock::Acquire(lock.Get()) && ok;
            std::this_thread::sleep_for(50ms);
        }
        return ok;
    });
    std::this_thread::sleep_for(200ms);
    {
        const FileDescriptor lock = OpenLockFile();
        EXPECT_TRUE(FileLock::Acquire(lock.Get()));
    }
    EXPECT_TRUE(ChildProcess::Succeeded(hammer));
}

// A lock held for ever is waited for its bound, then refused; once it is let
// go, the next call takes it.
TEST_F(FileLockTest, HeldForEverIsRefusedAfterTheWait) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = ChildProcess::Spawn([&] {
        const FileDescriptor lock = OpenLockFile();
        const bool locked = flock(lock.Get(), LOCK_EX) == 0;
        const char byte = locked ? '1' : '0';
        if (write(ready[1], &byte, 1) != 1) return false;
        pause();
        return true;
    });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    const FileDescriptor lock = OpenLockFile();
    EXPECT_FALSE(FileLock::Acquire(lock.Get(), 300ms));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(FileLock::Acquire(lock.Get(), 300ms));
    close(ready[0]);
    close(ready[1]);
}

// A waiting mark left by a process that never takes the lock (a stuck or
// hostile one) does not keep a free lock from the next caller.
TEST_F(FileLockTest, AStaleWaitingMarkNeverBlocksAFreeLock) {
    const FileDescriptor stranger = OpenLockFile();
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_len = 1;
    ASSERT_EQ(fcntl(stranger.Get(), F_OFD_SETLK, &mark), 0);
    const FileDescriptor lock = OpenLockFile();
    EXPECT_TRUE(FileLock::Acquire(lock.Get(), 300ms));
}

}  // namespace
