/*
 * Runs the check command in a child process and checks its output and exit status. A profile and a
 * roster are printed as a unit would get them while the fixture's recorder is detached. Every
 * fault in both files is reported with file, line and column. The language file that names items
 * such as "Ein" is searched for in fixed places. LanguageSearchTest runs the program through env
 * from a working folder of its own, with XDG_DATA_HOME unset unless a case sets it. Cases expect
 * status 0 when all is well and 2 on any fault.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

constexpr char kProfile[] =
    "[recorder]\nfirmware = \"VR-1.*\"\n"
    "[parameters]\nresolution = 2\ngps = \"Ein\"\n"
    "[clock]\nset = true\ntime_zone = 3\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CheckTest : public ProvisionFixture {
protected:
    // No recorder is attached: check must not need one.
    void SetUp() override {
        ProvisionFixture::SetUp();
        // With the recorder detached, any call that still reached one would show in the journal,
        // which the first test expects to be empty.
        Control({"detach"});
    }
};

TEST_F(CheckTest, PrintsWhatAUnitGetsWithoutARecorder) {
    // The roster uses semicolons, CRLF line ends, extra Name and Unit columns and a lower-case
    // device number. The output must show the number upper-cased as VR101-000101 and the escape
    // byte in the name as the printed text \x1B[2J.
    const Run run = Program(
        {"check", Write("p.toml", kProfile), "--roster",
         Write("r.csv", "Name;device_number;officer_number;Unit\r\nAnna \x1B[2J;vr101;000101;North\r\n")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    for (const char* line :
         {"  resolution: 2 (1280x720 60fps)\n", "  gps: 1 (On)\n", "  time zone: UTC+3\n",
          "  clock: set to the time in that zone\n", "  only with firmware matching \"VR-1.*\"\n",
          "  line 2: VR101-000101  Name: Anna \\x1B[2J, Unit: North\n", "OK: no recorder was touched.\n"}) {
        EXPECT_TRUE(Contains(run.out, line)) << line << " missing in:\n" << run.out;
    }
    // The streamed message is built only when the expectation fails, so front() is read only from
    // a journal that holds an entry.
    EXPECT_TRUE(JournalEntries().empty()) << "a call reached the recorder: " << JournalEntries().front();
}

TEST_F(CheckTest, ListsEveryFaultOfBothFiles) {
    // Each file holds two faults, and all four must be reported, not just the first. Columns point
    // at the value: "resolution = 7" puts 7 at column 14, and "VR102,701" puts 701 at column 7.
    const Run run =
        Program({"check", Write("p.toml", "[parameters]\nresolution = 7\ngps = \"x\"\n"), "--roster",
                 Write("r.csv", "device_number,officer_number\nVR1,000101\nVR102,701\n")});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, "p.toml:2:14: resolution: 7 is not a position;")) << run.err;
    EXPECT_TRUE(Contains(run.err, "p.toml:3:7: gps: \"x\" is not an item; choose 0 Off or 1 On")) << run.err;
    EXPECT_TRUE(Contains(run.err, "r.csv:2:1: device number VR1 has 3 characters")) << run.err;
    EXPECT_TRUE(Contains(run.err, "r.csv:3:7: officer number 701 has 3 characters")) << run.err;
    EXPECT_FALSE(Contains(run.out, "OK")) << run.out;
}

// Where the language file is looked for without --lang, each run from a working
// folder of its own with HOME and XDG_DATA_HOME pointing into the scratch folder.
class LanguageSearchTest : public ProvisionFixture {
protected:
    Run CheckFrom(const std::vector<std::string>& environment) const {
        // env -C runs the program in the scratch work folder, and -u drops any inherited
        // XDG_DATA_HOME; a case that passes XDG_DATA_HOME among the assignments sets it anew.
        std::vector<std::string> words = {"/usr/bin/env", "-C", Scratch("work"), "-u", "XDG_DATA_HOME"};
        words.insert(words.end(), environment.begin(), environment.end());
        // No --lang is given, so lang.ini can only come from the program's own search.
        words.insert(words.end(), {VELMORA_PROVISION, "check", Scratch("p.toml")});
        return ProgramRun::Execute(words, Scratch("out"), Scratch("err"));
    }
};

struct LanguagePlace {
    const char* name;
    const char* plant;     // where the demo file is put, below the scratch folder
    bool xdgDataHome;      // XDG_DATA_HOME is set, else only HOME
    bool folderInWorking;  // a folder stands in place of the working folder's file
    const char* problem;   // in the error output, below the scratch folder; empty when found
};

class LanguagePlaceTest : public LanguageSearchTest, public ::testing::WithParamInterface<LanguagePlace> {};

void Plant(const std::string& path, const std::string& source) {
    // copy_file with default options fails when the target exists, so each place can be planted
    // only once per test.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(source, path);
}

TEST_P(LanguagePlaceTest, FindsTheFileOrNamesEveryPlace) {
    const LanguagePlace& place = GetParam();
    // work/config must exist for env -C to enter the working folder, even when the file is planted
    // elsewhere.
    std::filesystem::create_directories(Scratch("work/config"));
    Write("p.toml", "[parameters]\ngps = \"Ein\"\n");
    Plant(Scratch(place.plant), VELMORA_DEMO_LANG);
    // A directory named lang.ini in the working folder is an error, not a miss: the search stops
    // there even though a valid file sits under HOME.
    if (place.folderInWorking) std::filesystem::create_directories(Scratch("work/config/lang.ini"));
    const std::string home = "HOME=" + Scratch("home");
    const Run run =
        place.xdgDataHome ? CheckFrom({home, "XDG_DATA_HOME=" + Scratch("data")}) : CheckFrom({home});
    // An empty problem means the file was found, which shows as "Ein" being read as gps 1 (On).
    if (place.problem[0] == '\0') {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "  gps: 1 (On)\n")) << run.out;
    } else {
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_TRUE(Contains(run.err, Scratch(place.problem))) << run.err;
    }
}

TEST_F(LanguageSearchTest, NoneFoundNamesEveryPlaceAndLang) {
    std::filesystem::create_directories(Scratch("work"));
    Write("p.toml", "[parameters]\ngps = \"Ein\"\n");
    const Run run = CheckFrom({"HOME=" + Scratch("home")});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    // The message lists the places in the order they are tried. The third place is matched only up
    // to its leading slash and then by its tail. With no language file, the choices are given as
    // bare numbers: 0 or 1.
    const std::string start = "p.toml:2:7: gps: \"Ein\" is not an item (no language file was found at " +
                              Scratch("work") + "/config/lang.ini, " + Scratch("home") +
                              "/.local/share/velmora/config/lang.ini or /";
    EXPECT_TRUE(Contains(run.err, start)) << run.err;
    EXPECT_TRUE(Contains(run.err, "/share/velmora/config/lang.ini; name one with --lang); choose 0 or 1"))
        << run.err;
}

// The XDG case plants under data/velmora with no .local/share, while the HOME case uses
// HOME/.local/share/velmora. Only the last case puts a folder in the working place.
const LanguagePlace kLanguagePlaces[] = {
    {"WorkingFolder", "work/config/lang.ini", false, false, ""},
    {"LauncherFolderUnderXdgDataHome", "data/velmora/config/lang.ini", true, false, ""},
    {"LauncherFolderUnderHome", "home/.local/share/velmora/config/lang.ini", false, false, ""},
    {"WorkingFolderIsTriedFirst", "home/.local/share/velmora/config/lang.ini", false, true,
     "work/config/lang.ini: not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(Places, LanguagePlaceTest, ::testing::ValuesIn(kLanguagePlaces),
                         ::testing::PrintToStringParamName());

}  // namespace
