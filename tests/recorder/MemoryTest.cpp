/*
 * Tests what the virtual recorder stores and answers while attached and logged in. It covers list
 * parameter ranges, raw values injected through Control, unsupported parameters, the time zone,
 * restore_default, passwords, id text, 50-byte text buffers and the clock. kLists is built from
 * the VELMORA_LIST_PARAMS macro list, pairing each parameter's row in param::kRanges with its get_
 * and set_ functions. Results are read back through the getters or directly through the fixture's
 * State().
 */
#include <climits>
#include <cstring>

#include "device/DravinProtocol.h"
#include "recorder/RecorderFunctions.h"
#include "tests/recorder/RecorderFixture.h"

namespace {

struct ListFunctions {
    int row;
    bool (*get)(uint32_t*);
    bool (*set)(int32_t);
};

// Each (fn, row) entry expands to {param::row, &get_fn, &set_fn}, so the table follows the macro
// list in both order and length.
constexpr ListFunctions kLists[] = {
#define VELMORA_LIST_ROW(fn, row) {param::row, &get_##fn, &set_##fn},
    VELMORA_LIST_PARAMS(VELMORA_LIST_ROW)
#undef VELMORA_LIST_ROW
};

uint32_t Get(const ListFunctions& list) {
    // If the getter fails, the expectation reports it and the seed value is returned.
    uint32_t value = 12345;
    EXPECT_TRUE(list.get(&value));
    return value;
}

class RecorderMemory : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        AttachAndLogin();
    }
};

// For a range with count 4: 3 is accepted and stored, 4 is rejected and 3 stays, -1 is accepted
// but leaves 3 unchanged, 0 is stored, and -2 and the int32 extremes are rejected with 0 kept.
TEST_F(RecorderMemory, ListSetsOutsideTheRangeChangeNothing) {
    for (const ListFunctions& list : kLists) {
        const param::Range& range = param::kRanges[list.row];
        SCOPED_TRACE(range.name);
        EXPECT_EQ(Get(list), static_cast<uint32_t>(range.defaultValue));
        const int32_t last = range.count - 1;
        const struct {
            int32_t value;
            bool accepted;
            uint32_t stored;
        } cases[] = {
            {last, true, static_cast<uint32_t>(last)},
            {range.count, false, static_cast<uint32_t>(last)},
            {-1, true, static_cast<uint32_t>(last)},
            {0, true, 0},
            {-2, false, 0},
            {INT32_MIN, false, 0},
            {INT32_MAX, false, 0},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(list.set(c.value), c.accepted) << c.value;
            EXPECT_EQ(Get(list), c.stored) << c.value;
        }
    }
}

TEST_F(RecorderMemory, RawStoredValuesAreAnsweredAsTheyStand) {
    for (const ListFunctions& list : kLists) {
        // 4000000000 is outside int32_t and outside every range. The getter must still return it
        // unchanged, and the same applies to the time zone's 4294967295.
        Control({"set", param::kRanges[list.row].name, "4000000000"});
        EXPECT_EQ(Get(list), 4000000000u) << param::kRanges[list.row].name;
    }
    Control({"set", "timezone", "4294967295"});
    uint32_t zone = 0;
    ASSERT_TRUE(get_Timezone_info(&zone));
    EXPECT_EQ(zone, 4294967295u);
}

// Only rows for which CanBeUnsupported is true are tried. While unsupported, the getter answers
// the range's count, set(-1) is accepted and set(0) is refused. Turning support back on shows the
// default again.
TEST_F(RecorderMemory, UnsupportedParametersAnswerTheirCount) {
    for (const ListFunctions& list : kLists) {
        if (!recorder::CanBeUnsupported(list.row)) continue;
        const param::Range& range = param::kRanges[list.row];
        SCOPED_TRACE(range.name);
        Control({"set", std::string(range.name) + "_supported", "0"});
        EXPECT_EQ(Get(list), static_cast<uint32_t>(range.count));
        EXPECT_TRUE(list.set(-1));
        EXPECT_FALSE(list.set(0));
        Control({"set", std::string(range.name) + "_supported", "1"});
        EXPECT_EQ(Get(list), static_cast<uint32_t>(range.defaultValue));
    }
}

