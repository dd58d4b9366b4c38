/*
 * Runs verify against a recorder that apply has already provisioned from the same profile and
 * roster: once unchanged, and once after each drift from a table is forced in through Control. A
 * match exits 0 with an OK line. A drift exits 1 and is named on its own indented line under a
 * DIFFERS header. In both cases the journal's count of set_ calls must not grow, so verify only
 * reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// Each setting here is the target of a drift case below: firmware pattern, resolution, time zone
// and clock.
constexpr char kProfile[] =
    "[recorder]\nfirmware = \"VR-1.*\"\n"
    "[parameters]\nresolution = 2\nloop_record = \"Off\"\n"
    "[clock]\nset = true\ntime_zone = 3\n";
constexpr char kRoster[] = "device_number,officer_number,Name\nVR001,000101,Anna\nVR002,000102,Ben\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A unit provisioned from the profile and roster, as it comes back from a shift.
class VerifyTest : public ProvisionFixture {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        // SetUp fails the test if apply does not exit 0, so every test starts from a provisioned
        // VR001.
        const Run apply = Program({"apply", Write("p.toml", kProfile), "--roster", Write("r.csv", kRoster)});
        ASSERT_EQ(apply.status, 0) << apply.out << apply.err;
    }
    Run Verify() const { return Program({"verify", Scratch("p.toml"), "--roster", Scratch("r.csv")}); }
    size_t Changes() const {
        size_t changes = 0;
        // rfind at position 0 is a prefix test: each journal entry starting with "set_" adds one,
        // counting the writes made so far.
        for (const std::string& entry : JournalEntries()) changes += entry.rfind("set_", 0) == 0;
        return changes;
    }
};

TEST_F(VerifyTest, AMatchingUnitPassesAndNothingIsWritten) {
    const size_t before = Changes();
    const Run run = Verify();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Recorder VR001-000101, firmware VR-1.")) << run.out;
    EXPECT_TRUE(Contains(run.out, "OK: matches " + Scratch("p.toml") + " and its roster row\n")) << run.out;
    EXPECT_EQ(Changes(), before) << "verify wrote to the recorder";
}

struct Drift {
    const char* name;
    std::vector<std::vector<std::string>> setup;  // velmora-recorder commands
    const char* difference;
};

class DriftTest : public VerifyTest, public ::testing::WithParamInterface<Drift> {};

TEST_P(DriftTest, IsNamedWithExitOne) {
    for (const auto& command : GetParam().setup) Control(command);
    const size_t before = Changes();
    const Run run = Verify();
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "DIFFERS from " + Scratch("p.toml") + " and its roster row:\n")) << run.out;
    // The leading newline and two spaces require the difference to start an indented line of its
    // own.
    EXPECT_TRUE(Contains(run.out, std::string("\n  ") + GetParam().difference)) << run.out;
    EXPECT_EQ(Changes(), before) << "verify wrote to the recorder";
}

// Entries ending in a space are only prefixes; the far-behind clock message goes on with values
// that depend on the current time. February 30 is not a calendar day.
const Drift kDrifts[] = {
    {"ParameterChanged",
     {{"set", "resolution", "1"}},
     "resolution is 1 (1920x1080 30fps), not 2 (1280x720 60fps)"},
    {"OfficerNumberChanged",
     {{"set", "id_text", "VR001-000999"}},
     "officer number is \"000999\", not 000101 (roster line 2)"},
    {"DeviceNotInTheRoster",
     {{"set", "id_text", "VR009-000009"}},
     "device number \"VR009\" is not in the roster "},
    {"ZoneChanged", {{"set", "timezone", "12"}}, "time zone is UTC+0, not UTC+3"},
    {"FirmwareNotAccepted",
     {{"set", "firmware_version", "VR-2.0.0 2025-01-01"}},
     "firmware \"VR-2.0.0 2025-01-01\" does not match \"VR-1.*\""},
    {"ClockFarBehind", {{"set", "clock", "2020 1 1 0 0 0"}}, "clock is "},
    {"ClockNoValidTime",
     {{"set", "clock", "2026 2 30 10 0 0"}},
     "clock is 2026-02-30 10:00:00, not a valid time"},
};

INSTANTIATE_TEST_SUITE_P(Drifts, DriftTest, ::testing::ValuesIn(kDrifts),
                         ::testing::PrintToStringParamName());

}  // namespace
