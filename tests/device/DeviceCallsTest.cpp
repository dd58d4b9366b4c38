/*
 * Tests the device wrappers against the virtual recorder: password login and change, ID texts
 * split into device and officer numbers and joined back, firmware text, and conversion between the
 * code page and UTF-16. SetUp logs in with Windows-1252 as the code set. TearDown sets the code
 * set to empty, so a case's switch to UTF-8 does not reach the next test. Results are checked
 * through the recorder's journal (LastJournalEntry), its state (State) and Control, which stores
 * texts or makes a call fail.
 */
#include <string>

#include "device/DeviceCalls.h"
#include "device/DravinProtocol.h"
#include "lang/AnsiCodePage.h"
#include "recorder/TextEscape.h"
#include "tests/recorder/RecorderFixture.h"

namespace {

// The wrappers against the virtual recorder, logged in, with Windows-1252 as
// the code page unless a case says otherwise.
class DeviceCalls : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        AnsiCodePage::SetCodeSet("WINDOWS-1252");
        AttachAndLogin();
    }
    void TearDown() override {
        AnsiCodePage::SetCodeSet("");
        RecorderFixture::TearDown();
    }
};

// Every login goes out with length 6, whatever the password's length. Seven zeros are refused, so
// the text is not simply cut to its first six characters.
TEST_F(DeviceCalls, PasswordsOfAnyLengthGoOutWithSix) {
    const struct {
        std::u16string password;
        bool accepted;
    } logins[] = {
        {u"000000", true},
        {u"", false},
        {u"0", false},
        {u"00000", false},
        {u"0000000", false},
        {std::u16string(300, u'0'), false},
        {u"\u00c4\u00d6\u00dc", false},
    };
    for (const auto& c : logins) {
        SCOPED_TRACE(c.password.size());
        ASSERT_TRUE(Open_Device());
        EXPECT_EQ(DeviceLogin(c.password), c.accepted);
        EXPECT_EQ(LastJournalEntry(), std::string("Login(******, 6) -> ") + (c.accepted ? "true" : "false"));
    }

    const struct {
        std::u16string password;
        bool accepted;
    } changes[] = {{u"654321", true}, {u"1", true}, {u"1234567", false}, {u"", false}};
    // The changes run in one login session. After "654321", "1" is accepted, while seven
    // characters and empty are refused, and each is journalled with length 6.
    ASSERT_TRUE(Open_Device());
    ASSERT_TRUE(DeviceLogin(u"000000"));
    for (const auto& c : changes) {
        SCOPED_TRACE(c.password.size());
        EXPECT_EQ(DeviceAlertPasswd(c.password), c.accepted);
        EXPECT_EQ(LastJournalEntry(),
                  std::string("alert_passwd(******, 6) -> ") + (c.accepted ? "true" : "false"));
    }
}

// The cases run in order on the same two strings, so a part that one ID text
// does not fill shows whether the previous value leaked through.
TEST_F(DeviceCalls, IdTextsSplitAsThePatternReadsThem) {
    // Read as up to five non-space characters, a '-' right after them, then up to six more, within
    // the first 50 bytes. "ABC-123456" gives "ABC-1" and no officer. "ABCDE 123456" has no dash,
    // so no officer. With 45 leading spaces the dash falls at byte 51, so only "ABCDE" is read.
    const struct {
        std::string stored;
        std::u16string device;
        std::u16string officer;
    } cases[] = {
        {"ABCDE-123456", u"ABCDE", u"123456"},
        {"ABCDE-1234567", u"ABCDE", u"123456"},
        {"ABC-123456", u"ABC-1", u""},
        {"  ABCDE-\t123", u"ABCDE", u"123"},
        {"ABCDE 123456", u"ABCDE", u""},
        {"ABCDEFG-123456", u"ABCDE", u""},
        {"ABCDE-", u"ABCDE", u""},
        {"-123456", u"-1234", u""},
        {"", u"", u""},
        {"   ", u"", u""},
        {"AB\xc4"
         "DE-12345\xe9",
         u"AB\u00c4DE", u"12345\u00e9"},
        {std::string(60, 'A'), u"AAAAA", u""},
        {"ABCDE-" + std::string(44, '1'), u"ABCDE", u"111111"},
        {std::string(44, ' ') + "ABCDE-", u"ABCDE", u""},
        {std::string(45, ' ') + "ABCDE-123", u"ABCDE", u""},
    };
    std::u16string device = u"stale";
    std::u16string officer = u"stale";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Control({"set", "id_text", c.stored});
        // The read succeeds for every stored text, even an empty or unparsable one; only the parts
        // differ.
        EXPECT_TRUE(DeviceGetId(device, officer));
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(officer, c.officer);
    }
}

// A failed read clears both parts, unlike a failed firmware read, which keeps its output.
TEST_F(DeviceCalls, AFailedIdReadGivesEmptyNumbers) {
    Control({"fail", "get_id", "once"});
    std::u16string device = u"stale";
    std::u16string officer = u"stale";
    EXPECT_FALSE(DeviceGetId(device, officer));
    EXPECT_EQ(device, u"");
    EXPECT_EQ(officer, u"");
}

