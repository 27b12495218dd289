// Inputs the fuzz targets found faults with, kept as cases.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv

#include <climits>

#include "mktime/mktime.h"
#include "platform/environment.h"
#include "posix/posix_state.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

// Days of month past a year in the last representable year: the carry into
// the next year must fail before it asks how long that year is (the year
// after INT_MAX overflows), with the record left as it was.
TEST(FuzzRegression, MktimeDaysPastTheLastYear) {
    ztime::putenv("TZ=");
    struct row {
        const char* name;
        int year;  // tm_year
        int mon;
        int mday;
    };
    const row rows[] = {
        {"after February of the last year", INT_MAX - 1900, 5, 400},
        {"before March of the last year", INT_MAX - 1900, 1, 400},
        {"the year before the last", INT_MAX - 1901, 5, 400},
        {"a whole 400-year cycle and more", INT_MAX - 2000, 11, INT_MAX},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ztime::tm record{};
        record.tm_year = r.year;
        record.tm_mon = r.mon;
        record.tm_mday = r.mday;
        record.tm_isdst = -1;
        const ztime::tm before = record;
        EXPECT_EQ(ztime::mktime(&record), ztime::MKTIME_FAILURE);
        EXPECT_EQ(record.tm_year, before.tm_year);
        EXPECT_EQ(record.tm_mon, before.tm_mon);
        EXPECT_EQ(record.tm_mday, before.tm_mday);
    }
}

// A "posixrules" standard type at offset INT_MIN: re-timing onto a TZ
// string's clock negates that offset, which must not overflow an int. The
// moved instants fall below 0 and are held there.
TEST(FuzzRegression, RetimingFromTheMostNegativeOffset) {
    ztime::testing::tzif_description zone;
    zone.types = {{INT_MIN, 0, "X"}, {-18000, 0, "Y"}};
    zone.transitions = {{1000, 0}, {2000000000, 1}, {2100000000, 0}};
    ztime::testing::scoped_zone_dir directory;
    directory.write("posixrules", ztime::testing::build_tzif(zone));
    ::setenv("TZDIR", directory.path().c_str(), 1);
    ztime::start_new_run();

    ztime::zone_rules rules{};
    ASSERT_EQ(ztime::parse_tz_rule("EST5EDT", &rules, 0), 0);
    ASSERT_EQ(rules.transition_count, 3);
    const ztime::time_t expected[] = {0, 0, 2100000000};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rules.transition_times[k], expected[k]);
        EXPECT_EQ(rules.transition_types[k], 0);
    }
}

}  // namespace
