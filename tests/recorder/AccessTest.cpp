/*
 * Exercises the access gates of the recorder functions: each answers true only once the recorder
 * has reached the level its recorder::kFunctions entry requires, whether attached, opened or
 * logged in. RecorderAccess::Reach rebuilds a recorder at a given level. The other tests check
 * that detach or enter_udisk voids the session, that Login needs the stored password with length
 * six, that a failed login ends the login, and that null pointers give false.
 */
#include <functional>
#include <map>

#include "device/DravinProtocol.h"
#include "recorder/RecorderFunctions.h"
#include "recorder/StateStore.h"
#include "tests/recorder/RecorderFixture.h"

namespace {

using recorder::Access;

// Every protocol function, called with arguments it accepts once logged in.
const std::map<std::string_view, std::function<bool()>>& ValidCalls() {
    // Built once on first use. The macro expands to a get_ and set_ pair for each entry of
    // VELMORA_LIST_PARAMS, and the timezone pair is added by hand.
    static const std::map<std::string_view, std::function<bool()>> calls = {
        {"Check_Device_state", [] { return Check_Device_state(); }},
        {"Open_Device", [] { return Open_Device(); }},
        {"Login", [] { return Login("000000", 6); }},
        {"alert_passwd", [] { return alert_passwd("123456", 6); }},
        {"get_id",
         [] {
             char b[50] = {};
             int32_t n = 0;
             return get_id(b, &n);
         }},
        {"set_id", [] { return set_id("ABCDE-123456", 12); }},
        {"get_firmware_version",
         [] {
             char b[50] = {};
             return get_firmware_version(b);
         }},
        {"get_time",
         [] {
             // The six time fields share one array, each pointer naming one element.
             int32_t t[6];
             return get_time(t, t + 1, t + 2, t + 3, t + 4, t + 5);
         }},
        {"set_time", [] { return set_time(2024, 2, 29, 12, 0, 0); }},
        {"enter_udisk", [] { return enter_udisk(); }},
        {"restore_default", [] { return restore_default(); }},
#define VELMORA_VALID_LIST_CALLS(fn, row) \
    {"get_" #fn,                          \
     [] {                                 \
         uint32_t v = 0;                  \
         return get_##fn(&v);             \
     }},                                  \
        {"set_" #fn, [] { return set_##fn(0); }},
        VELMORA_LIST_PARAMS(VELMORA_VALID_LIST_CALLS)
#undef VELMORA_VALID_LIST_CALLS
            {"get_Timezone_info",
             [] {
                 uint32_t v = 0;
                 return get_Timezone_info(&v);
             }},
        {"set_Timezone_info", [] { return set_Timezone_info(12); }},
    };
    return calls;
}

// Declared in rising order, so a >= comparison means "at least this far".
enum class Level { Detached, Attached, Opened, LoggedIn };

// Whether a recorder at level may use a function needing access. For example, Opened reaches
// Attached and Opened but not LoggedIn.
bool Reaches(Level level, Access access) {
    switch (access) {
    case Access::Attached:
        return level >= Level::Attached;
    case Access::Opened:
        return level >= Level::Opened;
    case Access::LoggedIn:
        return level >= Level::LoggedIn;
    }
    // Only reached for a value outside the three named accesses.
    return false;
}

class RecorderAccess : public RecorderFixture {
protected:
    // A fresh recorder at the given level; a new attach voids any older session.
    void Reach(Level level) {
        // Reset, then detach, so each level is built up from a detached recorder and no session
        // carries over from the previous case.
        Control({"reset"});
        Control({"detach"});
        if (level >= Level::Attached) Control({"attach"});
        if (level >= Level::Opened) {
            ASSERT_TRUE(Open_Device());
        }
        if (level >= Level::LoggedIn) {
            ASSERT_TRUE(Login(RecorderState::kDefaultPassword, 6));
        }
    }
};

TEST_F(RecorderAccess, EachFunctionAnswersOnlyOnceItsStepIsReached) {
    // Equal sizes with unique keys, plus at() below, which throws on a missing name, make every
    // kFunctions entry have exactly one call.
    ASSERT_EQ(ValidCalls().size(), recorder::kFunctions.size());
    for (const recorder::FunctionInfo& info : recorder::kFunctions) {
        for (Level level : {Level::Detached, Level::Attached, Level::Opened, Level::LoggedIn}) {
            SCOPED_TRACE(std::string(info.name) + " at level " + std::to_string(static_cast<int>(level)));
            Reach(level);
            EXPECT_EQ(ValidCalls().at(info.name)(), Reaches(level, info.access));
        }
    }
}

TEST_F(RecorderAccess, DetachVoidsTheSessionUntilOpenedAndLoggedInAgain) {
    AttachAndLogin();
    uint32_t value = 0;
    ASSERT_TRUE(get_Gps(&value));
    Control({"detach"});
    Control({"attach"});
    // After the new attach the old login no longer counts, and Open_Device alone is not enough
    // either.
    EXPECT_FALSE(get_Gps(&value));
    ASSERT_TRUE(Open_Device());
    EXPECT_FALSE(get_Gps(&value));
    ASSERT_TRUE(Login("000000", 6));
    EXPECT_TRUE(get_Gps(&value));
}

TEST_F(RecorderAccess, LoginNeedsTheStoredPasswordAndTheLengthSix) {
    // Only "000000" with length 6 is taken. Wrong lengths, shorter or longer text, empty, null and
    // a wrong digit are refused.
    const struct {
        const char* password;
        int32_t length;
        bool accepted;
    } cases[] = {
        {"000000", 6, true},   {"000000", 5, false}, {"000000", 7, false}, {"00000", 6, false},
        {"0000000", 6, false}, {"", 6, false},       {nullptr, 6, false},  {"000001", 6, false},
    };
    Control({"attach"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password ? c.password : "NULL");
        // The device is opened again before each try, since a failed login ends the session;
        // get_Resolution then shows whether the login holds.
        ASSERT_TRUE(Open_Device());
        EXPECT_EQ(Login(c.password, c.length), c.accepted);
        uint32_t value = 0;
        EXPECT_EQ(get_Resolution(&value), c.accepted);
    }
}

TEST_F(RecorderAccess, AFailedLoginEndsTheLogin) {
    AttachAndLogin();
    EXPECT_FALSE(Login("999999", 6));
    uint32_t value = 0;
    EXPECT_FALSE(get_Resolution(&value));
}

TEST_F(RecorderAccess, EnterUdiskLeavesTheRecorderDetached) {
    AttachAndLogin();
    ASSERT_TRUE(enter_udisk());
    EXPECT_FALSE(Check_Device_state());
    EXPECT_FALSE(State().attached);
    Control({"attach"});
    // A new attach gives the device back but not the login.
    EXPECT_TRUE(Check_Device_state());
    uint32_t value = 0;
    EXPECT_FALSE(get_Resolution(&value));
}

TEST_F(RecorderAccess, NullPointersAnswerFalse) {
    AttachAndLogin();
    int32_t t = 0;
    EXPECT_FALSE(get_id(nullptr, &t));
    EXPECT_FALSE(set_id(nullptr, 12));
    EXPECT_FALSE(get_firmware_version(nullptr));
    // One null among the six time pointers is enough to refuse.
    EXPECT_FALSE(get_time(&t, &t, &t, nullptr, &t, &t));
    EXPECT_FALSE(get_Resolution(nullptr));
    EXPECT_FALSE(get_Timezone_info(nullptr));
    EXPECT_FALSE(alert_passwd(nullptr, 6));
    char buffer[50] = {};
    // The length pointer may be null: get_id still succeeds with only the buffer.
    EXPECT_TRUE(get_id(buffer, nullptr));
}

}  // namespace
