/*
 * Runs the provisioning program through ProvisionFixture to check that an operator name given with
 * --operator reaches the audit record, the stored record and the store's row. Without the option,
 * the name from OperatorName::OfAccount is audited instead. One parameterized suite passes each
 * bad name in kBadNames to both --operator and --station and expects exit status 2, with nothing
 * journaled and nothing audited. A second suite calls OperatorName::FromEntry directly with
 * account comment fields and a fixed login.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "provision/OperatorName.h"
#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// Gives apply one parameter to write; Write puts it in the scratch folder and its result is passed
// as the profile path.
constexpr char kProfile[] = "[parameters]\nresolution = 2\n";
// A roster with its header and a single device-to-officer row.
constexpr char kRoster[] = "device_number,officer_number\nVR001,000101\n";

class OperatorNameTest : public ProvisionFixture {};

TEST_F(OperatorNameTest, GivenNameGoesIntoTheRecordAndTheClaim) {
    const Run run = Program(
        {"--operator", "Anna Berg", "apply", Write("p.toml", kProfile), "--roster", Write("r.csv", kRoster)});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // at(0) throws when no audit record was written, which fails the test instead of reading past
    // the end.
    EXPECT_EQ(AuditRecords().at(0)["operator"], "Anna Berg");
    // Opens the same SQLite file the run wrote, through the same "sqlite:" location form the
    // fixture hands the program.
    Store store(StoreLocation::Parse("sqlite:" + StorePath()));
    const auto stored = store.Records("2000", "3000");
    // Exactly one record must fall between the two keys given to Records.
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].record["operator"], "Anna Berg");
    // The name is checked a third time, in the row's own operatorName field, apart from the stored
    // record.
    EXPECT_EQ(store.Rows().at(0).operatorName, "Anna Berg");
}

TEST_F(OperatorNameTest, WithoutOneTheAccountsNameIsRecorded) {
    ASSERT_EQ(Program({"apply", Write("p.toml", kProfile)}).status, 0);
    EXPECT_EQ(AuditRecords().at(0)["operator"], OperatorName::OfAccount());
    // Without this, two empty names would pass the comparison above even if no account name was
    // found.
    EXPECT_FALSE(OperatorName::OfAccount().empty());
}

// name labels the generated test case; given is the text placed right after the option.
struct BadName {
    const char* name;
    std::string given;
};

class BadOperatorNameTest : public OperatorNameTest, public ::testing::WithParamInterface<BadName> {
protected:
    // A name that claims and records keep, given bad to option: refused before
    // any call, with nothing recorded.
    void ExpectRefused(const std::string& option) {
        const Run run = Program({option, GetParam().given, "apply", Write("p.toml", kProfile)});
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
        // The TerminalControl case carries a raw escape byte, so it may reach stderr only in
        // escaped form.
        EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << "control characters are escaped";
        // gtest evaluates the streamed operands only when the expectation fails, so front() is
        // called only on a non-empty journal.
        EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
        EXPECT_TRUE(ReadFile(AuditPath()).empty());
    }
};

TEST_P(BadOperatorNameTest, IsRefusedBeforeAnyCall) { ExpectRefused("--operator"); }

TEST_P(BadOperatorNameTest, AsAStationNameIsRefusedBeforeAnyCall) { ExpectRefused("--station"); }

// LineBreak puts a second line after the name that could pass for program output. NoUtf8 holds
// 0xFF, a byte that never occurs in valid UTF-8. TooLong is one byte over kMaxBytes.
const BadName kBadNames[] = {
    {"Empty", ""},
    {"TerminalControl", "Anna\x1B[2J"},
    {"LineBreak", "Anna\nOK: forged"},
    {"NoUtf8", "Anna \xFF"},
    {"TooLong", std::string(OperatorName::kMaxBytes + 1, 'a')},
};

INSTANTIATE_TEST_SUITE_P(Names, BadOperatorNameTest, ::testing::ValuesIn(kBadNames),
                         ::testing::PrintToStringParamName());

struct Entry {
    const char* name;
    const char* comment;
    const char* expected;
};

class AccountEntryTest : public ::testing::TestWithParam<Entry> {};

TEST_P(AccountEntryTest, GivesTheFullNameElseTheLogin) {
    // FromEntry receives the account's comment field and the login to fall back on.
    EXPECT_EQ(OperatorName::FromEntry(GetParam().comment, "aberg"), GetParam().expected);
}

// The text before the first comma, trimmed, is taken as the full name. An empty result or one with
// control characters yields the login.
const Entry kEntries[] = {
    {"FullNameAlone", "Anna Berg", "Anna Berg"},
    {"FullNameWithRoomAndPhones", "Anna Berg,Room 4,555-1234,", "Anna Berg"},
    {"SpacesAroundTheName", "  Anna Berg  ,Room 4", "Anna Berg"},
    {"NoComment", "", "aberg"},
    {"OnlyCommas", ",,,", "aberg"},
    {"ControlCharacters", "Anna\x1B[2J", "aberg"},
};

INSTANTIATE_TEST_SUITE_P(Entries, AccountEntryTest, ::testing::ValuesIn(kEntries),
                         ::testing::PrintToStringParamName());

}  // namespace
