/*
 * Tests the single-instance guard: which folder it picks for its lock and socket, how it refuses
 * runtime or shared folders that are spoiled in a given way, and whether a second copy's raise
 * request reaches the first copy. Each fixture points XDG_RUNTIME_DIR, TMPDIR and XDG_CACHE_HOME
 * into a fresh temporary folder in SetUp and clears them in TearDown, so SingleInstance::Folder()
 * is only checked after SetUp. Parameterised cases first spoil a path through a Spoil callback,
 * then compare the chosen folder with the runtime, shared or private path they expect. The Channel
 * fixture keeps a locked, listening first copy and drives its BringForwardServer with raw clients
 * that idle, flood, send bad bytes or run the process out of descriptors. Qt events are pumped by
 * hand, because main builds a QCoreApplication but never runs its loop.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/BringForwardMessage.h"
#include "platform/BringForwardServer.h"
#include "platform/SingleInstance.h"
#include "tests/support/CaseName.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

// Uses lstat, so a symlink reports its own mode rather than its target's. A failed lstat records a
// test failure and returns the zero mode of the value-initialised struct.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// Polls done while pumping Qt events in slices of up to 50 ms, and gives up after 10000 ms. The
// final call to done() means a condition that turns true right at the deadline still counts.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// Asks from a second thread of control: the first copy must keep serving meanwhile.
bool RaiseReaches(SingleInstance& second, int& raises) {
    // Only raises counted after this point are credited to this request, so earlier raises in the
    // same test do not satisfy it.
    const int before = raises;
    bool asked = false;
    std::thread asker([&] { asked = second.AskRunningCopyToRaise(); });
    // Waits on the test thread for the callback count to pass its starting value, with the same 10
    // s limit as WaitFor.
    const bool raised = WaitFor([&] { return raises > before; });
    asker.join();
    // asked is written by the thread and read only after join, so the read sees its final value.
    return asked && raised;
}

// XDG_RUNTIME_DIR, TMPDIR and XDG_CACHE_HOME point into a fresh folder of the test's own.
class SingleInstanceTest : public ::testing::Test {
protected:
    // Cache is not created here, and neither is the shared name under Tmp, so each case can put
    // its own object at those paths.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Made());
        fs::create_directory(Runtime());
        // replace sets exactly 0700, whatever the umask gave create_directory, so the baseline
        // runtime folder counts as private.
        fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory(Tmp());
        setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
        setenv("TMPDIR", Tmp().c_str(), 1);
        setenv("XDG_CACHE_HOME", Cache().c_str(), 1);
    }
    // Clears the variables so later tests do not resolve folders into this test's temporary tree.
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TMPDIR");
        unsetenv("XDG_CACHE_HOME");
    }

    std::string Runtime() const { return m_root + "/runtime"; }
    std::string Tmp() const { return m_root + "/tmp"; }
    std::string Cache() const { return m_root + "/cache"; }
    // Per-user name under TMPDIR; for example, uid 1000 gives <Tmp>/velmora-1000.
    std::string Shared() const { return Tmp() + "/velmora-" + std::to_string(::getuid()); }
    std::string Private() const { return Cache() + "/velmora"; }

    // m_folder is declared before m_root, so it is constructed first; m_root reads its path in a
    // default member initialiser and depends on that order.
    TempFolder m_folder{"velmora-instance"};
    const std::string m_root = m_folder.Path().string();
};

using Spoil = std::function<void(const std::string& path)>;

// used tells whether the folder at the spoiled path must still be the one chosen after spoil ran.
struct FolderCase {
    const char* name;
    Spoil spoil;
    bool used;
};

// Returns a spoiler that sets exactly the given mode bits; for example, 0770 adds group write to
// the owner's rwx.
const auto kChmod = [](mode_t mode) {
    return [mode](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), mode), 0); };
};

// Only root can give a file away; other users run the remaining cases.
void GiveToNobody(const std::string& path) {
    // GTEST_SKIP inside this helper only returns from the helper and marks the test skipped, so
    // every caller checks IsSkipped() after spoil before going on.
    const std::optional<OtherUser> other = OtherUser::Find();
    if (!other) GTEST_SKIP() << "needs root to give a file to another user";
    // lchown changes the owner of a symlink itself, not its target; this matters for the case
    // whose link points at /.
    ASSERT_EQ(::lchown(path.c_str(), other->uid, other->gid), 0);
}

// Leaves the path as SetUp made it. For the shared name, that means nothing exists there.
const Spoil kNothing = [](const std::string&) {};
// Builds a private real folder beside a path that does not exist yet, then links the path to it,
// so only the link itself can make the folder unusable.
const Spoil kSymlinkToOwnFolder = [](const std::string& path) {
    fs::create_directory(path + ".real");
    fs::permissions(path + ".real", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(path + ".real", path);
};

class RuntimeFolder : public SingleInstanceTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(RuntimeFolder, OnlyAFolderOfOurOwnThatNobodyElseWritesIsUsed) {
    GetParam().spoil(Runtime());
    // Without root the ownership case is skipped, and there is nothing to compare.
    if (IsSkipped()) return;
    // A rejected runtime folder sends Folder() to the per-user shared folder under TMPDIR, which
    // SetUp left free.
    EXPECT_EQ(SingleInstance::Folder(), GetParam().used ? Runtime() : Shared());
}

// 0755 is still accepted because only write access for others disqualifies a folder; 0770 and 0703
// each let someone else write. A symlink is refused even when it leads to the user's own private
// folder.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeFolder,
                         ::testing::Values(FolderCase{"private", kNothing, true},
                                           FolderCase{"readableByAll", kChmod(0755), true},
                                           FolderCase{"groupWritable", kChmod(0770), false},
                                           FolderCase{"otherWritable", kChmod(0703), false},
                                           FolderCase{"symlinkToOwnFolder",
                                                      [](const std::string& path) {
                                                          // Runtime already exists, so the existing folder is
                                                          // renamed and then linked back under its old name.
                                                          fs::rename(path, path + ".real");
                                                          fs::create_directory_symlink(path + ".real", path);
                                                      },
                                                      false},
                                           FolderCase{"ownedByAnotherUser", GiveToNobody, false}),
                         ::testing::PrintToStringParamName());

// Without XDG_RUNTIME_DIR, whatever another user left at the shared name: the
// tool takes its private folder under the cache folder and still works.
class SharedFolder : public SingleInstanceTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    // The base SetUp sets XDG_RUNTIME_DIR and this SetUp removes it afterwards, so Folder() goes
    // straight to the shared name. The inherited TearDown still unsets the other two variables.
    void SetUp() override {
        SingleInstanceTest::SetUp();
        unsetenv("XDG_RUNTIME_DIR");
    }
};

// mkdir's mode is reduced by the umask, so chmod then applies the exact bits, including the sticky
// 01777. The owner change comes last, while the folder is still the test user's.
const Spoil kFolderOf(const Spoil& owner, mode_t mode) {
    return [owner, mode](const std::string& path) {
        ASSERT_EQ(::mkdir(path.c_str(), mode), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        owner(path);
    };
}

// close(open(...)) returning 0 also shows that open succeeded, because close(-1) fails.
const Spoil kFileOf(const Spoil& owner) {
    return [owner](const std::string& path) {
        ASSERT_EQ(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
        owner(path);
    };
}

TEST_P(SharedFolder, ATakenNameNeverStopsTheTool) {
    GetParam().spoil(Shared());
    if (IsSkipped()) return;
    // Any shared object the tool does not accept sends it to <Cache>/velmora.
    const std::string expected = GetParam().used ? Shared() : Private();
    ASSERT_EQ(SingleInstance::Folder(), expected);
    if (!GetParam().used) {
        // The private folder the tool makes under the cache folder must be owner-only.
        EXPECT_EQ(ModeOf(Private()) & 0777, 0700u);
    }
    SingleInstance first("velmora");
    ASSERT_TRUE(first.TryLock());
    int raises = 0;
    first.ListenForRaise([&] { ++raises; });
    // The socket is created in whichever folder was chosen, not in a fixed place.
    EXPECT_TRUE(S_ISSOCK(ModeOf(expected + "/velmora.socket")));
    SingleInstance second("velmora");
    // The second copy loses the lock to the first and can only ask it to raise.
    EXPECT_FALSE(second.TryLock());
    EXPECT_TRUE(RaiseReaches(second, raises));
}

// Only a directory the user owns, with no write access for others, keeps the shared name. Files,
// fifos, symlinks (even to the user's own folder) and other users' folders, including a sticky
// world-writable one, all lead to the private folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedFolder,
    ::testing::Values(
        FolderCase{"free", kNothing, true}, FolderCase{"ownFolder", kFolderOf(kNothing, 0700), true},
        FolderCase{"ownFolderReadableByAll", kFolderOf(kNothing, 0755), true},
        FolderCase{"ownFolderWritableByAll", kFolderOf(kNothing, 0777), false},
        FolderCase{"folderOfAnotherUser", kFolderOf(GiveToNobody, 0700), false},
        FolderCase{"openFolderOfAnotherUser", kFolderOf(GiveToNobody, 01777), false},
        FolderCase{"ownFile", kFileOf(kNothing), false},
        FolderCase{"fileOfAnotherUser", kFileOf(GiveToNobody), false},
        FolderCase{"symlinkToOwnFolder", kSymlinkToOwnFolder, false},
        FolderCase{"symlinkOfAnotherUser",
                   [](const std::string& path) {
                       // The link is made first and then given away with lchown, so the link
                       // changes owner while / itself is untouched.
                       fs::create_directory_symlink("/", path);
                       GiveToNobody(path);
                   },
                   false},
        FolderCase{"danglingSymlink",
                   [](const std::string& path) { fs::create_symlink("/nonexistent", path); }, false},
        FolderCase{"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                   false}),
    ::testing::PrintToStringParamName());

// The shared folder is world-writable, so it is rejected. A plain file at Cache means no private
// folder can be made under it, so Folder() is empty.
TEST_F(SharedFolder, NoUsableFolderAtAllTakesNoLock) {
    ASSERT_EQ(::mkdir(Shared().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(Shared().c_str(), 0777), 0);
    ASSERT_EQ(::close(::open(Cache().c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    EXPECT_EQ(SingleInstance::Folder(), "");
    SingleInstance copy("velmora");
    // With no folder, neither taking the lock nor asking a running copy succeeds.
    EXPECT_FALSE(copy.TryLock());
    EXPECT_FALSE(copy.AskRunningCopyToRaise());
}

TEST_F(SingleInstanceTest, LockAndSocketAreUserOnly) {
    SingleInstance first("velmora");
    ASSERT_TRUE(first.TryLock());
    int raises = 0;
    first.ListenForRaise([&] { ++raises; });
    // The lock file must be exactly rw for the owner.
    EXPECT_EQ(ModeOf(Runtime() + "/velmora.lock") & 0777, 0600u);
    const mode_t socket = ModeOf(Runtime() + "/velmora.socket");
    EXPECT_TRUE(S_ISSOCK(socket));
    // Only the group and other bits of the socket are checked; its owner bits are left free.
    EXPECT_EQ(socket & 077, 0u);
    SingleInstance second("velmora");
    EXPECT_FALSE(second.TryLock());
    EXPECT_TRUE(RaiseReaches(second, raises));
}

// A bound socket file whose process is gone, next to a lock file nobody holds.
void LeaveStaleFiles(const std::string& folder) {
    // Binding creates the socket file. Closing without listening leaves a file that refuses
    // connections.
    const std::string path = folder + "/velmora.socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sun_path size minus one bytes are copied, so the zero-initialised last byte keeps
    // the path terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));
    // The lock file exists, but no descriptor holds a lock on it.
    ASSERT_EQ(::close(::open((folder + "/velmora.lock").c_str(), O_CREAT | O_RDWR, 0600)), 0);
}

TEST_F(SingleInstanceTest, StaleSocketAndLockWithoutProcessDoNotBlockTheNextStart) {
    LeaveStaleFiles(Runtime());
    SingleInstance asker("velmora");
    // Nobody accepts on the stale socket, so the request fails instead of hanging.
    EXPECT_FALSE(asker.AskRunningCopyToRaise());

    SingleInstance next("velmora");
    // Neither the leftover lock file nor the stale socket file stops the next copy from locking
    // and listening.
    ASSERT_TRUE(next.TryLock());
    int raises = 0;
    next.ListenForRaise([&] { ++raises; });
    // The same asker object that failed before succeeds once a copy listens.
    EXPECT_TRUE(RaiseReaches(asker, raises));
}

// A raw client of the channel, for the tests that misbehave on purpose.
int ConnectTo(const std::string& path) {
    // The socket is non-blocking, so connect to a listener whose queue is full fails at once
    // instead of waiting, and this returns -1.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Pumps events for a fixed time whatever happens, so the server gets time to act before the test
// checks its state.
void RunEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Channel : public SingleInstanceTest {
protected:
    // Server() is checked as non-null here, so the Server helper may dereference it in every test.
    void SetUp() override {
        SingleInstanceTest::SetUp();
        m_first = std::make_unique<SingleInstance>("velmora");
        ASSERT_TRUE(m_first->TryLock());
        m_first->ListenForRaise([this] { ++m_raises; });
        ASSERT_NE(m_first->Server(), nullptr);
    }
    const BringForwardServer& Server() const { return *m_first->Server(); }
    // Test clients are closed first, then the first copy is destroyed, and only then are the
    // variables cleared.
    void TearDown() override {
        for (int fd : m_clients) ::close(fd);
        m_first.reset();
        SingleInstanceTest::TearDown();
    }
    std::string SocketPath() const { return Runtime() + "/velmora.socket"; }
    // Idle connections held open by the test; those the listener's queue refuses are not kept.
    void OpenIdle(int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = ConnectTo(SocketPath());
            if (fd >= 0) m_clients.push_back(fd);
        }
    }

    std::unique_ptr<SingleInstance> m_first;
    int m_raises = 0;
    std::vector<int> m_clients;
};

TEST_F(Channel, IdleConnectionsAreBoundedAndDroppedAfterAboutASecond) {
    OpenIdle(60);
    // Connections beyond kMaxClients still connect because they wait in the listen queue.
    ASSERT_GT(m_clients.size(), size_t(BringForwardServer::kMaxClients));
    RunEventsFor(200);
    // After 200 ms the server has accepted exactly its limit and no more.
    EXPECT_EQ(Server().ClientCount(), BringForwardServer::kMaxClients);
    // The first one served is closed by the server once its second is up.
    RunEventsFor(BringForwardServer::kIdleMs + 500);
    char byte = 0;
    // recv returning 0 means end of stream, so the server closed that idle client. A still-open
    // socket would instead give -1 here, since the client is non-blocking.
    EXPECT_EQ(::recv(m_clients.front(), &byte, 1, 0), 0);
    EXPECT_EQ(m_raises, 0);
}

// 1100 attempts is far over kMaxClients; OpenIdle drops the ones the queue refuses.
TEST_F(Channel, ASecondStartIsServedBehindManyIdleConnections) {
    OpenIdle(1100);
    SingleInstance second("velmora");
    EXPECT_TRUE(RaiseReaches(second, m_raises));
    // The flood neither stopped the raise nor closed the listener.
    EXPECT_TRUE(Server().Listening());
}

// Takes every descriptor the process may still open (under a lowered limit);
// gives them back when it goes.
struct DescriptorFiller {
    // Lowers the soft limit to at most 4096 so the dup loop stays bounded. For example, a soft
    // limit of 65536 becomes 4096, while 1024 stays 1024.
    explicit DescriptorFiller(int model) {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit low = saved;
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 4096);
        ::setrlimit(RLIMIT_NOFILE, &low);
        // Duplicates model until dup fails. error keeps the errno of that failure, and the test
        // expects EMFILE.
        for (int fd; (fd = ::dup(model)) >= 0;) fds.push_back(fd);
        error = errno;
    }
    // Closes every duplicate before restoring the saved limit.
    ~DescriptorFiller() {
        for (int fd : fds) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    rlimit saved{};
    std::vector<int> fds;
    int error = 0;
};

// Every process descriptor in use: accept fails with EMFILE; the server waits
// and serves the client once descriptors are free again.
TEST_F(Channel, RunningOutOfDescriptorsNeverClosesTheServer) {
#ifdef VELMORA_SANITIZED
    // The undefined-behaviour checker opens a pipe to check an object's type at
    // a member call; with no descriptor left it reports a fault that is not one.
    GTEST_SKIP() << "needs every descriptor taken, which the sanitizers cannot run with; "
                    "the normal build runs it";
#endif
    // The client exists before the filler runs and is also the descriptor it duplicates.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    m_clients.push_back(client);
    const int& raises = m_raises;
    const BringForwardServer& server = Server();
    const std::string path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // A request with an empty token.
    const std::string request = BringForwardMessage::Format("");
    auto fillers = std::make_unique<DescriptorFiller>(client);
    // EMFILE shows that the per-process limit, not some other fault, stopped the loop.
    ASSERT_EQ(fillers->error, EMFILE);

    // connect and send use the already-open client and need no new descriptor, so they still work
    // when every descriptor is taken.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(client, request.data(), request.size(), 0), ssize_t(request.size()));
    // The server cannot accept while descriptors are exhausted, so no raise arrives. Its listener
    // and socket file must still be in place.
    RunEventsFor(300);
    EXPECT_EQ(raises, 0);
    EXPECT_TRUE(server.Listening());
    EXPECT_TRUE(S_ISSOCK(ModeOf(path)));

    // Giving the descriptors back lets the waiting connection be accepted. The request already
    // sent is then read, with no new send.
    fillers.reset();
    EXPECT_TRUE(WaitFor([&] { return m_raises == 1; }));
    // After the recovery, a normal second start is still served.
    SingleInstance second("velmora");
    EXPECT_TRUE(RaiseReaches(second, m_raises));
}

struct BadClientCase {
    const char* name;
    std::string bytes;
};

class BadClient : public Channel, public ::testing::WithParamInterface<BadClientCase> {};

TEST_P(BadClient, IsDroppedWithoutARaiseAndTheNextStartIsServed) {
    const int fd = ConnectTo(SocketPath());
    ASSERT_GE(fd, 0);
    m_clients.push_back(fd);
    const std::string& bytes = GetParam().bytes;
    // MSG_NOSIGNAL turns a write to a connection the server already closed into an error instead
    // of a SIGPIPE that would end the test run.
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    ::shutdown(fd, SHUT_WR);
    // The bad client must be dropped, leaving no clients, and must not cause a raise.
    EXPECT_TRUE(WaitFor([&] { return Server().ClientCount() == 0; }));
    EXPECT_EQ(m_raises, 0);
    SingleInstance second("velmora");
    EXPECT_TRUE(RaiseReaches(second, m_raises));
}

// endlessLine is four times kMaxBytes of 'r' with no newline. binary is built with an explicit
// length of 3 because it starts with a NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadClient,
    ::testing::Values(BadClientCase{"nothing", ""}, BadClientCase{"noNewline", "raise"},
                      BadClientCase{"otherWord", "lower\n"},
                      BadClientCase{"endlessLine", std::string(4 * BringForwardMessage::kMaxBytes, 'r')},
                      BadClientCase{"binary", std::string("\0\xFF\n", 3)}),
    ::testing::PrintToStringParamName());

TEST_F(Channel, TheSendersActivationTokenReachesTheToolkit) {
    // The variable is cleared first, so only the message can set it.
    unsetenv(BringForwardMessage::kActivationTokenVariable);
    const int fd = ConnectTo(SocketPath());
    ASSERT_GE(fd, 0);
    m_clients.push_back(fd);
    const std::string request = BringForwardMessage::Format("launcher-token-7");
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
    ASSERT_TRUE(WaitFor([&] { return m_raises == 1; }));
    // After the raise, the process environment holds exactly the token the sender put in its
    // request.
    EXPECT_EQ(qgetenv(BringForwardMessage::kActivationTokenVariable), "launcher-token-7");
    // Cleared again so later tests start without a token.
    unsetenv(BringForwardMessage::kActivationTokenVariable);
}

}  // namespace

int main(int argc, char** argv) {
    // The application exists before any test runs, so processEvents in the helpers has an
    // application to serve.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv by this point.
    return RUN_ALL_TESTS();
}
