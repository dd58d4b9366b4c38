#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "provision/StrayArguments.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

constexpr char kProfile[] = "[parameters]\nresolution = 2\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CommandLineTest : public ProvisionFixture {};

TEST_F(CommandLineTest, VersionIsOneLineWithTheProgramsNameAndVersion) {
    const Run run = Program({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "velmora-provision " VELMORA_VERSION "\n");
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
}

struct Stray {
    const char* name;
    std::vector<std::string> args;  // "@name": that file in the scratch folder
    const char* message;            // on standard error after the program's name
    const char* absent;             // never in the output
};

class StrayArgumentTest : public CommandLineTest, public ::testing::WithParamInterface<Stray> {};

TEST_P(StrayArgumentTest, IsNamedBeforeAnyCall) {
    Write("p.toml", kProfile);
    Write("r.csv", "device_number,officer_number\nVR001,000101\n");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(arg[0] == '@' ? Scratch(arg.substr(1)) : arg);
    const Run run = Program(args);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, std::string("velmora-provision: ") + GetParam().message)) << run.err;
    EXPECT_FALSE(Contains(run.out + run.err, GetParam().absent)) << run.out << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
}

const Stray kStrays[] = {
    {"MisspeltOptionOfTheCommand",
     {"apply", "@p.toml", "--dryrun"},
     "unknown option --dryrun; did you mean --dry-run?",
     "password"},
    {"MisspeltCommonOption",
     {"apply", "@p.toml", "--jurnal"},
     "unknown option --jurnal; did you mean --journal?",
     "password"},
    {"OptionBeforeItsCommand", {"--dry-run", "apply", "@p.toml"}, "unknown option --dry-run", "did you mean"},
    {"NothingClose", {"apply", "@p.toml", "--colour"}, "unknown option --colour", "did you mean"},
    {"NumberGivenToAnUnknownOption",
     {"apply", "@p.toml", "--count", "5"},
     "unknown option --count",
     "password"},
    {"FileGivenToAnUnknownOption", {"show", "--roster", "@r.csv"}, "unknown option --roster", "password"},
    {"UnknownOptionWithItsValueAttached",
     {"apply", "@p.toml", "--dryrun=yes"},
     "unknown option --dryrun; did you mean --dry-run?",
     "yes"},
    {"ShortOptionWithItsValueAttached", {"show", "-pPw7Kq2"}, "unknown option -p", "Pw7Kq2"},
    {"PasswordGivenToAnUnknownOption",
     {"show", "--password", "Pw7Kq2"},
     StrayArguments::kPasswordWarning,
     "Pw7Kq2"},
    {"DigitsGivenToAPasswordOption",
     {"show", "--pass", "000000"},
     StrayArguments::kPasswordWarning,
     "000000"},
    {"StrayPassword", {"apply", "@p.toml", "000000"}, StrayArguments::kPasswordWarning, "000000"},
    {"StrayFileName", {"apply", "@p.toml", "@r.csv"}, "unexpected argument /", "password"},
    {"StrayLongWord", {"apply", "@p.toml", "everything"}, "unexpected argument everything", "password"},
    {"StrayControlCharacters",
     {"apply", "@p.toml", "clear\x1B[2Jthe screen"},
     "unexpected argument clear\\x1B[2Jthe screen",
     "\x1B"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, StrayArgumentTest, ::testing::ValuesIn(kStrays),
                         ::testing::PrintToStringParamName());

struct Nearest {
    const char* name;
    const char* typed;
    const char* closest;  // empty: none is close
};

class ClosestOptionTest : public ::testing::TestWithParam<Nearest> {};

TEST_P(ClosestOptionTest, IsTheNearestWithinAFewEdits) {
    const std::vector<std::string> valid = {"--dry-run", "--roster", "--store", "--station", "-h"};
    EXPECT_EQ(StrayArguments::Closest(GetParam().typed, valid), GetParam().closest);
}

const Nearest kNearest[] = {
    {"DashLeftOut", "--dryrun", "--dry-run"},
    {"TwoLettersSwapped", "--sotre", "--store"},
    {"LastLettersSwapped", "--rostre", "--roster"},
    {"ThreeEditsAway", "--rsotre", ""},
    {"ShortNameOneEditAway", "-j", "-h"},
    {"ShortNameTwoEditsAway", "--x", ""},
    {"Unrelated", "--colour", ""},
};

INSTANTIATE_TEST_SUITE_P(Names, ClosestOptionTest, ::testing::ValuesIn(kNearest),
                         ::testing::PrintToStringParamName());

// A password in the store's connection text, hidden from libpq by an empty
// one after it, is refused before anything is done, and said nowhere.
TEST_F(CommandLineTest, AStoreWithAPasswordIsRefusedAndTheSecretNeverShown) {
    Write("p.toml", kProfile);
    const Run run = Program(
        {"apply", Scratch("p.toml"), "--store", "postgresql://station:s3cr3t@db.example/velmora?password="});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "the connection text carries a password")) << run.err;
    EXPECT_FALSE(Contains(run.out + run.err, "s3cr3t")) << run.out << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
}

}  // namespace