TEST_F(RecorderMemory, TimeZoneTakesZeroToTwentyFour) {
    const struct {
        int32_t value;
        bool accepted;
    } cases[] = {{0, true}, {24, true}, {25, false}, {-1, false}, {INT32_MIN, false}};
    // expected follows the last accepted value, so a rejected set must leave the previous zone.
    // The seed of 99 exposes a getter that does not write.
    uint32_t expected = param::kTimezoneDefault;
    for (const auto& c : cases) {
        EXPECT_EQ(set_Timezone_info(c.value), c.accepted) << c.value;
        if (c.accepted) expected = static_cast<uint32_t>(c.value);
        uint32_t zone = 99;
        ASSERT_TRUE(get_Timezone_info(&zone));
        EXPECT_EQ(zone, expected) << c.value;
    }
}

TEST_F(RecorderMemory, RestoreDefaultResetsOnlyTheRecordingParameters) {
    for (const ListFunctions& list : kLists) {
        const param::Range& range = param::kRanges[list.row];
        // (default + 1) % count differs from the default whenever count is above 1. For example,
        // default 3 with count 4 gives 0.
        ASSERT_TRUE(list.set((range.defaultValue + 1) % range.count));
    }
    ASSERT_TRUE(set_Timezone_info(3));
    ASSERT_TRUE(set_id("ABCDE-123456", 12));
    ASSERT_TRUE(alert_passwd("654321", 6));
    Control({"set", "pre_record_supported", "0"});
    const RecorderState before = State();

    ASSERT_TRUE(restore_default());
    // The expectation is RestoreDefaults applied to the state just before the call. Anything
    // RestoreDefaults leaves alone must therefore survive restore_default, and EXPECT_NE confirms
    // that something did change.
    RecorderState expected = before;
    expected.RestoreDefaults();
    EXPECT_EQ(State(), expected);
    EXPECT_NE(State(), before);
}

// The length argument stays 6 in every row, yet "a" is accepted and "1234567" is refused, so the
// text's own length decides. Each round re-opens and logs in with the password that should now be
// current, proving a rejected change keeps the old one.
TEST_F(RecorderMemory, PasswordChangeTakesOneToSixCharacters) {
    const struct {
        const char* password;
        bool accepted;
    } cases[] = {{"654321", true}, {"a", true}, {"1234567", false}, {"", false}};
    std::string current = RecorderState::kDefaultPassword;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(alert_passwd(c.password, 6), c.accepted);
        if (c.accepted) current = c.password;
        ASSERT_TRUE(Open_Device());
        EXPECT_TRUE(Login(current.c_str(), 6));
    }
    // A six-character text with length 5 is refused.
    EXPECT_FALSE(alert_passwd("123456", 5));
}

// The length must match the text, and 49 is the most accepted. The last text is 13 bytes but
// passes with 12, so the count is of characters, with its leading two-byte sequence counting as
// one.
TEST_F(RecorderMemory, SetIdNeedsATextThatFitsAndItsCharacterCount) {
    const std::string longest(49, 'x');
    const std::string tooLong(50, 'x');
    const struct {
        const char* text;
        int32_t length;
        bool accepted;
    } cases[] = {
        {"ABCDE-123456", 12, true},
        {"ABCDE-123456", 13, false},
        {"ABCDE-123456", 0, false},
        {"ABCDE-123456", -1, false},
        {"", 0, false},
        {longest.c_str(), 49, true},
        {tooLong.c_str(), 50, false},
        {"\xc3\x84"
         "BCDE-123456",
         12, true},
    };
    for (const auto& c : cases) {
        const std::string before = State().idText;
        EXPECT_EQ(set_id(c.text, c.length), c.accepted) << c.text;
        // A rejected text leaves the previous idText in place.
        EXPECT_EQ(State().idText, c.accepted ? std::string(c.text) : before) << c.text;
    }
}

