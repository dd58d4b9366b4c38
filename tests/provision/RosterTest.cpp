#include <gtest/gtest.h>

#include <string>

#include "provision/InputError.h"
#include "provision/Roster.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

std::string Error(const std::string& text) {
    try {
        Roster::Parse(text, "r.csv");
    } catch (const InputError& error) {
        return error.what();
    }
    return "no error";
}

TEST(RosterTest, ReadsRowsWithTheirLines) {
    const Roster roster = Roster::Parse(
        "\xEF\xBB\xBF"
        "device_number,officer_number\r\nVR101,000101\r\n\r\nVR102,000102\r\n",
        "r.csv");
    ASSERT_EQ(roster.Rows().size(), 2U);
    EXPECT_EQ(roster.Rows()[1].deviceNumber, "VR102");
    EXPECT_EQ(roster.Rows()[1].officerNumber, "000102");
    EXPECT_EQ(roster.Rows()[1].line, 4U);
    ASSERT_NE(roster.FindDevice("VR101"), nullptr);
    EXPECT_EQ(roster.FindDevice("VR101")->officerNumber, "000101");
    EXPECT_EQ(roster.FindDevice("VR103"), nullptr);
    EXPECT_EQ(roster.NextUnused({"VR101"})->deviceNumber, "VR102");
    EXPECT_EQ(roster.NextUnused({"VR101", "VR102"}), nullptr);
}

struct BadRoster {
    const char* name;
    const char* text;
    const char* message;
};

class BadRosterTest : public ::testing::TestWithParam<BadRoster> {};

TEST_P(BadRosterTest, NamesThePlace) { EXPECT_EQ(Error(GetParam().text), GetParam().message); }

const BadRoster kBadRosters[] = {
    {"Empty", "", "r.csv:1:1: the first line must be \"device_number,officer_number\""},
    {"WrongHeader", "device,officer\nVR101,000101\n",
     "r.csv:1:1: the first line must be \"device_number,officer_number\""},
    {"OneField", "device_number,officer_number\nVR101\n",
     "r.csv:2:6: two fields expected, separated by a comma"},
    {"ThreeFields", "device_number,officer_number\nVR101,000101,x\n", "r.csv:2:13: more than two fields"},
    {"ShortDeviceNumber", "device_number,officer_number\nVR1,000101\n",
     "r.csv:2:1: device number must be 5 characters"},
    {"LongOfficerNumber", "device_number,officer_number\nVR101,0001010\n",
     "r.csv:2:7: officer number must be 6 characters"},
    {"BlankInNumber", "device_number,officer_number\nVR101, 00101\n",
     "r.csv:2:7: officer number may hold only letters and digits"},
    {"HyphenInDeviceNumber", "device_number,officer_number\nVR-01,000101\n",
     "r.csv:2:3: device number may hold only letters and digits"},
    {"QuotedField", "device_number,officer_number\n\"VR101\",000101\n",
     "r.csv:2:1: device number may hold only letters and digits"},
    {"DuplicateDevice", "device_number,officer_number\nVR101,000101\nVR102,000102\nVR101,000103\n",
     "r.csv:4:1: device number VR101 is already on line 2"},
    {"DuplicateOfficer", "device_number,officer_number\nVR101,000101\nVR102,000101\n",
     "r.csv:3:7: officer number 000101 is already on line 2"},
};

INSTANTIATE_TEST_SUITE_P(Rosters, BadRosterTest, ::testing::ValuesIn(kBadRosters),
                         ::testing::PrintToStringParamName());

}  // namespace
