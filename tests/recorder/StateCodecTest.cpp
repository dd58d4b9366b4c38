/*
 * Tests the round trip between RecorderState and its text form. Serialise followed by Parse must
 * give back an equal state, whether the state is the default one or has every field changed.
 * Escaped values stay on one line, and damaged text keeps whatever parses while the rest keeps its
 * defaults. The fault, ignore and delay lines are filtered. SetField checks values given by the
 * tool and leaves the state untouched when it refuses them, and Describe never shows the password.
 */
#include <gtest/gtest.h>

#include <string>

#include "recorder/StateCodec.h"
#include "recorder/TextEscape.h"

namespace {

// Moves every field off its default and picks edge values where it can: a password holding '=' and
// a backslash, an empty firmware version, a negative offset and the largest 32-bit resolution.
RecorderState Changed() {
    RecorderState state;
    state.attached = true;
    state.generation = 7;
    state.eventSeq = 13;
    state.password = "ab=c\\d";
    // The length 7 is given explicitly so that all seven bytes are stored: a newline, a quote, a
    // control byte and a high byte among letters.
    state.idText = std::string("A\nB\"C\x01\xff", 7);
    state.firmwareVersion = "";
    state.clockOffsetMs = -3600250;
    // The clock parts lie outside calendar ranges (month 13, day 0, hour -1, 61 minutes and
    // seconds), yet the round trip must still keep them as given.
    state.clockRaw = RecorderState::Clock{99999, 13, 0, -1, 61, 61};
    state.params[param::Resolution] = 4294967295u;
    state.params[param::Gps] = 1;
    state.supported[param::PreRecording] = false;
    state.timezone = 25;
    // Both forms of a fault are covered: kFailAlways and a count of 3.
    state.faults["get_id"] = RecorderState::kFailAlways;
    state.faults["Login"] = 3;
    state.ignores["set_Gps"] = RecorderState::kFailAlways;
    state.ignores["set_time"] = 2;
    state.delays["get_Gps"] = 250;
    return state;
}

TEST(StateCodec, EveryFieldSurvivesWriteAndRead) {
    const RecorderState state = Changed();
    EXPECT_EQ(StateCodec::Parse(StateCodec::Serialise(state)), state);
    // The default state must survive the round trip too, so a default field can never be written
    // in a form that reads back differently.
    EXPECT_EQ(StateCodec::Parse(StateCodec::Serialise(RecorderState())), RecorderState());
}

TEST(StateCodec, EscapedTextsStayOnOneLine) {
    const std::string text = StateCodec::Serialise(Changed());
    // The newline is written as \x0a and the quote as \", so the only real newline is the one that
    // ends the entry.
    EXPECT_NE(text.find("id_text=A\\x0aB\\\"C\\x01\\xff\n"), std::string::npos) << text;
    // Malformed escapes are kept verbatim: \x with one hex digit, an unknown \q and a trailing
    // lone backslash.
    EXPECT_EQ(textescape::Unescape("bad \\x4 and \\q and trailing \\"), "bad \\x4 and \\q and trailing \\");
}

// A damaged file is read as far as it makes sense; the rest keeps its defaults.
TEST(StateCodec, MalformedFilesKeepWhatParses) {
    // Each case names the input text and the id text and resolution expected after parsing.
    // Examples: "3x" and 99999999999 are both refused, so resolution stays 0; with CRLF the \r
    // stays in the value; and when a key repeats, the later line wins.
    const struct {
        const char* name;
        std::string text;
        std::string expectIdText;
        uint32_t expectResolution;
    } cases[] = {
        {"empty", "", RecorderState::kDefaultIdText, 0},
        {"garbage", std::string("\x00\xff\x01===\n\n=\n", 10), RecorderState::kDefaultIdText, 0},
        {"bad number", "resolution=abc\nid_text=X\n", "X", 0},
        {"number with tail", "resolution=3x\n", RecorderState::kDefaultIdText, 0},
        {"too big", "resolution=99999999999\n", RecorderState::kDefaultIdText, 0},
        {"unknown keys", "colour=blue\nresolution=3\n", RecorderState::kDefaultIdText, 3},
        {"no final newline", "resolution=2", RecorderState::kDefaultIdText, 2},
        {"cut mid-line", "resolution=2\nid_text=AB", "AB", 2},
        {"crlf", "id_text=X\r\n", "X\r", 0},
        {"later line wins", "resolution=1\nresolution=2\n", RecorderState::kDefaultIdText, 2},
    };
    for (const auto& c : cases) {
        const RecorderState state = StateCodec::Parse(c.text);
        EXPECT_EQ(state.idText, c.expectIdText) << c.name;
        EXPECT_EQ(state.params[param::Resolution], c.expectResolution) << c.name;
    }
}

TEST(StateCodec, BadControlLinesAreIgnored) {
    // Dropped lines include an unknown call name, values of 0 or below and a non-numeric delay. An
    // ignore on a get call is dropped too, while ignore.set_Gps=-1 is kept as kFailAlways.
    const RecorderState state = StateCodec::Parse(
        "fail.no_such=1\nfail.Login=0\nfail.get_id=-5\ndelay.Login=0\ndelay.get_id=x\n"
        "fail.Open_Device=2\ndelay.get_Gps=10\n"
        "ignore.get_Gps=1\nignore.no_such=1\nignore.set_id=0\nignore.set_Gps=-1\n");
    EXPECT_EQ(state.faults, (std::map<std::string, int64_t>{{"Open_Device", 2}}));
    EXPECT_EQ(state.ignores, (std::map<std::string, int64_t>{{"set_Gps", RecorderState::kFailAlways}}))
        << "a call that stores nothing cannot be ignored";
    EXPECT_EQ(state.delays, (std::map<std::string, uint32_t>{{"get_Gps", 10}}));
}

TEST(StateCodec, ToolSettingsAreCheckedAndExplained) {
    const struct {
        const char* field;
        const char* value;
        bool accepted;
        const char* errorPart;
    } cases[] = {
        {"resolution", "-1", true, ""},
        {"timezone", "4294967295", true, ""},
        {"timezone", "4294967296", false, "32-bit"},
        {"resolution", "", false, "32-bit"},
        {"loop_record_supported", "0", true, ""},
        {"loop_record_supported", "yes", false, "0 or 1"},
        {"clock", "99999 13 0 -1 61 61", true, ""},
        {"clock", "2024 1 1 0 0", false, "six numbers"},
        {"clock", "2024 1 1 0 0 0 0", false, "six numbers"},
        {"clock", "none", true, ""},
        {"clock_offset_ms", "-86400000", true, ""},
        {"clock_offset_ms", "1.5", false, "not a number"},
        {"attached", "1", false, "attach"},
        {"generation", "3", false, "attach"},
        {"photo_resolution", "1", false, "unknown field"},
        {"id_text", "", true, ""},
    };
    for (const auto& c : cases) {
        RecorderState state;
        std::string error;
        // The error text is collected even when the value is accepted.
        EXPECT_EQ(StateCodec::SetField(state, c.field, c.value, false, &error), c.accepted)
            << c.field << " " << c.value;
        // An empty errorPart is found in any text, so accepted cases do not check the message.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.field << ": " << error;
        if (!c.accepted) {
            // A refused value must leave the whole state equal to a fresh one, which rules out
            // partial writes.
            EXPECT_EQ(state, RecorderState()) << c.field;
        }
    }
}

TEST(StateCodec, DescriptionMasksThePassword) {
    RecorderState state;
    state.password = "secret";
    // Every name and value pair from Describe is checked, so the password must be hidden in all of
    // them.
    for (const auto& [name, value] : StateCodec::Describe(state)) {
        EXPECT_EQ(value.find("secret"), std::string::npos) << name;
    }
}

}  // namespace
