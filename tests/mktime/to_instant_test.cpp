// Broken-down local time to an instant: the carries, the comparison, the
// passes of the search and mktime with its daylight hunt and retry.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "helpers/readings.h"
#include "helpers/rule_set.h"
#include "mktime/mktime.h"
#include "posix/posix_state.h"
#include "zone/calendar.h"

namespace {

using ztime::MKTIME_FAILURE;
using ztime::testing::install_local_rules;
using ztime::testing::reading_of;
using ztime::testing::same_record;

// Checks the way from a broken-down local time back to an instant, from the carry between two
// fields and the field comparison up to the search passes and mktime itself. Tests build a record
// from a fields row with record_of, make the call, then compare the instant with a literal or with
// days_from_epoch, and the record with a fresh local_reading of that instant. The zone rules are
// shared state in ztime::local_rules, so a test that depends on a zone installs rules or sets TZ
// before its first conversion. The failure value is also the last instant, so telling the two
// apart takes a look at the record as well.
struct fields {
    std::int64_t year;  // in full
    int mon, mday, hour, min, sec, isdst;
};

// The year in full whose tm_year is the given one.
constexpr std::int64_t full_year(int tm_year) { return std::int64_t(tm_year) + 1900; }

// Takes the year in full, so a row can say 2013 rather than 113; a row that needs a given tm_year
// goes through full_year. The flag is set afterwards because the helper has no parameter for it.
ztime::tm record_of(const fields& f) {
    ztime::tm record =
        ztime::testing::record_reading(f.year, f.mon, f.mday, f.hour, f.min, f.sec);
    record.tm_isdst = f.isdst;
    return record;
}

// The reading localtime_r gives for instant, with all its fields.
ztime::tm local_reading(ztime::time_t instant) {
    ztime::tm record;
    // ASSERT_EQ needs a function returning void, so a failure here is noted and the record is
    // returned all the same.
    EXPECT_EQ(ztime::localtime_r(&instant, &record), &record);
    return record;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar,
// counted directly, for any int fields (mday may be far outside its month).
std::int64_t days_from_epoch(std::int64_t year, int mon, std::int64_t mday) {
    // C++ division truncates toward zero, so a negative remainder takes one more off:
    // floor_div(-1, 4) is 0 - 1 = -1. Years before 1 need this for a right leap count. The divisor
    // must be positive.
    auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
    // Leap days in the years 1 to y. For 1969 that is 492 - 19 + 4 = 477, and for 1999 it is 484.
    auto leap_days = [&](std::int64_t y) {
        return floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400);
    };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Whole years first: 2000-01-01 gives 365 * 30 + 484 - 477 = 10957, and 10957 * 86400 is
    // 946684800. The count stays in 64 bits, since years near the ends of the int range give far
    // more days than an int holds.
    std::int64_t days = 365 * (year - 1970) + leap_days(year - 1) - leap_days(1969);
    // The month is used as a table index and is not carried into the year, so callers pass 0 to
    // 11. The day is simply added, which lets day 0 mean the last day of the month before.
    for (int m = 0; m < mon; ++m) days += ztime::month_lengths[leap][m];
    return days + mday - 1;
}

// ---- normalize_with_carry and compare_broken_down ---------------------------

TEST(NormalizeWithCarry, FloorCarryAndOverflowLeavesTheLargerField) {
    struct row {
        int larger, smaller, base;
        int larger_after, smaller_after, result;
    };
    // The carry is a floor division, so the smaller field ends in 0 to base - 1 even from below
    // zero: -61 with base 60 carries -2 and leaves 59. INT_MIN is -35791395 * 60 + 52, hence the
    // 52 in its row.
    const row rows[] = {
        {0, 59, 60, 0, 59, 0},
        {0, 60, 60, 1, 0, 0},
        {0, -1, 60, -1, 59, 0},
        {5, -60, 60, 4, 0, 0},
        {5, -61, 60, 3, 59, 0},
        {0, INT_MAX, 60, 35791394, 7, 0},
        {0, INT_MIN, 60, -35791395, 52, 0},
        {-5, INT_MAX, 24, 89478480, 7, 0},
        {100, -13, 12, 98, 11, 0},
        {INT_MAX, 59, 60, INT_MAX, 59, 0},
        {INT_MAX - 1, 47, 24, INT_MAX, 23, 0},
        {INT_MIN + 2, -25, 24, INT_MIN, 23, 0},
        // Overflow: the smaller field is still brought into range.
        {INT_MAX, 60, 60, INT_MAX, 0, 1},
        {INT_MIN, -1, 60, INT_MIN, 59, 1},
        {INT_MIN + 1, -25, 24, INT_MIN + 1, 23, 1},
        {INT_MAX, INT_MAX, 60, INT_MAX, 7, 1},
        {INT_MIN, INT_MIN, 24, INT_MIN, 16, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.larger) + " " + std::to_string(r.smaller) + " base " +
                     std::to_string(r.base));
        // Both fields are changed in place, so the call works on copies and the row keeps its
        // inputs for the trace.
        int larger = r.larger;
        int smaller = r.smaller;
        // The result is 1 when the carry does not fit the larger field and 0 otherwise. INT_MIN +
        // 1 with a carry of -2 overflows, while INT_MIN + 2 with the same carry just fits.
        EXPECT_EQ(ztime::normalize_with_carry(&larger, &smaller, r.base), r.result);
        EXPECT_EQ(larger, r.larger_after);
        EXPECT_EQ(smaller, r.smaller_after);
    }
}

