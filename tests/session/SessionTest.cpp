/*
 * Tests Session's recorder calls against the virtual recorder of RecorderFixture, which SetUp
 * attaches and logs in, reading each call's effect from the fixture's journal and the recorder's
 * state. Texts go out in the recorder's code page, set per case through
 * RecorderText::kCodePageVariable and unset before and after each test. The cases cover password
 * length and masking, how ID texts split into device and officer numbers, the bounds of the
 * firmware text, texts the code page cannot hold, and how a failure is told apart as refused or
 * lost.
 */
#include <cstdlib>
#include <string>

#include "device/DravinProtocol.h"
#include "recorder/TextEscape.h"
#include "session/RecorderText.h"
#include "session/Session.h"
#include "tests/recorder/RecorderFixture.h"

namespace {

using Result = Session::Result;

void SetCodePage(const char* name) { setenv(RecorderText::kCodePageVariable, name, 1); }

// The session's calls against the virtual recorder, logged in, in the recorder's
// default code page unless a case names another.
class SessionCalls : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        unsetenv(RecorderText::kCodePageVariable);
        AttachAndLogin();
    }
    void TearDown() override {
        unsetenv(RecorderText::kCodePageVariable);
        RecorderFixture::TearDown();
    }

    // FailureCheck::None: after a failed call this session makes no further recorder call, unlike
    // the default-built one in the last test.
    Session m_session{Session::FailureCheck::None};
};

// Every password goes out with length six and is masked in the journal, whatever its real length;
// only the recorder's own password is accepted.
TEST_F(SessionCalls, PasswordsOfAnyLengthGoOutWithSix) {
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
        // The length names the case in a failure message.
        SCOPED_TRACE(c.password.size());
        ASSERT_TRUE(Open_Device());
        EXPECT_EQ(m_session.Login(c.password) == Result::Done, c.accepted);
        EXPECT_EQ(LastJournalEntry(), std::string("Login(******, 6) -> ") + (c.accepted ? "true" : "false"));
    }

    const struct {
        std::u16string password;
        bool accepted;
    } changes[] = {{u"654321", true}, {u"1", true}, {u"1234567", false}, {u"", false}};
    ASSERT_TRUE(Open_Device());
    ASSERT_EQ(m_session.Login(u"000000"), Result::Done);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.password.size());
        EXPECT_EQ(m_session.ChangePassword(c.password) == Result::Done, c.accepted);
        EXPECT_EQ(LastJournalEntry(),
                  std::string("alert_passwd(******, 6) -> ") + (c.accepted ? "true" : "false"));
    }
}

// The cases run in order on the same two strings, so a part that one ID text
// does not fill shows whether the previous value leaked through.
TEST_F(SessionCalls, IdTextsSplitAsThePatternReadsThem) {
    // As the cases show, the device number is the first five characters after leading blanks, and
    // the officer number, up to six characters after blanks, is read only when a '-' directly
    // follows those five. With 45 leading blanks the device number ends on the 50th byte and
    // nothing after it is taken.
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
        EXPECT_EQ(m_session.GetId(device, officer), Result::Done);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(officer, c.officer);
    }
}

TEST_F(SessionCalls, AFailedIdReadGivesEmptyNumbers) {
    // With the read failing, both outputs are cleared rather than left as they were.
    Control({"fail", "get_id", "once"});
    std::u16string device = u"stale";
    std::u16string officer = u"stale";
    EXPECT_EQ(m_session.GetId(device, officer), Result::Refused);
    EXPECT_EQ(device, u"");
    EXPECT_EQ(officer, u"");
}

// The parts are joined with '-' and sent with their count of characters, not bytes: under UTF-8
// the first letter takes two bytes, yet the length stays 5 + 1 + 6 = 12.
TEST_F(SessionCalls, SetIdJoinsAndCountsCharacters) {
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
        {.name = "EuroSignIsOneByte",
         .codeSet = "WINDOWS-1252",
         .device = u"\u20acBCDE",
         .officer = u"12345\u00e9",
         .sent = "\x80"
                 "BCDE-12345\xe9",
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
        // The code page stays set between cases, so every case sets its own.
        SetCodePage(c.codeSet);
        EXPECT_EQ(m_session.SetId(c.device, c.officer), Result::Done);
        // The journal shows the sent text escaped, so the expectation escapes it with the same
        // textescape::Escape.
        EXPECT_EQ(LastJournalEntry(),
                  "set_id(\"" + textescape::Escape(c.sent) + "\", " + std::to_string(c.length) + ") -> true");
        EXPECT_EQ(State().idText, c.sent);
    }
}