// The recorder never writes past the 50 bytes, and writes a NUL only when it fits.
TEST_F(RecorderMemory, TextsFillAtMostFiftyBytes) {
    const struct {
        size_t length;
        bool terminated;
    } cases[] = {{0, true}, {49, true}, {50, false}, {80, false}};
    for (const auto& c : cases) {
        const std::string text(c.length, 'v');
        Control({"set", "firmware_version", text});
        Control({"set", "id_text", text});
        for (bool id : {false, true}) {
            char buffer[64];
            std::memset(buffer, '#', sizeof buffer);
            int32_t n = 0;
            // Both getters are checked the same way, firmware version with id false and id text
            // with id true.
            ASSERT_TRUE(id ? get_id(buffer, &n) : get_firmware_version(buffer));
            const size_t written = std::min<size_t>(c.length, 50);
            EXPECT_EQ(std::string(buffer, written), text.substr(0, written));
            EXPECT_EQ(buffer[written], c.terminated ? '\0' : '#') << c.length;
            EXPECT_EQ(std::string(buffer + 51, 13), std::string(13, '#'));
        }
    }
}

TEST_F(RecorderMemory, TheClockRunsFromWhereItWasSet) {
    const RecorderState::Clock set = {2024, 2, 29, 23, 59, 58};
    // The leap day two seconds before midnight makes the clock roll over into March within the
    // test's bound.
    ASSERT_TRUE(set_time(set[0], set[1], set[2], set[3], set[4], set[5]));
    RecorderState::Clock shown{};
    ASSERT_TRUE(get_time(&shown[0], &shown[1], &shown[2], &shown[3], &shown[4], &shown[5]));
    // Calendar times in this order compare as times: the clock moved on from the
    // set time, not from the PC's, by less than ten minutes (into the next month).
    EXPECT_GE(shown, set);
    EXPECT_LT(shown, (RecorderState::Clock{2024, 3, 1, 0, 9, 58}));
}

TEST_F(RecorderMemory, InvalidClockSetsChangeNothing) {
    // Each row is invalid in one field: month 0 or 13, 29 February in 2023, 31 April, day 0, hour
    // 24, minute 60, second 60, year 1999 or 2100, or a negative year or hour.
    const int32_t cases[][6] = {
        {2024, 0, 1, 0, 0, 0},   {2024, 13, 1, 0, 0, 0}, {2023, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0},   {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60},
        {1999, 12, 31, 0, 0, 0}, {2100, 1, 1, 0, 0, 0},  {-1, 1, 1, 0, 0, 0},    {2024, 1, 1, -1, 0, 0},
    };
    // A known non-zero offset makes any change by a rejected set_time visible.
    Control({"set", "clock_offset_ms", "1000"});
    for (const auto& c : cases) {
        EXPECT_FALSE(set_time(c[0], c[1], c[2], c[3], c[4], c[5])) << c[0] << "-" << c[1];
        EXPECT_EQ(State().clockOffsetMs, 1000);
    }
}

TEST_F(RecorderMemory, AFrozenRawClockIsAnsweredAsItStands) {
    // A raw clock holding impossible values is answered unchanged. A valid set_time then drops the
    // raw clock.
    Control({"set", "clock", "99999 13 0 -1 61 61"});
    int32_t t[6] = {};
    ASSERT_TRUE(get_time(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]));
    EXPECT_EQ(std::vector<int32_t>(t, t + 6), (std::vector<int32_t>{99999, 13, 0, -1, 61, 61}));
    ASSERT_TRUE(set_time(2030, 6, 1, 8, 0, 0));
    EXPECT_FALSE(State().clockRaw.has_value());
}

}  // namespace
