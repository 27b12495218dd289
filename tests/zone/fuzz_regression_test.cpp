// Inputs the fuzz targets found faults with, kept as cases.
#include <gtest/gtest.h>

#include <climits>

#include "zone/engine.h"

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

}  // namespace
