// %s: the instant mktime finds for a private copy of the record, under the
// bundled America/New_York zone file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format_cases.h"
#include "ztime/ztime.h"

namespace {

using ztime::testing::fails_leaving;
using ztime::testing::STANDARD_SIZE;

class Seconds : public ::testing::Test {
protected:
    // A path, so the zone directory plays no part.
    void SetUp() override {
        ASSERT_EQ(ztime::putenv("TZ=:" ZTIME_SOURCE_DIR "/zoneinfo/America/New_York"), 0);
        ztime::tzset();
    }

    static ztime::tm new_york_reading(ztime::time_t instant) {
        ztime::tm record{};
        EXPECT_NE(ztime::localtime_r(&instant, &record), nullptr);
        return record;
    }

    static std::string seconds_of(const ztime::tm& record) {
        char text[STANDARD_SIZE];
        const std::size_t length = ztime::strftime(text, sizeof text, "%s", &record);
        return std::string(text, length);
    }
};

bool same_record(const ztime::tm& a, const ztime::tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
           a.tm_zone_name == b.tm_zone_name && a.tm_utc_offset == b.tm_utc_offset;
}

// Readings back to their instants: all ten digits, the two readings of the
// repeated hour told apart by tm_isdst, and the range's ends.
TEST_F(Seconds, ReadingsGiveTheirInstants) {
    const ztime::time_t instants[] = {
        1357016400,  // 2013-01-01 00:00:00 EST, the self-check's first row
        1383454800,  // 2013-11-03 01:00:00 EDT
        1383458400,  // 2013-11-03 01:00:00 EST, the same reading in standard time
        0,           // 1969-12-31 19:00:00 EST
        7,
        4294967294,  // the last instant that is not the failure value
    };
    for (ztime::time_t instant : instants) {
        SCOPED_TRACE(instant);
        const ztime::tm record = new_york_reading(instant);
        EXPECT_EQ(seconds_of(record), std::to_string(instant));
        ztime::testing::expect_format("%s", record, std::to_string(instant));
    }
}

TEST_F(Seconds, SelfCheckInstant) {
    ztime::tm record{};
    record.tm_year = 113;
    record.tm_mday = 1;
    record.tm_isdst = 0;
    record.tm_zone_name = "EST";
    record.tm_utc_offset = -18000;
    record.tm_wday = 2;
    EXPECT_EQ(seconds_of(record), "1357016400");
    EXPECT_TRUE(ztime::testing::gives("<%s %Z>", record, STANDARD_SIZE, "<1357016400 EST>"));
}

// mktime normalises and rewrites the record it is given; the formatter
// gives it a copy, so the caller's record stays as it was, fields out of
// range included.
TEST_F(Seconds, CallersRecordIsNeverModified) {
    ztime::tm record{};
    record.tm_year = 113;
    record.tm_mon = 0;
    record.tm_mday = 32;  // February 1st
    record.tm_hour = -1;  // 23:00 the day before
    record.tm_isdst = 0;
    record.tm_wday = 5;   // wrong on purpose: mktime would rewrite it
    record.tm_yday = 200;
    record.tm_zone_name = "Xyz";
    record.tm_utc_offset = 12345;
    const ztime::tm before = record;
    EXPECT_EQ(seconds_of(record), std::to_string(1357016400u + 30u * 86400u + 23u * 3600u));
    EXPECT_TRUE(same_record(record, before));
    // The other conversions still see the fields as passed in.
    EXPECT_TRUE(ztime::testing::gives("%s %d %H %a %j %Z", record, STANDARD_SIZE,
                                      std::to_string(1357016400u + 30u * 86400u + 23u * 3600u) +
                                          " 32 -1 Fri 201 Xyz"));
    EXPECT_TRUE(same_record(record, before));
}

// No instant reads as 1969-06-01, and 2106-02-07 01:28:15 EST is the
// instant 4294967295, which is the failure value and cannot be printed.
TEST_F(Seconds, FailureValueGivesZero) {
    struct row {
        const char* name;
        ztime::tm record;
    };
    ztime::tm before_1970{};
    before_1970.tm_year = 69;
    before_1970.tm_mon = 5;
    before_1970.tm_mday = 1;
    const ztime::tm last_instant = new_york_reading(4294967295u);
    ztime::tm beyond_2106{};
    beyond_2106.tm_year = 300;
    beyond_2106.tm_mday = 1;
    const row rows[] = {
        {"before 1970", before_1970},
        {"the last instant", last_instant},
        {"after 2106", beyond_2106},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const ztime::tm before = r.record;
        EXPECT_TRUE(fails_leaving("%s", r.record, STANDARD_SIZE, ""));
        EXPECT_TRUE(fails_leaving("ab%sc", r.record, STANDARD_SIZE, "ab"));
        EXPECT_TRUE(same_record(r.record, before));
    }
    EXPECT_EQ(last_instant.tm_year, 206);
    EXPECT_EQ(last_instant.tm_hour, 1);
}

}  // namespace
