/*
 * Tests Profile, which turns TOML profile text into recorder parameter values, a clock setting, a
 * time zone and a firmware pattern. Parse takes the text, a file name for messages, ItemTexts from
 * the demo language file and a moment used to resolve zone offsets. It reports faults as one
 * InputError whose text gives each fault as file:line:column: message. Parameterized suites cover
 * the error texts, deeply nested input refused before TOML parsing, dots and brackets inside
 * strings and comments, Write's output parsing back to the same values, and Load refusing anything
 * but a small regular file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lang/CLangIni.h"
#include "provision/InputError.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

// A fixed moment in winter, so that zone offsets do not depend on the day the test runs.
constexpr time_t kWinter = 1700000000;  // 2023-11-14
// A fixed summer moment, so Europe/Berlin shows its daylight-saving offset.
constexpr time_t kSummer = 1690000000;  // 2023-07-22

// Read from the language file once and shared by all tests through the function-local static.
const ItemTexts& DemoTexts() {
    static const ItemTexts texts{CLangIni(VELMORA_DEMO_LANG)};
    return texts;
}

// Turns a failed parse into its message and a successful one into "no error", so tests compare
// plain strings; the moment is always kWinter.
std::string Error(const std::string& text, const ItemTexts& texts = DemoTexts()) {
    try {
        Profile::Parse(text, "p.toml", texts, kWinter);
    } catch (const InputError& error) {
        return error.what();
    }
    return "no error";
}

TEST(ProfileTest, ReadsEveryKindOfSetting) {
    // resolution is given as a position, loop_record and gps as item texts; gps uses the text of
    // the language file's second language.
    const Profile profile = Profile::Parse(
        "[recorder]\nfirmware = \"VR-1.*\"\n"
        "[parameters]\nresolution = 2\nloop_record = \"On\"\ngps = \"Ein\"\n"
        "[clock]\nset = true\ntime_zone = \"Europe/Berlin\"\n",
        "p.toml", DemoTexts(), kWinter);
    EXPECT_EQ(profile.Parameters()[param::Resolution], 2);
    EXPECT_EQ(profile.Parameters()[param::LoopRecord], 1);
    EXPECT_EQ(profile.Parameters()[param::Gps], 1) << "a text of the second language counts too";
    EXPECT_FALSE(profile.Parameters()[param::SoundVolume].has_value());
    EXPECT_TRUE(profile.SetsClock());
    // Europe/Berlin gives +1 at kWinter and +2 at kSummer from the same profile.
    EXPECT_EQ(profile.ZoneHours(kWinter), 1);
    EXPECT_EQ(profile.ZoneHours(kSummer), 2) << "summer time is resolved when provisioning";
    // The pattern accepts a firmware string beginning with VR-1. and refuses one beginning with
    // VR-2.
    EXPECT_TRUE(profile.AcceptsFirmware("VR-1.0.1 2024-05-17"));
    EXPECT_FALSE(profile.AcceptsFirmware("VR-2.0.0 2025-01-01"));
    // 64 characters is the length of a SHA-256 digest written in hex.
    EXPECT_EQ(profile.Sha256().size(), 64U);
}

TEST(ProfileTest, AnEmptyProfileChangesNothing) {
    // Every parameter stays empty, the clock is untouched and any firmware is accepted.
    const Profile profile = Profile::Parse("", "p.toml", DemoTexts(), kWinter);
    for (const auto& value : profile.Parameters()) EXPECT_FALSE(value.has_value());
    EXPECT_FALSE(profile.SetsClock());
    EXPECT_FALSE(profile.ZoneHours(kWinter).has_value());
    EXPECT_TRUE(profile.AcceptsFirmware("anything"));
}

TEST(ProfileTest, WholeHoursZone) {
    // A zone given as a number of hours ignores the moment, so it stays -5 even at kSummer.
    const Profile profile = Profile::Parse("[clock]\ntime_zone = -5\n", "p.toml", DemoTexts(), kWinter);
    EXPECT_EQ(profile.ZoneHours(kSummer), -5);
}

struct BadProfile {
    const char* name;
    const char* text;
    const char* message;  // the whole "file:line:column: what", or its start
};

class BadProfileTest : public ::testing::TestWithParam<BadProfile> {};

TEST_P(BadProfileTest, NamesThePlace) {
    // rfind(prefix, 0) == 0 tests whether the text starts with prefix, so a case may give only the
    // start of the message.
    EXPECT_EQ(Error(GetParam().text).rfind(GetParam().message, 0), 0U) << Error(GetParam().text);
}

// Columns point at the offending part. For example, "resolution = 4" has its value at column 14,
// while unknown keys point at column 1.
const BadProfile kBadProfiles[] = {
    {"SyntaxError", "[parameters]\nresolution = \n", "p.toml:2:"},
    {"UnknownSection", "[camera]\nzoom = 1\n", "p.toml:1:2: unknown section \"camera\""},
    {"SectionNotATable", "parameters = 3\n", "p.toml:1:14: \"parameters\" must be a section"},
    {"UnknownParameter", "[parameters]\nbrightness = 1\n", "p.toml:2:1: unknown key \"brightness\""},
    {"ParameterTheRecorderLacks", "[parameters]\nphoto_resolution = 0\n",
     "p.toml:2:1: unknown key \"photo_resolution\""},
    {"ValueAboveRange", "[parameters]\nresolution = 4\n",
     "p.toml:2:14: resolution: 4 is not a position; choose 0 2304x1296 30fps, 1 1920x1080 30fps, 2 1280x720 "
     "60fps or 3 1280x720 30fps"},
    {"NegativeValue", "[parameters]\ngps = -1\n",
     "p.toml:2:7: gps: -1 is not a position; choose 0 Off or 1 On"},
    {"WrongType", "[parameters]\nvideo_split_time = 1.5\n",
     "p.toml:2:20: video_split_time must be a position or an item text; choose 0 5 minutes, 1 10 minutes or 2 "
     "15 minutes"},
    {"UnknownItemText", "[parameters]\nloop_record = \"Maybe\"\n",
     "p.toml:2:15: loop_record: \"Maybe\" is not an item; choose 0 Off or 1 On"},
    {"ItemTextOfAnotherParameter", "[parameters]\ngps = \"1280x720 30fps\"\n",
     "p.toml:2:7: gps: \"1280x720 30fps\" is not an item; choose 0 Off or 1 On"},
    {"TimeZoneUnderParameters", "[parameters]\ntimezone = 1\n",
     "p.toml:2:1: timezone: the time zone is set under [clock] as time_zone"},
    {"UnknownParameterListsTheKeys", "[parameters]\nzoom = 1\n",
     "p.toml:2:1: unknown key \"zoom\"; [parameters] takes resolution, video_split_time, gps,"},
    {"ControlCharacterInAKeyShownEscaped", "[parameters]\n\"a\\u001B[2J\" = 1\n",
     "p.toml:2:1: unknown key \"a\\x1B[2J\";"},
    {"UnknownRecorderKey", "[recorder]\nmodel = \"X\"\n", "p.toml:2:1: unknown key \"model\""},
    {"FirmwareNotText", "[recorder]\nfirmware = 1\n", "p.toml:2:12: firmware must be a text"},
    {"SetNotBoolean", "[clock]\nset = \"yes\"\n", "p.toml:2:7: set must be true or false"},
    {"UnknownClockKey", "[clock]\ndrift = 0\n", "p.toml:2:1: unknown key \"drift\""},
    {"UnknownZone", "[clock]\ntime_zone = \"Mars/Olympus\"\n",
     "p.toml:2:13: \"Mars/Olympus\" is no time zone"},
    {"ZoneOutsideTheZoneFolder", "[clock]\ntime_zone = \"../../etc/passwd\"\n",
     "p.toml:2:13: \"../../etc/passwd\" is no"},
    {"LeapSecondTable", "[clock]\ntime_zone = \"leapseconds\"\n",
     "p.toml:2:13: \"leapseconds\" is no time zone (an IANA name such as \"Europe/Berlin\")"},
    {"RulesFileOfTheCLibrary", "[clock]\ntime_zone = \"posixrules\"\n",
     "p.toml:2:13: \"posixrules\" is no time zone"},
    {"ZoneFolderItself", "[clock]\ntime_zone = \"Europe\"\n", "p.toml:2:13: \"Europe\" is no time zone"},
    {"HalfHourZone", "[clock]\ntime_zone = \"Asia/Kolkata\"\n",
     "p.toml:2:13: time zone Asia/Kolkata is now UTC+5:30; the recorder keeps whole hours"},
    {"ZoneBeyondTwelveHours", "[clock]\ntime_zone = \"Pacific/Kiritimati\"\n",
     "p.toml:2:13: time zone Pacific/Kiritimati is now UTC+14;"},
    {"HoursOutOfRange", "[clock]\ntime_zone = 13\n",
     "p.toml:2:13: time_zone in hours must be from -12 to 12"},
    {"ZoneWrongType", "[clock]\ntime_zone = true\n", "p.toml:2:13: time_zone must be"},
};

INSTANTIATE_TEST_SUITE_P(Profiles, BadProfileTest, ::testing::ValuesIn(kBadProfiles),
                         ::testing::PrintToStringParamName());

TEST(ProfileTest, ItemTextsNeedALanguageFile) {
    // With no texts loaded, item texts cannot match and the choices are listed by position only.
    EXPECT_EQ(Error("[parameters]\nloop_record = \"On\"\n", ItemTexts()),
              "p.toml:2:15: loop_record: \"On\" is not an item (no language file was read); choose 0 or 1");
}

TEST(ProfileTest, ItemTextsMatchWhateverTheirCase) {
    // "oN" matches the first language's text and "aus" the second's, both regardless of case.
    const Profile profile =
        Profile::Parse("[parameters]\ngps = \"oN\"\nloop_record = \"aus\"\n", "p.toml", DemoTexts(), kWinter);
    EXPECT_EQ(profile.Parameters()[param::Gps], 1);
    EXPECT_EQ(profile.Parameters()[param::LoopRecord], 0);
}

TEST(ProfileTest, ListsEveryFaultInLineOrder) {
    // Parsing does not stop at the first fault: all four are reported, joined by newlines, in the
    // order of their lines.
    EXPECT_EQ(
        Error("[parameters]\nresolution = 9\ngps = \"x\"\n[clock]\nset = \"yes\"\n[recorder]\nmodel = 1\n"),
        "p.toml:2:14: resolution: 9 is not a position; choose 0 2304x1296 30fps, 1 1920x1080 30fps, 2 "
        "1280x720 60fps or 3 1280x720 30fps\n"
        "p.toml:3:7: gps: \"x\" is not an item; choose 0 Off or 1 On\n"
        "p.toml:5:7: set must be true or false\n"
        "p.toml:7:1: unknown key \"model\"; [recorder] takes firmware");
}

std::string Repeated(const std::string& part, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += part;
    return text;
}

struct DeepProfile {
    const char* name;
    std::string text;
};

class DeepProfileTest : public ::testing::TestWithParam<DeepProfile> {};

// Such a profile once overflowed the stack inside the TOML parser.
TEST_P(DeepProfileTest, IsRefusedBeforeParsing) {
    EXPECT_EQ(Error(GetParam().text).rfind("p.toml:1:", 0), 0U);
    EXPECT_NE(Error(GetParam().text).find(": nested deeper than 16 levels; a profile needs two"),
              std::string::npos)
        << Error(GetParam().text).substr(0, 200);
}

// About 80 KB each.
const DeepProfile kDeepProfiles[] = {
    {"DottedKey", "a" + Repeated(".a", 40000) + " = 1\n"},
    {"DottedTableHeader", "[" + Repeated("a.", 40000) + "a]\n"},
    {"QuotedDottedKey", Repeated("\"a\".", 20000) + "b = 1\n"},
    {"NestedArrays", "x = " + Repeated("[", 80000) + "\n"},
    {"NestedInlineTables", "x = " + Repeated("{a=", 27000) + "\n"},
};

INSTANTIATE_TEST_SUITE_P(Profiles, DeepProfileTest, ::testing::ValuesIn(kDeepProfiles),
                         ::testing::PrintToStringParamName());

struct ShallowProfile {
    const char* name;
    std::string text;
    std::string firmware;
};

class ShallowProfileTest : public ::testing::TestWithParam<ShallowProfile> {};

// Dots and brackets in strings and comments are no nesting.
TEST_P(ShallowProfileTest, IsRead) {
    const Profile profile = Profile::Parse(GetParam().text, "p.toml", DemoTexts(), kWinter);
    EXPECT_EQ(profile.FirmwarePattern(), GetParam().firmware);
}

// Twenty copies of "[." give 40 openings, well past the 16-level limit if they were counted as
// nesting.
const std::string kBrackets = Repeated("[.", 20);

const ShallowProfile kShallowProfiles[] = {
    {"BasicString", "[recorder]\nfirmware = \"" + kBrackets + "\"\n", kBrackets},
    {"EscapedQuoteInABasicString", "[recorder]\nfirmware = \"\\\"" + kBrackets + "\"\n", "\"" + kBrackets},
    {"LiteralString", "[recorder]\nfirmware = '" + kBrackets + "'\n", kBrackets},
    {"MultiLineString", "[recorder]\nfirmware = \"\"\"\n" + kBrackets + "\n" + kBrackets + "\"\"\"\n",
     kBrackets + "\n" + kBrackets},
    {"MultiLineLiteralStringWithQuotesInside",
     "[recorder]\nfirmware = '''" + kBrackets + "''" + kBrackets + "'''\n", kBrackets + "''" + kBrackets},
    {"Comment", "# " + kBrackets + "\n[recorder] # {{{{\nfirmware = 'x'\n", "x"},
    {"TopLevelDottedKey", "recorder.firmware = 'x'\n", "x"},
};

INSTANTIATE_TEST_SUITE_P(Profiles, ShallowProfileTest, ::testing::ValuesIn(kShallowProfiles),
                         ::testing::PrintToStringParamName());

TEST(ProfileTest, WrittenProfileReadsBackWithItsTexts) {
    Profile::Values values;
    values[param::Resolution] = 3;
    values[param::LoopRecord] = 0;
    // -3 is the zone in whole hours; the texts let Write add each position's item text as a
    // comment.
    const std::string text = Profile::Write(values, -3, DemoTexts());
    EXPECT_NE(text.find("resolution = 3  # 1280x720 30fps\n"), std::string::npos) << text;
    const Profile profile = Profile::Parse(text, "p.toml", DemoTexts(), kWinter);
    EXPECT_EQ(profile.Parameters(), values);
    EXPECT_EQ(profile.ZoneHours(kWinter), -3);
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps concurrent test processes apart; TearDown
        // removes the folder.
        m_dir = std::filesystem::temp_directory_path() / ("velmora-profile-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string LoadError(const std::string& path) {
        try {
            Profile::Load(path, DemoTexts(), kWinter);
        } catch (const InputError& error) {
            return error.what();
        }
        return "no error";
    }
    std::filesystem::path m_dir;
};

TEST_F(ProfileFileTest, RefusesWhatIsNoSmallRegularFile) {
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Load must see that the path is a FIFO before opening it, or the open would block waiting for
    // a writer.
    EXPECT_EQ(LoadError(fifo), fifo + ": not a regular file") << "a FIFO must neither block nor be read";
    EXPECT_EQ(LoadError(m_dir.string()), m_dir.string() + ": not a regular file");
    const std::string big = (m_dir / "big.toml").string();
    // One byte over Profile::kMaxBytes; the expected message gives the limit as 262144 bytes.
    std::ofstream(big) << std::string(Profile::kMaxBytes + 1, '#');
    EXPECT_EQ(LoadError(big), big + ": larger than 262144 bytes");
    const std::string absent = (m_dir / "absent.toml").string();
    // A missing file reports the system's error text for the path.
    EXPECT_EQ(LoadError(absent), absent + ": No such file or directory");
}

}  // namespace
