#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// The password the fixture logs in with.
constexpr char kFactoryPassword[] = "000000";
constexpr char kProfile[] = "[parameters]\nresolution = 2\n";
constexpr char kRoster[] = "device_number,officer_number\nVR101,000101\nVR102,000102\n";
// What a write cut short by a full disk leaves: the start of a record, no line end.
constexpr char kTornLine[] = R"({"time":"2026-12-01T08:00:00.000Z","host":"desk","steps":[{"step":"op)";
// The log's size before the append, in bytes; the limit lets a record's first
// bytes in and no more, as a disk that fills up part-way. The store's files
// stay below it, so that the store takes the record the log cannot.
constexpr size_t kLogBytes = 4 * 1024 * 1024;
constexpr size_t kRoomLeft = 200;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

class AuditAppendTest : public ProvisionFixture {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        Write("p.toml", kProfile);
        Write("r.csv", kRoster);
        ASSERT_EQ(mkdir(Scratch("audit").c_str(), 0700), 0);
    }

    // apply --assign-next on a fresh unit, as the next one off the shelf.
    Run ApplyToAFreshUnit() const {
        Control({"set", "id_text", "VR900-000009"});
        return Program({"apply", Scratch("p.toml"), "--roster", Scratch("r.csv"), "--assign-next"});
    }

    // The verdicts of the records in the store, oldest first.
    std::vector<std::string> StoredVerdicts() const {
        Store store(StoreLocation::Parse("sqlite:" + StorePath()));
        std::vector<std::string> verdicts;
        for (const auto& stored : store.Records("2000", "3000")) verdicts.push_back(stored.record["verdict"]);
        return verdicts;
    }

    // The program with files it writes limited to limit bytes and SIGXFSZ
    // ignored, so that a write past the limit fails with EFBIG as on a full disk.
    Run ProgramOnAFullDisk(const std::vector<std::string>& args, size_t limit) const {
        std::vector<std::string> words = {"/bin/sh", "-c",
                                          "trap '' XFSZ; exec prlimit --fsize=\"$0\" -- \"$@\"",
                                          std::to_string(limit)};
        const std::vector<std::string> program = ProgramWords(args);
        words.insert(words.end(), program.begin(), program.end());
        return ProgramRun::Execute(words, Scratch("out"), Scratch("err"));
    }
};

// A line torn by an earlier failure must not swallow the next record: the row
// that record gave away would be handed out again.
TEST_F(AuditAppendTest, RecordAfterATornLineStartsOnALineOfItsOwn) {
    Write("audit/audit.jsonl", kTornLine);
    ASSERT_EQ(ApplyToAFreshUnit().status, 0);
    EXPECT_EQ(State().idText, "VR101-000101");
    ASSERT_EQ(ApplyToAFreshUnit().status, 0);
    EXPECT_EQ(State().idText, "VR102-000102") << "the first row was handed out twice";
    const std::vector<std::string> lines = Lines(ReadFile(AuditPath()));
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], kTornLine);
    for (size_t index = 1; index < lines.size(); ++index)
        EXPECT_TRUE(nlohmann::json::parse(lines[index], nullptr, false).is_object()) << lines[index];
}

struct FullDiskCase {
    const char* name;
    const char* password;  // the recorder's
    int status;
    const char* verdict;  // before the log's failure in the verdict line
    const char* storedVerdict;
};