TEST_F(SessionCalls, WrittenNumbersReadBack) {
    // Written in the default code page, the non-ASCII letters read back unchanged.
    ASSERT_EQ(m_session.SetId(u"\u00c4BCDE", u"12345\u00e9"), Result::Done);
    std::u16string device;
    std::u16string officer;
    ASSERT_EQ(m_session.GetId(device, officer), Result::Done);
    EXPECT_EQ(device, u"\u00c4BCDE");
    EXPECT_EQ(officer, u"12345\u00e9");
}

TEST_F(SessionCalls, FirmwareTextIsReadWithinItsFiftyBytes) {
    // The version comes from a 50-byte field: 49 or 50 bytes come back whole, 80 are cut to 50,
    // and under UTF-8 each byte that starts no complete character becomes U+FFFD.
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
        SetCodePage(c.codeSet);
        Control({"set", "firmware_version", c.stored});
        // Starting from "before" shows that each successful read overwrites the output, even with
        // an empty text.
        std::u16string version = u"before";
        EXPECT_EQ(m_session.GetFirmwareVersion(version), Result::Done);
        EXPECT_EQ(version, c.version);
    }
}

TEST_F(SessionCalls, AFailedFirmwareReadLeavesTheVersion) {
    Control({"fail", "get_firmware_version", "once"});
    std::u16string version = u"before";
    // Unlike a failed ID read, a failed firmware read leaves the output as it was.
    EXPECT_EQ(m_session.GetFirmwareVersion(version), Result::Refused);
    EXPECT_EQ(version, u"before");
}

// A text the code page cannot hold never reaches the recorder, not even as '?'.
TEST_F(SessionCalls, TextsTheCodePageCannotHoldAreNotSent) {
    // None of the four calls below may add a journal entry.
    const size_t journalBefore = JournalEntries().size();
    EXPECT_EQ(m_session.Login(u"0000\u03a90"), Result::Refused);
    EXPECT_EQ(m_session.ChangePassword(u"\u4e2d23456"), Result::Refused);
    EXPECT_EQ(m_session.SetId(u"ABCDE", u"12345\u03a9"), Result::Refused);
    // The std::string overload takes UTF-8, so the Greek letter arrives as its two UTF-8 bytes and
    // is refused the same way.
    EXPECT_EQ(m_session.SetId(std::string("ABCDE"), std::string("12345\xce\xa9")), Result::Refused);
    EXPECT_EQ(JournalEntries().size(), journalBefore);
    // The recorder still has its default password, so not even a substitute text reached it.
    EXPECT_EQ(State().password, RecorderState::kDefaultPassword);
}

// After a failed call a session that asks tells a recorder still there (refused)
// from one that is gone (lost); the windows' session asks nothing more.
TEST_F(SessionCalls, AFailureIsRefusedOrLostAsTheRecorderAnswers) {
    // A default-built Session, which asks Check_Device_state after a failed call.
    Session asking;
    Control({"fail", "get_time", "once"});
    CalendarTime time;
    EXPECT_EQ(asking.GetClock(time), Result::Refused);
    EXPECT_EQ(LastJournalEntry(), "Check_Device_state() -> true");

    Control({"detach"});
    // Once detached, the state check is false and the failure is reported as Lost.
    EXPECT_EQ(asking.GetClock(time), Result::Lost);
    EXPECT_EQ(LastJournalEntry(), "Check_Device_state() -> false");

    EXPECT_EQ(m_session.GetClock(time), Result::Refused);
    // This session's last journal entry is the failed get_time itself: it asked nothing more.
    EXPECT_EQ(LastJournalEntry().rfind("get_time(", 0), 0u) << LastJournalEntry();
}

}  // namespace
