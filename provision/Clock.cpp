#include "provision/Clock.h"

#include <sys/stat.h>
#include <sys/timex.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr long kSecondsPerHour = 3600;
constexpr char kZoneFolder[] = "/usr/share/zoneinfo/";

bool IsZoneChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+' || c == '/';
}

// Sets TZ for the lifetime of the object and restores the previous value.
class ZoneOverride {
public:
    explicit ZoneOverride(const std::string& zone) {
        const char* old = std::getenv("TZ");
        if (old) m_old = old;
        m_hadOld = old != nullptr;
        setenv("TZ", (":" + zone).c_str(), 1);
        tzset();
    }
    ~ZoneOverride() {
        if (m_hadOld) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ZoneOverride(const ZoneOverride&) = delete;
    ZoneOverride& operator=(const ZoneOverride&) = delete;

private:
    std::string m_old;
    bool m_hadOld = false;
};

}  // namespace

bool Clock::PcSynchronised() {
    struct timex query {};
    const int state = ntp_adjtime(&query);
    return state != -1 && state != TIME_ERROR && (query.status & STA_UNSYNC) == 0;
}

time_t Clock::NextWholeSecond() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec target{now.tv_sec + 1, 0};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &target, nullptr) == EINTR) {
    }
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

CalendarTime Clock::LocalTime(time_t when) {
    std::tm fields{};
    localtime_r(&when, &fields);
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

CalendarTime Clock::ZoneTime(time_t when, int hours) {
    const time_t shifted = when + static_cast<time_t>(hours) * kSecondsPerHour;
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

long long Clock::Difference(const CalendarTime& recorder, time_t when) {
    return Difference(recorder, LocalTime(when));
}

long long Clock::Difference(const CalendarTime& recorder, const CalendarTime& reference) {
    // Both sides as calendar fields read as UTC: their difference is the
    // difference of the two wall clocks, whatever the zone.
    const auto serial = [](const CalendarTime& t) {
        std::tm fields{};
        fields.tm_year = t.year - 1900;
        fields.tm_mon = t.month - 1;
        fields.tm_mday = t.day;
        fields.tm_hour = t.hour;
        fields.tm_min = t.minute;
        fields.tm_sec = t.second;
        return static_cast<long long>(timegm(&fields));
    };
    return serial(recorder) - serial(reference);
}

bool Clock::IsZoneName(const std::string& zone) {
    if (zone.empty() || zone.front() == '/' || zone.find("..") != std::string::npos) return false;
    for (char c : zone) {
        if (!IsZoneChar(c)) return false;
    }
    // The C library reads an unknown zone as UTC without a word: check the file.
    struct stat info {};
    return stat((kZoneFolder + zone).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

long Clock::ZoneOffsetSeconds(const std::string& zone, time_t when) {
    const ZoneOverride override(zone);
    std::tm fields{};
    localtime_r(&when, &fields);
    return fields.tm_gmtoff;
}

std::optional<int> Clock::ZoneHours(const std::string& zone, time_t when, std::string& problem) {
    if (!IsZoneName(zone)) {
        problem = "\"" + zone + "\" is no time zone (an IANA name such as \"Europe/Berlin\")";
        return std::nullopt;
    }
    const long offset = ZoneOffsetSeconds(zone, when);
    const long hours = offset / kSecondsPerHour;
    if (offset % kSecondsPerHour != 0 || hours < kMinZoneHours || hours > kMaxZoneHours) {
        const long minutes = (offset < 0 ? -offset : offset) / 60;
        problem = "time zone " + zone + " is now UTC" + (offset < 0 ? "-" : "+") +
                  std::to_string(minutes / 60) + ":" + (minutes % 60 < 10 ? "0" : "") +
                  std::to_string(minutes % 60) + "; the recorder keeps whole hours from -12 to 12";
        return std::nullopt;
    }
    return static_cast<int>(hours);
}
