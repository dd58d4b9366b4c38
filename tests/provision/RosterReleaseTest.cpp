/*
 * Tests roster release on a store with three rows in three states. Without --yes it explains the
 * claim and changes nothing. With --yes it frees a claimed row and writes one release record to
 * both the audit log and the store. It refuses stored, free and unknown rows with status 2. SetUp
 * imports the roster through the program itself, then claims and marks rows directly through
 * Store; StateOf reopens the store to read a row's state after a run.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

constexpr char kRoster[] = "device_number,officer_number\nVR101,000101\nVR102,000102\nVR103,000103\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A store with three rows: VR101 claimed by a station that stopped before the
// recorder took its numbers, VR102 stored on a recorder, VR103 free.
class RosterReleaseTest : public ProvisionFixture {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        Write("r.csv", kRoster);
        // The import runs before the fixture touches the store, so the rows exist to be claimed.
        ASSERT_EQ(Program({"roster", "import", Scratch("r.csv")}).status, 0);
        Store store(Location());
        ASSERT_TRUE(store.Claim("VR101", "000101", {"desk-2", "Sgt. Crash", "VR900-000009"}));
        // Claim gives back something that tests as true on success and that MarkStored takes;
        // VR102 is claimed for a second unit and then marked stored.
        const auto stored = store.Claim("VR102", "000102", {"desk-2", "Sgt. Crash", "VR900-000008"});
        ASSERT_TRUE(stored);
        store.MarkStored(*stored);
    }

    StoreLocation Location() const { return StoreLocation::Parse("sqlite:" + StorePath()); }

    RowState StateOf(const std::string& device) const {
        Store store(Location());
        // Dereferences the lookup without a check, so it is for devices that are in the roster.
        return store.FindDevice(device)->state;
    }
};

TEST_F(RosterReleaseTest, WithoutYesSaysWhoseClaimItIsAndWhatToCheck) {
    const Run run = Program({"roster", "release", "VR101"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(
        Contains(run.out,
                 "Row VR101 (officer 000101) was claimed by station desk-2, operator Sgt. Crash, at "))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "for the recorder then carrying VR900-000009.")) << run.out;
    EXPECT_TRUE(Contains(run.out, "velmora-provision roster release VR101 --yes")) << run.out;
    // Status 2 and no audit record: without --yes nothing is changed.
    EXPECT_EQ(StateOf("VR101"), RowState::Claimed);
    EXPECT_TRUE(AuditRecords().empty());
}

// The number as typed in a hurry: lower case, with a space.
TEST_F(RosterReleaseTest, WithYesFreesTheRowAndRecordsWhoDidIt) {
    // The typed " vr101" is trimmed and upper-cased to VR101, and that row is released.
    const Run run = Program({"--operator", "Insp. Supervisor", "roster", "release", " vr101", "--yes"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Row VR101 is free again; the release is recorded.")) << run.out;
    EXPECT_EQ(StateOf("VR101"), RowState::Free);

    const auto records = AuditRecords();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["event"], "release");
    EXPECT_EQ(records[0]["operator"], "Insp. Supervisor");
    EXPECT_EQ(records[0]["released_claim"]["station"], "desk-2");
    EXPECT_EQ(records[0]["released_claim"]["unit"], "VR900-000009");
    Store store(Location());
    // Only the release is in the store, as no apply ran in this test.
    const auto stored = store.Records("", "9999");
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].record, records[0]) << "the store and the audit log hold the same record";

    const Run report = Program({"report", "--format", "json"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_FALSE(Contains(report.out, "VR101")) << "a release is no unit's attempt: " << report.out;
}

// Names another station wrote into a shared store reach the terminal as data.
TEST_F(RosterReleaseTest, TheClaimIsShownAsData) {
    {
        Store store(Location());
        // VR103 is claimed here with escape, bell and right-to-left override characters in the
        // station and operator names.
        ASSERT_TRUE(
            store.Claim("VR103", "000103", {"desk\x1b]0;owned\x07", "Sgt.\u202e Crash", "VR900-000007"}));
    }
    const Run run = Program({"roster", "release", "VR103"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(Contains(run.out, "claimed by station desk\\x1B]0;owned\\x07, operator Sgt.\\u202E Crash"))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "\x1b")) << run.out;
    EXPECT_FALSE(Contains(run.out, "\u202e")) << run.out;
}

struct RefusalCase {
    const char* name;
    const char* device;
    const char* message;
};

class RosterReleaseRefusalTest : public RosterReleaseTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RosterReleaseRefusalTest, LeavesTheRowAsItIs) {
    const Run run = Program({"roster", "release", GetParam().device, "--yes"});
    EXPECT_EQ(run.status, 2);
    // The whole of stderr is the program name, the message and a newline.
    EXPECT_EQ(run.err, std::string("velmora-provision: ") + GetParam().message + "\n");
    // Whichever row is named, VR102 stays stored, VR103 stays free, and no record is written.
    EXPECT_EQ(StateOf("VR102"), RowState::Stored);
    EXPECT_EQ(StateOf("VR103"), RowState::Free);
    EXPECT_TRUE(AuditRecords().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RosterReleaseRefusalTest,
    ::testing::Values(
        RefusalCase{
            "StoredOnARecorder", "VR102",
            "row VR102 is stored: the recorder VR900-000008 holds its numbers, so it is never released"},
        RefusalCase{"Free", "VR103", "row VR103 is free: there is no claim to release"},
        RefusalCase{"NotInTheStore", "VR999", "the store has no roster row VR999"}),
    ::testing::PrintToStringParamName());

}  // namespace
