/*
 * Prints, compares and prefills records for tests. The prefilled ones carry poison in whatever the
 * caller has not set, so a field that a call fails to write shows up when the record is compared
 * with the expected one.
 */
#include "helpers/readings.h"

#include <cstdio>
#include <sstream>

namespace ztime::testing {

std::string reading_of(const ztime::tm& record) {
    char text[80];
    // The year is widened before 1900 is added, so a tm_year of INT_MAX prints as 2147485547
    // instead of overflowing.
    std::snprintf(text, sizeof text, "%lld-%02d-%02d %02d:%02d:%02d",
                  static_cast<long long>(record.tm_year) + 1900, record.tm_mon + 1,
                  record.tm_mday, record.tm_hour, record.tm_min, record.tm_sec);
    return text;
}

::testing::AssertionResult same_record(const ztime::tm& expected, const ztime::tm& actual) {
    std::ostringstream differences;
    auto field = [&](const char* name, long long want, long long got) {
        if (want != got) differences << " " << name << " " << got << " (want " << want << ")";
    };
    field("tm_sec", expected.tm_sec, actual.tm_sec);
    field("tm_min", expected.tm_min, actual.tm_min);
    field("tm_hour", expected.tm_hour, actual.tm_hour);
    field("tm_mday", expected.tm_mday, actual.tm_mday);
    field("tm_mon", expected.tm_mon, actual.tm_mon);
    field("tm_year", expected.tm_year, actual.tm_year);
    field("tm_wday", expected.tm_wday, actual.tm_wday);
    field("tm_yday", expected.tm_yday, actual.tm_yday);
    field("tm_isdst", expected.tm_isdst, actual.tm_isdst);
    field("tm_utc_offset", expected.tm_utc_offset, actual.tm_utc_offset);
    // Compares addresses, not text: two equal names stored in different places count as a
    // difference, and the message then shows the same text twice.
    if (expected.tm_zone_name != actual.tm_zone_name) {
        differences << " tm_zone_name "
                    << (actual.tm_zone_name ? actual.tm_zone_name : "(null)") << " (want "
                    << (expected.tm_zone_name ? expected.tm_zone_name : "(null)") << ")";
    }
    if (differences.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "records differ:" << differences.str();
}

ztime::tm poisoned_record() {
    // Static, so the pointer outlives the call and two poisoned records agree in same_record.
    static const char poison[] = "poison";
    ztime::tm record;
    record.tm_sec = record.tm_min = record.tm_hour = record.tm_mday = -77777;
    record.tm_mon = record.tm_year = record.tm_wday = record.tm_yday = -77777;
    record.tm_isdst = -77777;
    record.tm_zone_name = poison;
    record.tm_utc_offset = -77777;
    return record;
}

// Takes the full year but a month counted from 0: 2013 and 1 mean February 2013, stored as 113 and
// 1. Weekday, day of year, daylight flag, zone name and offset stay poisoned.
ztime::tm record_reading(std::int64_t year, int mon, int mday, int hour, int min, int sec) {
    ztime::tm record = poisoned_record();
    record.tm_year = int(year - 1900);
    record.tm_mon = mon;
    record.tm_mday = mday;
    record.tm_hour = hour;
    record.tm_min = min;
    record.tm_sec = sec;
    return record;
}

}  // namespace ztime::testing