// length counts characters, not bytes. "ÄBCDE-123456" is 13 bytes in UTF-8 but is sent with 12. A
// letter missing from the code page, such as Ω in Windows-1252, becomes '?'.
TEST_F(DeviceCalls, SetIdJoinsAndCountsCharacters) {
    const struct {
        const char* name;
        const char* codeSet;
        std::u16string device;
        std::u16string officer;
        std::string sent;
        int length;
    } cases[] = {
        {.name = "PlainLetters",
         .codeSet = "WINDOWS-1252",
         .device = u"ABCDE",
         .officer = u"123456",
         .sent = "ABCDE-123456",
         .length = 12},
        {.name = "TwoByteLetterCountsOnce",
         .codeSet = "UTF-8",
         .device = u"\u00c4BCDE",
         .officer = u"123456",
         .sent = "\xc3\x84"
                 "BCDE-123456",
         .length = 12},
        {.name = "LetterOutsideTheCodePageSentAsAQuestionMark",
         .codeSet = "WINDOWS-1252",
         .device = u"\u20acBCDE",
         .officer = u"12345\u03a9",
         .sent = "\x80"
                 "BCDE-12345?",
         .length = 12},
        {.name = "ShortParts",
         .codeSet = "WINDOWS-1252",
         .device = u"AB",
         .officer = u"1",
         .sent = "AB-1",
         .length = 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsiCodePage::SetCodeSet(c.codeSet);
        EXPECT_TRUE(DeviceSetId(c.device, c.officer));
        EXPECT_EQ(LastJournalEntry(),
                  "set_id(\"" + textescape::Escape(c.sent) + "\", " + std::to_string(c.length) + ") -> true");
        // The recorder stores exactly the bytes that were journalled as sent.
        EXPECT_EQ(State().idText, c.sent);
    }
}

// A round trip through Windows-1252 keeps letters the code page has, here Ä and é.
TEST_F(DeviceCalls, WrittenNumbersReadBack) {
    ASSERT_TRUE(DeviceSetId(u"\u00c4BCDE", u"12345\u00e9"));
    std::u16string device;
    std::u16string officer;
    ASSERT_TRUE(DeviceGetId(device, officer));
    EXPECT_EQ(device, u"\u00c4BCDE");
    EXPECT_EQ(officer, u"12345\u00e9");
}

// The firmware text is read within 50 bytes, so 80 stored bytes come back as 50. Under UTF-8, a
// byte that starts no character or lacks its followers turns into U+FFFD, as "\xe9" before a space
// does.
TEST_F(DeviceCalls, FirmwareTextIsReadWithinItsFiftyBytes) {
    const struct {
        const char* name;
        const char* codeSet;
        std::string stored;
        std::u16string version;
    } cases[] = {
        {.name = "Plain", .codeSet = "WINDOWS-1252", .stored = "VR-1.0.1", .version = u"VR-1.0.1"},
        {.name = "Empty", .codeSet = "WINDOWS-1252", .stored = "", .version = u""},
        {.name = "CodePageLetter",
         .codeSet = "WINDOWS-1252",
         .stored = "V\xe9rsion",
         .version = u"V\u00e9rsion"},
        {.name = "OneShortOfTheBuffer",
         .codeSet = "WINDOWS-1252",
         .stored = std::string(49, '9'),
         .version = std::u16string(49, u'9')},
        {.name = "FillsTheBuffer",
         .codeSet = "WINDOWS-1252",
         .stored = std::string(50, '9'),
         .version = std::u16string(50, u'9')},
        {.name = "LongerThanTheBuffer",
         .codeSet = "WINDOWS-1252",
         .stored = std::string(80, '9'),
         .version = std::u16string(50, u'9')},
        {.name = "BytesThatStartNoCharacter",
         .codeSet = "UTF-8",
         .stored = "\xff\xfe",
         .version = u"\uFFFD\uFFFD"},
        {.name = "LeadByteWithoutItsFollowers",
         .codeSet = "UTF-8",
         .stored = "VR-caf\xe9 1.0",
         .version = u"VR-caf\uFFFD 1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsiCodePage::SetCodeSet(c.codeSet);
        Control({"set", "firmware_version", c.stored});
        // Starts as "before", so the empty case shows the output is overwritten, not kept.
        std::u16string version = u"before";
        EXPECT_TRUE(DeviceGetFirmwareVersion(version));
        EXPECT_EQ(version, c.version);
    }
}

TEST_F(DeviceCalls, AFailedFirmwareReadLeavesTheVersion) {
    // The failure is set for one call only, so later tests read normally.
    Control({"fail", "get_firmware_version", "once"});
    std::u16string version = u"before";
    EXPECT_FALSE(DeviceGetFirmwareVersion(version));
    EXPECT_EQ(version, u"before");
}

TEST_F(DeviceCalls, DeviceTextsConvertInTheCodePage) {
    // Device text ends at its first NUL, even inside a longer view.
    EXPECT_EQ(FromDeviceText(std::string_view("abc\0def", 7)), u"abc");
    EXPECT_EQ(FromDeviceText("\xc4"), u"\u00c4");
    EXPECT_EQ(ToDeviceText(u"\u00c4\u03a9"), "\xc4?");
    AnsiCodePage::SetCodeSet("UTF-8");
    // The same byte that is Ä in Windows-1252 is an incomplete lead byte in UTF-8, so it becomes
    // U+FFFD.
    EXPECT_EQ(FromDeviceText("\xc4"), u"\uFFFD");
}

TEST_F(DeviceCalls, TheEventFolderIsTheRecordersOwn) {
    const std::string folder = DeviceEventFolder();
    // Checked as a prefix with a trailing slash, so a sibling folder whose name merely starts with
    // Dir() does not pass.
    EXPECT_EQ(folder.rfind(Dir() + "/", 0), 0u) << folder;
}

}  // namespace
