#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/OtherUser.h"

namespace {

using testsupport::PrintTo;

constexpr char kOldProfile[] = "# kept\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ExportTest : public ProvisionFixture {
protected:
    // The names in a folder, the exported files' temporaries included.
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename());
        return names;
    }
};

TEST_F(ExportTest, NamesEachValueLeftOutAndWhy) {
    Control({"set", "resolution", "9"});
    Control({"set", "loop_record", "2"});
    const Run run = Program({"export", Scratch("exported.toml")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "left out resolution: 9 is out of range (0 to ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "left out loop_record: not supported by this recorder\n")) << run.err;
    const std::string profile = ReadFile(Scratch("exported.toml"));
    EXPECT_FALSE(Contains(profile, "resolution =")) << profile;
    EXPECT_FALSE(Contains(profile, "loop_record =")) << profile;
    EXPECT_TRUE(Contains(profile, "gps =")) << profile;
}

TEST_F(ExportTest, WritesToStandardOutputForADash) {
    Control({"set", "resolution", "3"});
    const Run run = Program({"export", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "resolution = 3  # 1280x720 30fps\n")) << run.out;
    EXPECT_FALSE(Contains(run.out, "Wrote")) << run.out;
    EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST_F(ExportTest, ReplacesAnExistingFileOnlyWithForce) {
    Control({"set", "resolution", "3"});
    const std::string path = Write("exported.toml", kOldProfile);
    const Run run = Program({"export", path, "--force"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(ReadFile(path), "resolution = 3")) << ReadFile(path);
    const std::vector<std::string> names = Names(Scratch(""));
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return Contains(name, "exported.toml"); }),
              1)
        << "a temporary file was left";
}

struct BadTarget {
    const char* name;
    const char* made;  // what the scratch folder holds before the run
    const char* target;
    const char* message;
};

class BadExportTargetTest : public ExportTest, public ::testing::WithParamInterface<BadTarget> {
protected:
    void Make(const std::string& what) {
        const std::string out = Scratch("out.toml");
        if (what == "file") Write("out.toml", kOldProfile);
        if (what == "link") {
            ASSERT_EQ(symlink(Write("elsewhere.toml", kOldProfile).c_str(), out.c_str()), 0);
        }
        if (what == "folder") {
            ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        }
        if (what == "shared") {
            ASSERT_EQ(mkdir(Scratch("shared").c_str(), 0700), 0);
            ASSERT_EQ(chmod(Scratch("shared").c_str(), 0777), 0);
        }
        if (what == "foreign") {
            if (!OtherUser::Find()) GTEST_SKIP() << "no other user to give the folder to";
            ASSERT_EQ(mkdir(Scratch("foreign").c_str(), 0755), 0);
            ASSERT_TRUE(OtherUser::Give(Scratch("foreign")));
        }
    }
};

TEST_P(BadExportTargetTest, IsRefusedBeforeTheRecorderIsTouched) {
    Make(GetParam().made);
    if (IsSkipped() || HasFatalFailure()) return;
    const Run run = Program({"export", Scratch(GetParam().target)});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().message)) << run.err;
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
    if (std::string(GetParam().made) == "file" || std::string(GetParam().made) == "link") {
        EXPECT_EQ(ReadFile(Scratch("out.toml")), kOldProfile);
    }
}

const BadTarget kBadTargets[] = {
    {"ExistingFile", "file", "out.toml", "out.toml: already exists; give --force to replace it"},
    {"Link", "link", "out.toml", "out.toml: a link, which is never written through"},
    {"Folder", "folder", "out.toml", "out.toml: not a regular file"},
    {"FolderMissing", "", "missing/out.toml", "out.toml: there is no folder "},
    {"NameOfAFolder", "", "out/", "out/: names a folder, not a file"},
    {"FolderOthersCanWrite", "shared", "shared/out.toml", "others can write to the folder"},
    {"FolderOfAnotherUser", "foreign", "foreign/out.toml", "the folder belongs to another user"},
};

INSTANTIATE_TEST_SUITE_P(Targets, BadExportTargetTest, ::testing::ValuesIn(kBadTargets),
                         ::testing::PrintToStringParamName());

}  // namespace