class FullDisk : public AuditAppendTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, LeavesNoPartOfTheRecordAndSaysSo) {
    Control({"set", "password", GetParam().password});
    const std::string earlier = nlohmann::json{{"padding", std::string(kLogBytes - 15, 'x')}}.dump() + "\n";
    Write("audit/audit.jsonl", earlier);
    ASSERT_EQ(ReadFile(AuditPath()).size(), kLogBytes);
    const Run full = ProgramOnAFullDisk({"apply", Scratch("p.toml")}, kLogBytes + kRoomLeft);
    EXPECT_EQ(full.status, GetParam().status) << full.out << full.err;
    EXPECT_TRUE(Contains(full.out, std::string(GetParam().verdict) +
                                       "the audit record could not be written: " + AuditPath() +
                                       ": File too large; the log was left as it was"))
        << full.out << full.err;
    EXPECT_EQ(ReadFile(AuditPath()), earlier);
    EXPECT_EQ(StoredVerdicts(), std::vector<std::string>{GetParam().storedVerdict})
        << "the store took no record";
    // With room again, the next record follows on a line of its own.
    Program({"apply", Scratch("p.toml")});
    const std::vector<std::string> lines = Lines(ReadFile(AuditPath()));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(nlohmann::json::parse(lines[1], nullptr, false).is_object()) << lines[1];
}

const FullDiskCase kFullDiskCases[] = {
    {"AfterADoneRecorder", kFactoryPassword, 1, "FAILED: ", "OK"},
    {"AfterAFailedLogin", "123456", 4, "FAILED: login: wrong password; ", "FAILED"},
};

INSTANTIATE_TEST_SUITE_P(Runs, FullDisk, ::testing::ValuesIn(kFullDiskCases),
                         ::testing::PrintToStringParamName());

// A claim released while the log cannot take the record: the store holds the
// release, and the run says so and does not end as done.
TEST_F(AuditAppendTest, AReleaseTheLogCannotTakeIsSaidToBeInTheStoreOnly) {
    ASSERT_EQ(Program({"roster", "import", Scratch("r.csv")}).status, 0);
    {
        Store store(StoreLocation::Parse("sqlite:" + StorePath()));
        ASSERT_TRUE(store.Claim("VR101", "000101", {"desk-2", "Sgt. Crash", "VR900-000009"}));
    }
    const std::string earlier = nlohmann::json{{"padding", std::string(kLogBytes - 15, 'x')}}.dump() + "\n";
    Write("audit/audit.jsonl", earlier);
    const Run full = ProgramOnAFullDisk({"roster", "release", "VR101", "--yes"}, kLogBytes + kRoomLeft);
    EXPECT_EQ(full.status, 1) << full.out << full.err;
    EXPECT_TRUE(Contains(full.out,
                         "Row VR101 is free again; the release is in the store only: the audit record "
                         "could not be written: " +
                             AuditPath() + ": File too large"))
        << full.out;
    EXPECT_EQ(ReadFile(AuditPath()), earlier);
    EXPECT_EQ(StoredVerdicts(), std::vector<std::string>{"RELEASED"});
}

struct RelativeFolderCase {
    const char* name;
    const char* audit;  // --audit, relative to the working folder
};

const RelativeFolderCase kRelativeFolders[] = {
    {"OneLetter", "a/audit.jsonl"},
    {"TwoLetters", "ab/audit.jsonl"},
    {"OneLetterInOneLetter", "a/b/audit.jsonl"},
};

class RelativeFolder : public AuditAppendTest, public ::testing::WithParamInterface<RelativeFolderCase> {};

// The log's missing folders are made private whatever their names' length.
TEST_P(RelativeFolder, MissingFoldersAreMadePrivate) {
    const std::string audit = GetParam().audit;
    std::vector<std::string> words = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", Scratch("")};
    const std::vector<std::string> program = ProgramWords({"--audit", audit, "apply", Scratch("p.toml")});
    words.insert(words.end(), program.begin(), program.end());
    const Run run = ProgramRun::Execute(words, Scratch("out"), Scratch("err"));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    struct stat info {};
    EXPECT_EQ(stat(Scratch(audit).c_str(), &info), 0);
    ASSERT_EQ(stat(Scratch(audit.substr(0, audit.rfind('/'))).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700U);
}

INSTANTIATE_TEST_SUITE_P(Paths, RelativeFolder, ::testing::ValuesIn(kRelativeFolders),
                         ::testing::PrintToStringParamName());

}  // namespace
