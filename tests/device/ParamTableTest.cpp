/*
 * Tests the parameter table against a recorder that the fixture attaches and logs in for each
 * test. Every field the recorder keeps is found by its exact name, and other names are not. For
 * each field, the last value of its range is stored and read back, while one more is refused. The
 * time zone is set as the UTC offset plus kTimezoneOffset.
 */
#include <string>

#include "device/ParamTable.h"
#include "tests/recorder/RecorderFixture.h"

namespace {

class ParamTable : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        AttachAndLogin();
    }

    // RowCount, one past the last row, stands for the time zone, which the state keeps apart from
    // its params array.
    uint32_t Stored(const param::Param& p) const {
        const RecorderState state = State();
        return p.row == param::RowCount ? state.timezone : state.params[p.row];
    }
};

const char* const kRecorderFields[] = {
    "resolution", "video_split_time",  "gps",         "sound_volume",       "video_quality",
    "infrared",   "recording_warning", "loop_record", "video_codec_format", "pre_record",
    "timezone",
};

TEST_F(ParamTable, EveryRecorderFieldIsFoundByItsName) {
    for (const char* name : kRecorderFields) {
        const param::Param* p = param::FindParam(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_STREQ(p->name, name);
    }
}

TEST_F(ParamTable, NamesTheRecorderDoesNotKeepAreNotFound) {
    // These include near misses: an empty name, a wrong case and a trailing space must not match.
    for (const char* name : {"photo_resolution", "screen_save", "", "Resolution", "timezone ",
                             "loop_record_supported", "password"}) {
        EXPECT_EQ(param::FindParam(name), nullptr) << name;
    }
}

// The table's ranges are the recorder's: the last value is stored, one more is refused.
TEST_F(ParamTable, EachRangeEndsWhereTheRecorderStops) {
    for (const char* name : kRecorderFields) {
        SCOPED_TRACE(name);
        const param::Param& p = *param::FindParam(name);
        const auto last = static_cast<int32_t>(p.count - 1);
        ASSERT_TRUE(p.set(last));
        EXPECT_EQ(Stored(p), p.count - 1);
        uint32_t value = 0;
        ASSERT_TRUE(p.get(&value));
        EXPECT_EQ(value, p.count - 1);
        // The value one past the range must be refused and must leave the stored last value as it
        // was.
        EXPECT_FALSE(p.set(last + 1));
        EXPECT_EQ(Stored(p), p.count - 1);
    }
}

TEST_F(ParamTable, TheTimeZoneIsTheUtcOffsetPlusTwelve) {
    const param::Param& zone = *param::FindParam("timezone");
    EXPECT_EQ(zone.count, 25u);
    // An offset of -5 is stored as 7, so kTimezoneOffset must be 12.
    ASSERT_TRUE(zone.set(-5 + param::kTimezoneOffset));
    EXPECT_EQ(State().timezone, 7u);
}

}  // namespace
