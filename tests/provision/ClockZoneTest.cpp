#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using testsupport::PrintTo;

constexpr long long kMsPerHour = 3600 * 1000;
// The clock is sent at a whole second and read back whole: well within this.
constexpr long long kToleranceMs = 1500;

struct ClockZoneCase {
    const char* name;
    const char* pcZone;  // the TZ the program runs in
    const char* profile;
    long long hoursFromThePc;  // what the recorder's clock should show, from the PC's local time
    const char* plan;          // the plan's line for the clock
};

class ClockZoneTest : public ProvisionFixture, public ::testing::WithParamInterface<ClockZoneCase> {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        m_zone.emplace(GetParam().pcZone);
    }
    void TearDown() override {
        m_zone.reset();
        ProvisionFixture::TearDown();
    }

private:
    std::optional<ScopedTimeZone> m_zone;
};

TEST_P(ClockZoneTest, ClockShowsTheTimeOfTheZoneItIsGiven) {
    const Run run = Program({"apply", Write("p.toml", GetParam().profile)});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(GetParam().plan), std::string::npos) << run.out;
    // The virtual recorder keeps its clock as an offset from the local time of
    // the program that set it, here the PC's.
    const long long offsetMs = State().clockOffsetMs;
    EXPECT_LE(std::llabs(offsetMs - GetParam().hoursFromThePc * kMsPerHour), kToleranceMs)
        << offsetMs << " ms";
    EXPECT_LE(std::abs(AuditRecords().at(0)["clock_difference_after_s"].get<int>()), 1);
}

const ClockZoneCase kCases[] = {
    {"ZoneAheadOfThePc", "UTC0", "[clock]\nset = true\ntime_zone = 5\n", 5,
     "clock: set to the time in UTC+5"},
    {"ZoneBehindThePc", "ABC-2", "[clock]\nset = true\ntime_zone = -3\n", -5,
     "clock: set to the time in UTC-3"},
    {"NamedZone", "UTC0", "[clock]\nset = true\ntime_zone = \"Etc/GMT-4\"\n", 4,
     "clock: set to the time in UTC+4"},
    {"SameZoneAsThePc", "ABC-2", "[clock]\nset = true\ntime_zone = 2\n", 0,
     "clock: set to the time in UTC+2"},
    {"NoZoneTakesThePcsLocalTime", "ABC-2", "[clock]\nset = true\n", 0, "clock: set to the PC's local time"},
};

INSTANTIATE_TEST_SUITE_P(Zones, ClockZoneTest, ::testing::ValuesIn(kCases),
                         ::testing::PrintToStringParamName());

}  // namespace