TEST(CompareBrokenDown, FirstDifferingFieldFromTheYearDown) {
    const fields base = {2013, 6, 2, 12, 30, 30, 0};
    struct row {
        const char* name;
        fields other;
        int sign;  // of compare(base, other)
    };
    // Neighbouring fields pull in opposite directions, so a comparison that weighed a lower field
    // before a higher one would give the wrong sign. In the last row the years lie further apart
    // than an int can express, so a plain int subtraction of tm_year would overflow.
    const row rows[] = {
        {"equal", base, 0},
        {"flag differs only", {2013, 6, 2, 12, 30, 30, 1}, 0},
        {"later year, earlier everything else", {2014, 0, 1, 0, 0, 0, 0}, -1},
        {"earlier year, later everything else", {2012, 11, 31, 23, 59, 59, 0}, 1},
        {"later month", {2013, 7, 1, 0, 0, 0, 0}, -1},
        {"earlier day", {2013, 6, 1, 23, 59, 59, 0}, 1},
        {"later hour", {2013, 6, 2, 13, 0, 0, 0}, -1},
        {"earlier minute", {2013, 6, 2, 12, 29, 59, 0}, 1},
        {"later second", {2013, 6, 2, 12, 30, 31, 0}, -1},
        {"second 60", {2013, 6, 2, 12, 30, 60, 0}, -1},
        {"far apart", {full_year(INT_MIN), INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0}, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ztime::tm first = record_of(base);
        ztime::tm second = record_of(r.other);
        // These four fields must not count: the equal row still expects 0 with them set.
        second.tm_wday = 3;
        second.tm_yday = 100;
        second.tm_utc_offset = 3600;
        second.tm_zone_name = "XYZ";
        const int forward = ztime::compare_broken_down(first, second);
        const int backward = ztime::compare_broken_down(second, first);
        // The size of the result is left open and just its sign is compared: (x > 0) - (x < 0)
        // maps any int to -1, 0 or 1. Swapping the arguments must flip that sign.
        EXPECT_EQ((forward > 0) - (forward < 0), r.sign);
        EXPECT_EQ((backward > 0) - (backward < 0), -r.sign);
    }
}

// ---- The passes of the search -----------------------------------------------

TEST(FindInstant, SecondPassCarriesSecondsTheFirstSetsAside) {
    // An empty leap list gives plain UTC, so the instants below are ordinary 86400-second-day
    // counts.
    install_local_rules(ztime::testing::utc_with_leaps({}));
    struct row {
        const char* name;
        fields wanted;
        ztime::time_t first_pass;  // MKTIME_FAILURE: the pass fails
        ztime::time_t second_pass;
        const char* reading;  // of find_instant; null when both fail
    };
    // The third failure to note is one of range: 76 seconds after 06:27:00 is 06:28:16, or
    // 4294967296, one more than the last instant, so carrying the seconds does not help. The last
    // row adds its two parts as unsigned numbers because the sum, 3094168447, does not fit an int.
    const row rows[] = {
        // 1969 seconds are searched as second 59: 23:59:59 of 1969 does not
        // exist here, but 120 seconds carried into the minute reach 1970.
        {"carry reaches 1970", {1969, 11, 31, 23, 58, 120, -1}, MKTIME_FAILURE, 0,
         "1970-01-01 00:00:00"},
        {"set aside in 1970", {1970, 0, 1, 0, 0, 3600, -1}, 3600, 3600, "1970-01-01 01:00:00"},
        {"set aside backwards", {2013, 0, 1, 0, 0, -1, -1}, 1356998399, 1356998399,
         "2012-12-31 23:59:59"},
        {"set aside past the last instant", {2106, 1, 7, 6, 27, 76, -1}, MKTIME_FAILURE,
         MKTIME_FAILURE, nullptr},
        {"seconds beyond a year", {2000, 0, 1, 0, 0, INT_MAX, -1}, 946684800u + 2147483647u,
         946684800u + 2147483647u, "2068-01-19 03:14:07"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Carry 0 is the first pass, which sets the seconds aside, and carry 1 is the second,
        // which moves them into the minutes before searching.
        for (int carry = 0; carry < 2; ++carry) {
            ztime::tm record = record_of(r.wanted);
            const ztime::tm before = record;
            // Starts at a value that is neither 0 nor 1, so the checks below show that the pass
            // wrote it.
            int success = -1;
            const ztime::time_t t = ztime::find_instant_pass(&record, &success, carry);
            const ztime::time_t expected = carry ? r.second_pass : r.first_pass;
            EXPECT_EQ(t, expected) << "carry " << carry;
            if (expected == MKTIME_FAILURE) {
                EXPECT_EQ(success, 0);
                EXPECT_TRUE(same_record(before, record)) << "a failed pass writes nothing";
            } else {
                EXPECT_EQ(success, 1);
                EXPECT_TRUE(same_record(local_reading(t), record));
            }
        }
        ztime::tm record = record_of(r.wanted);
        int success = -1;
        const ztime::time_t t = ztime::find_instant(&record, &success);
        EXPECT_EQ(success, r.reading != nullptr);
        if (r.reading != nullptr) {
            // The second pass decides only where the first finds nothing, as in the row for 1969:
            // 23:58 plus 120 seconds fails first and then gives instant 0.
            EXPECT_EQ(t, r.first_pass != MKTIME_FAILURE ? r.first_pass : r.second_pass);
            EXPECT_EQ(reading_of(record), r.reading);
        }
    }
}

// Days of month far outside the month move whole years, 400 at a time; the
// result is the one a day-by-day count gives, on both sides of a jump.
TEST(FindInstant, DaysOfMonthFarOutOfRangeMatchADirectCount) {
    install_local_rules(ztime::testing::utc_with_leaps({}));
    const int cycle = 146097;  // days in 400 years
    // The values sit on and next to whole cycles of 146097 days, and a common or leap year away
    // from them, where a jump of 400 years could land one day or one year off. The day before a
    // month, 0, and small overshoots are there for the ordinary path.
    const int mdays[] = {-cycle - 1, -cycle, -cycle + 1, -cycle - 366, -2 * cycle,
                         -2 * cycle + 365, cycle + 365, cycle + 366, cycle + 367,
                         2 * cycle + 366, 2 * cycle + 367, 0, -365, -366, 367, 1000};
    const int years[] = {1200, 1600, 1969, 2000, 2100, 2400, 2800};
    const int months[] = {0, 1, 2, 11};
    int found = 0;
    for (int year : years) {
        for (int mon : months) {
            for (int mday : mdays) {
                const std::int64_t days = days_from_epoch(year, mon, mday);
                SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(mon + 1) + " day " +
                             std::to_string(mday));
                ztime::tm record = record_of({year, mon, mday, 12, 0, 0, -1});
                const ztime::time_t t = ztime::mktime(&record);
                // Noon must lie within the 32-bit range. Day 49709 still fits, while day 49710
                // would give 4294987200, because the range ends at 06:28:15 that day. Since days
                // is 64-bit, the product cannot wrap back into range and make a far day look
                // valid.
                if (days >= 0 && days * 86400 + 43200 <= 4294967295) {
                    EXPECT_EQ(t, ztime::time_t(days * 86400 + 43200));
                    ++found;
                } else {
                    EXPECT_EQ(t, MKTIME_FAILURE);
                    EXPECT_EQ(record.tm_mday, mday) << "the record stays as it was";
                }
            }
        }
    }
    // Guards against a run in which nearly every combination takes the failure branch and the
    // direct count is hardly compared.
    EXPECT_GT(found, 80);
}

TEST(FindInstant, DayOfMonthAtTheEndsOfTheIntRange) {
    install_local_rules(ztime::testing::utc_with_leaps({}));
    struct row {
        const char* name;
        int mday;
        int mon;
    };
    const row rows[] = {
        {"INT_MAX days from January", INT_MAX, 0},
        {"INT_MAX days from March", INT_MAX, 2},
        {"INT_MIN days from January", INT_MIN, 0},
        {"INT_MIN days from December", INT_MIN, 11},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // From 2013 the day lies millions of years away: no instant.
        ztime::tm far = record_of({2013, r.mon, r.mday, 0, 0, 0, -1});
        EXPECT_EQ(ztime::mktime(&far), MKTIME_FAILURE);
        EXPECT_EQ(far.tm_mday, r.mday);

        // The year that brings the day back to 1970-2106: 2013-ish.
        std::int64_t year = 1970 - std::int64_t(r.mday) * 400 / 146097 - 2;
        while (days_from_epoch(year, r.mon, r.mday) < 15706) ++year;  // 2013-01-01
        // For INT_MAX the estimate above is 1970 - 5879610 - 2 = -5877642. The extra 2 starts it
        // low, so the loop has to step upward only, and it stops at the first year whose day is
        // number 15706 or later. That leaves the instant well inside the range.
        const std::int64_t days = days_from_epoch(year, r.mon, r.mday);
        ztime::tm near = record_of({year, r.mon, r.mday, 6, 30, 15, -1});
        const ztime::time_t t = ztime::mktime(&near);
        EXPECT_EQ(t, ztime::time_t(days * 86400 + 6 * 3600 + 30 * 60 + 15)) << "year " << year;
        EXPECT_TRUE(same_record(local_reading(t), near));
    }
    // Years that run off the int range on the way fail.
    struct overflow_row {
        const char* name;
        fields wanted;
    };
    // The limit applies to the year in full as well as to tm_year. A tm_year of INT_MAX means the
    // year INT_MAX + 1900, and day 32 of December in year INT_MAX belongs to a year one past the
    // int range although its tm_year would fit.
    const overflow_row overflowing[] = {
        {"year and day at INT_MIN", {full_year(INT_MIN), 0, INT_MIN, 0, 0, 0, -1}},
        {"day 0 before tm_year INT_MIN", {full_year(INT_MIN), 0, 0, 0, 0, 0, -1}},
        {"tm_year INT_MAX", {full_year(INT_MAX), 0, 1, 0, 0, 0, -1}},
        {"month carried past INT_MAX", {full_year(INT_MAX), 12, 1, 0, 0, 0, -1}},
        {"day 32 of December of year INT_MAX", {INT_MAX, 11, 32, 0, 0, 0, -1}},
        {"INT_MAX days from year INT_MAX", {INT_MAX, 0, INT_MAX, 0, 0, 0, -1}},
        {"every field INT_MIN", {1970, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, -1}},
        {"every field INT_MAX", {1970, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, -1}},
    };
    for (const overflow_row& r : overflowing) {
        SCOPED_TRACE(r.name);
        ztime::tm record = record_of(r.wanted);
        const ztime::tm before = record;
        EXPECT_EQ(ztime::mktime(&record), MKTIME_FAILURE);
        EXPECT_TRUE(same_record(before, record));
    }
}

// ---- mktime -------------------------------------------------------------------

TEST(Mktime, NullRecordSelectsTheZoneAndFailsWithEinval) {
    // Rules with other zone names are in place first, so the Pacific names below can come only
    // from the new TZ.
    install_local_rules(ztime::testing::new_york_2013());
    // Removed first, so that setting it surely moves the change counter.
    ASSERT_EQ(ztime::putenv("TZ"), 0);
    ASSERT_EQ(ztime::putenv("TZ=:" ZTIME_SOURCE_DIR "/zoneinfo/America/Los_Angeles"), 0);
    // Cleared so that the EINVAL below comes from mktime and not from an earlier call.
    errno = 0;
    EXPECT_EQ(ztime::mktime(nullptr), MKTIME_FAILURE);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_STREQ(ztime::tzname[0], "PST") << "tzset ran before the null check";
    EXPECT_STREQ(ztime::tzname[1], "PDT");
}

// Under EST/EDT with changes at 2013-03-10 07:00 and 2013-11-03 06:00 UTC.
TEST(Mktime, NewYork2013Table) {
    install_local_rules(ztime::testing::new_york_2013());
    struct row {
        const char* name;
        fields wanted;
        ztime::time_t instant;  // MKTIME_FAILURE with reading null: fails
        const char* reading;
        const char* zone;
    };
    // A flag that disagrees with the zone shifts the reading by the hour between the two offsets.
    // Noon on 2 July asked as standard is 17:00 UTC, which reads as 13:00 EDT. In the gap, 02:30
    // as standard is 07:30 UTC and reads 03:30 EDT, while as daylight it is 06:30 UTC and reads
    // 01:30 EST.
    const row rows[] = {
        {"summer, flag unknown", {2013, 6, 2, 12, 0, 0, -1}, 1372780800, "2013-07-02 12:00:00",
         "EDT"},
        {"summer asked as standard", {2013, 6, 2, 12, 0, 0, 0}, 1372784400,
         "2013-07-02 13:00:00", "EDT"},
        {"flag 7 is 1", {2013, 6, 2, 12, 0, 0, 7}, 1372780800, "2013-07-02 12:00:00", "EDT"},
        {"flag INT_MAX is 1", {2013, 6, 2, 12, 0, 0, INT_MAX}, 1372780800,
         "2013-07-02 12:00:00", "EDT"},
        {"winter asked as daylight", {2013, 0, 1, 0, 0, 0, 1}, 1357012800,
         "2012-12-31 23:00:00", "EST"},
        {"gap, flag unknown", {2013, 2, 10, 2, 30, 0, -1}, MKTIME_FAILURE, nullptr, nullptr},
        {"gap, flag INT_MIN", {2013, 2, 10, 2, 30, 0, INT_MIN}, MKTIME_FAILURE, nullptr,
         nullptr},
        {"gap as standard", {2013, 2, 10, 2, 30, 0, 0}, 1362900600, "2013-03-10 03:30:00", "EDT"},
        {"gap as daylight", {2013, 2, 10, 2, 30, 0, 1}, 1362897000, "2013-03-10 01:30:00", "EST"},
        {"repeated hour as daylight", {2013, 10, 3, 1, 30, 0, 1}, 1383456600,
         "2013-11-03 01:30:00", "EDT"},
        {"repeated hour as standard", {2013, 10, 3, 1, 30, 0, 0}, 1383460200,
         "2013-11-03 01:30:00", "EST"},
        {"repeated hour, flag unknown", {2013, 10, 3, 1, 30, 0, -1}, 1383456600,
         "2013-11-03 01:30:00", "EDT"},
        {"month 12", {2013, 12, 1, 0, 0, 0, 0}, 1388552400, "2014-01-01 00:00:00", "EST"},
        {"day 0 of March", {2013, 2, 0, 0, 0, 0, 0}, 1362027600, "2013-02-28 00:00:00", "EST"},
        {"second -1", {2013, 0, 1, 0, 0, -1, 0}, 1357016399, "2012-12-31 23:59:59", "EST"},
        {"second 60", {2013, 6, 2, 12, 0, 60, 1}, 1372780860, "2013-07-02 12:01:00", "EDT"},
        {"first instant", {1969, 11, 31, 19, 0, 0, 0}, 0, "1969-12-31 19:00:00", "EST"},
        {"before the first instant", {1969, 11, 31, 18, 59, 59, 0}, MKTIME_FAILURE, nullptr,
         nullptr},
        {"last instant", {2106, 1, 7, 1, 28, 15, 0}, 4294967295u, "2106-02-07 01:28:15", "EST"},
        {"after the last instant", {2106, 1, 7, 1, 28, 16, 0}, MKTIME_FAILURE, nullptr, nullptr},
        // The retry would move tm_sec past the int range: that pair fails
        // (a wrapped tm_sec would find some instant of 2021 or 2081).
        {"retry would overflow up", {2090, 0, 1, 0, 0, INT_MAX, 0}, MKTIME_FAILURE, nullptr,
         nullptr},
        {"retry would overflow down", {2013, 6, 1, 0, 0, INT_MIN, 1}, MKTIME_FAILURE, nullptr,
         nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ztime::tm record = record_of(r.wanted);
        ztime::tm before = record;
        if (before.tm_isdst > 1) before.tm_isdst = 1;
        errno = 0;
        const ztime::time_t t = ztime::mktime(&record);
        EXPECT_EQ(t, r.instant);
        EXPECT_EQ(errno, 0) << "only a null record sets errno";
        if (r.reading == nullptr) {
            EXPECT_TRUE(same_record(before, record)) << "failure leaves the record alone";
            // Failing rows have null for the reading and the zone, which the string checks below
            // cannot take.
            continue;
        }
        EXPECT_EQ(reading_of(record), r.reading);
        EXPECT_STREQ(record.tm_zone_name, r.zone);
        // localtime_r serves as the reference here, so fields the table does not list are compared
        // too.
        EXPECT_TRUE(same_record(local_reading(t), record));
    }

    // The whole record of one success, weekday and day of year included.
    ztime::tm summer = record_of({2013, 6, 2, 12, 0, 0, -1});
    // Fatal on a mismatch, since the fields of some other instant would say nothing.
    ASSERT_EQ(ztime::mktime(&summer), 1372780800u);
    EXPECT_EQ(summer.tm_isdst, 1);
    EXPECT_EQ(summer.tm_utc_offset, -14400);
    EXPECT_EQ(summer.tm_wday, 2);
    // The day of year counts from 0: 181 days before July plus 2 - 1 is 182.
    EXPECT_EQ(summer.tm_yday, 182);
    ztime::tm last = record_of({2106, 1, 7, 1, 28, 15, 0});
    ASSERT_EQ(ztime::mktime(&last), 4294967295u);
    EXPECT_EQ(last.tm_wday, 0) << "success rewrites the record, telling it from a failure";
    EXPECT_EQ(last.tm_yday, 37);
}

// mktime inverts localtime_r: every instant near a change, and a spread.
TEST(Mktime, GivesBackTheInstantOfEveryReading) {
    install_local_rules(ztime::testing::new_york_2013());
    std::vector<ztime::time_t> instants = {0, 1, 4294967294u, 4294967295u};
    for (ztime::time_t change : {1362898800u, 1383458400u}) {
        for (int d : {-3601, -3600, -3599, -1, 0, 1, 3599, 3600, 3601}) {
            // A negative d wraps when turned into an unsigned time_t, and the sum wraps back, so d
            // = -1 still gives the second before the change.
            instants.push_back(change + ztime::time_t(d));
        }
    }
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(2013);
    std::uniform_int_distribution<std::uint32_t> any_instant;
    for (int i = 0; i < 300; ++i) instants.push_back(any_instant(random));
    for (ztime::time_t instant : instants) {
        // The flag in the reading is what makes the inverse unique. The instants 3600 seconds
        // before the November change and at it both read 01:00:00, the first with tm_isdst 1 and
        // the second with 0.
        ztime::tm record = local_reading(instant);
        EXPECT_EQ(ztime::mktime(&record), instant);
        EXPECT_TRUE(same_record(local_reading(instant), record)) << instant;
    }
}

// Any int in any field: mktime either finds an instant whose reading it
// leaves in the record, or fails and leaves the record as it was. The
// sanitizer build runs this too, so no field value may overflow inside.
TEST(Mktime, WholeIntRangeOfEveryField) {
    ASSERT_EQ(ztime::putenv("TZ=:" ZTIME_SOURCE_DIR "/zoneinfo/America/New_York"), 0);
    ztime::tzset();
    // Stops the test if the zone file was not read, because the loop below would otherwise run
    // under some rules with few or no changes.
    ASSERT_GT(ztime::local_rules.transition_count, 100) << "the bundled New York zone loads";

    std::mt19937 random(0x5eed);
    std::uniform_int_distribution<int> any_int(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> near(-1000, 1000);
    const int extremes[] = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
    const int flags[] = {-1, 0, 1, 2, INT_MIN, INT_MAX};
    // Seven draws in ten stay within low to high. With six fields picked this way, about 0.7^6, or
    // 12 percent, of the records are ordinary in every field, some 350 of 3000; the rest mix in at
    // least one far value.
    auto pick = [&](int low, int high) {
        switch (kind(random)) {
            // kind gives 0 to 9, so the remainder reaches all four entries, though not equally
            // often.
            case 0: return extremes[std::size_t(kind(random)) % 4];
            case 1: return any_int(random);
            case 2: return near(random);
            default: return std::uniform_int_distribution<int>(low, high)(random);
        }
    };
    int successes = 0;
    for (int i = 0; i < 3000; ++i) {
        ztime::tm record = ztime::testing::poisoned_record();
        // From 1969 to 2106, so even ordinary draws can fall just outside either end of the range.
        record.tm_year = pick(69, 206);
        record.tm_mon = pick(0, 11);
        record.tm_mday = pick(1, 31);
        record.tm_hour = pick(0, 23);
        record.tm_min = pick(0, 59);
        record.tm_sec = pick(0, 60);
        record.tm_isdst = flags[std::size_t(kind(random)) % 6];
        ztime::tm before = record;
        // mktime stores a flag above 1 as 1 even when it then fails, so the copy must follow or
        // the failure check would not match. Negative flags stay as given.
        if (before.tm_isdst > 1) before.tm_isdst = 1;
        const ztime::time_t t = ztime::mktime(&record);
        SCOPED_TRACE(::testing::Message()
                     << "year " << before.tm_year << " mon " << before.tm_mon << " mday "
                     << before.tm_mday << " " << before.tm_hour << ":" << before.tm_min << ":"
                     << before.tm_sec << " isdst " << before.tm_isdst);
        // Both conditions are needed, since the failure value is also the last instant. A record
        // that changed is taken as a success and must then pass the checks below.
        if (t == MKTIME_FAILURE && same_record(before, record)) continue;
        ++successes;
        ASSERT_TRUE(same_record(local_reading(t), record)) << "instant " << t;
        // The record now holds normalized fields and a settled flag, so a second call must return
        // the same instant.
        ztime::tm again = record;
        ASSERT_EQ(ztime::mktime(&again), t);
    }
    // Keeps the loop from passing on failures alone; the ordinary draws by themselves should give
    // more than this.
    EXPECT_GT(successes, 200);
}

}  // namespace
