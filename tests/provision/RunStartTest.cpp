/*
 * Checks what a command prints before it reaches the recorder, and how AuditJournal::Running tells
 * a socket path from other paths. The first test runs apply with an audit log under a directory
 * whose name holds terminal control bytes. It expects the store and log paths printed with those
 * bytes escaped, and printed before "open ...". The second test places a socket, an empty file or
 * nothing at one scratch path.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "provision/AuditJournal.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class RunStartTest : public ProvisionFixture {};

TEST_F(RunStartTest, NamesTheStoreAndTheAuditLogEscapedBeforeTheRecorder) {
    // The directory name carries ESC and BEL bytes; the expected line shows them as the text
    // "\x1B" and "\x07", and no raw ESC may appear anywhere in the output.
    const std::string audit = Scratch("log\x1B]0;title\x07/audit.jsonl");
    const Run run = Program({"--audit", audit, "apply", Write("p.toml", "[parameters]\nresolution = 2\n")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string store = "Store: sqlite:" + StorePath() + "\n";
    const std::string log = "Audit log: " + Scratch("log\\x1B]0;title\\x07/audit.jsonl") + "\n";
    EXPECT_TRUE(Contains(run.out, store)) << run.out;
    EXPECT_TRUE(Contains(run.out, log)) << run.out;
    EXPECT_LT(run.out.find(log), run.out.find("open ...")) << run.out;
    EXPECT_FALSE(Contains(run.out, "\x1B")) << run.out;
}

struct JournalPlace {
    const char* name;
    const char* made;  // "socket", "file" or "" for nothing
    bool running;
};

class JournalSocketTest : public RunStartTest, public ::testing::WithParamInterface<JournalPlace> {};

TEST_P(JournalSocketTest, RunsOnlyWithItsSocket) {
    const std::string path = Scratch("socket");
    if (std::string(GetParam().made) == "file") Write("socket", "");
    if (std::string(GetParam().made) == "socket") {
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zero-filled, so copying without a terminator still leaves a terminated
        // path, provided the path is shorter than sun_path.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Closing the descriptor leaves the socket file at the path; the Socket case still expects
        // true, so a socket node left at the path is enough for Running.
        close(fd);
    }
    EXPECT_EQ(AuditJournal::Running(path), GetParam().running);
}

INSTANTIATE_TEST_SUITE_P(Places, JournalSocketTest,
                         ::testing::Values(JournalPlace{"Socket", "socket", true},
                                           JournalPlace{"RegularFile", "file", false},
                                           JournalPlace{"Missing", "", false}),
                         ::testing::PrintToStringParamName());

}  // namespace
