// Instants to broken-down time: the calendar arithmetic of split_instant,
// the leap-second reading, the type lookup, and what localtime, localtime_r
// and gmtime write besides their record.
#include <gtest/gtest.h>

#include <stdlib.h>    // setenv, unsetenv
#include <sys/stat.h>  // stat
#include <time.h>      // ::gmtime_r

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "helpers/readings.h"
#include "helpers/rule_set.h"
#include "platform/environment.h"
#include "posix/kept_names.h"
#include "posix/posix_state.h"
#include "support/tzif_writer.h"
#include "zone/calendar.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace {

using ztime::testing::build_rule_set;
using ztime::testing::install_local_rules;
using ztime::testing::reading_of;
using ztime::testing::rule_set_description;
using ztime::testing::utc_with_leaps;

// Rule sets are large: one static record serves every split_instant call.
ztime::zone_rules& scratch_rules(const rule_set_description& zone) {
    // A later call rebuilds this same record, so a reference from an earlier call then shows the
    // new rule set. It is returned writable because one test patches a leap correction in place.
    static ztime::zone_rules rules;
    build_rule_set(zone, &rules);
    return rules;
}

// ---- leap_days_through ------------------------------------------------------

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // Integer division truncates toward zero and the remainder takes the sign of a, so with b
    // above 0 a negative remainder means the quotient is one too high: -1 / 4 is 0 with remainder
    // -1, which gives -1.
    return a / b - (a % b < 0 ? 1 : 0);
}

TEST(LeapDaysThrough, CountsGregorianLeapDaysAlsoBeforeYearOne) {
    // The count includes the year itself and starts from zero at the end of year 0: for 1969 it is
    // 492 - 19 + 4 = 477, the number of leap days before 1970.
    EXPECT_EQ(ztime::leap_days_through(1969), 477);
    EXPECT_EQ(ztime::leap_days_through(0), 0);
    // Year 0 is a leap year in this calendar. Its leap day is already in the count of 0, so
    // stepping back over it gives -1 - (-1) + (-1) = -1.
    EXPECT_EQ(ztime::leap_days_through(-1), -1);
    EXPECT_EQ(ztime::leap_days_through(2000), 485);
    EXPECT_EQ(ztime::leap_days_through(2100), 509);
    // floor(y/4) - floor(y/100) + floor(y/400) for every year, the ends of
    // the int range included.
    std::vector<int> years;
    // More than six full 400-year cycles on each side of year 0, so every combination of the three
    // divisors turns up with both signs.
    for (int year = -2500; year <= 2500; ++year) years.push_back(year);
    for (int year : {INT_MIN, INT_MIN + 1, INT_MIN + 3, INT_MAX - 1, INT_MAX}) {
        years.push_back(year);
    }
    // The fixed seed repeats the same years on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> any_year(INT_MIN, INT_MAX);
    for (int i = 0; i < 10000; ++i) years.push_back(any_year(random));
    for (int year : years) {
        // floor_div takes 64-bit arguments, so the years at the ends of the int range are widened
        // before anything is computed from them.
        const std::int64_t expected =
            floor_div(year, 4) - floor_div(year, 100) + floor_div(year, 400);
        ASSERT_EQ(ztime::leap_days_through(year), expected) << "year " << year;
    }
}

// ---- split_instant: the calendar --------------------------------------------

TEST(SplitInstant, EdgesOfTheRangeAndOfTheCalendar) {
    struct row {
        const char* name;
        ztime::time_t instant;
        int offset;
        const char* reading;
        int wday, yday;
    };
    // The rows around both ends need a sum wider than 32 unsigned bits: 4294967295 + 50400 would
    // wrap to 50399 and read as 1970-01-01 13:59:59, and 0 - 3600 would land in 2106. Day 59 of
    // the year is February 29 in 2000 and 2104 but March 1 in 2100, which tells the 100-year and
    // 400-year rules apart.
    const row rows[] = {
        {"instant 0", 0, 0, "1970-01-01 00:00:00", 4, 0},
        {"instant 0 an hour west", 0, -3600, "1969-12-31 23:00:00", 3, 364},
        {"last instant", 4294967295u, 0, "2106-02-07 06:28:15", 0, 37},
        {"last instant fourteen hours east", 4294967295u, 50400, "2106-02-07 20:28:15", 0, 37},
        {"last instant a day east", 4294967295u, 86400, "2106-02-08 06:28:15", 1, 38},
        {"2000 is divisible by 400", 951739200 + 86400, 0, "2000-02-29 12:00:00", 2, 59},
        {"2100 is not", 4107499200u + 86400, 0, "2100-03-01 12:00:00", 1, 59},
        {"leap day of 2104", 4233729600u, 0, "2104-02-29 12:00:00", 5, 59},
        {"end of a leap year", 978307199, 0, "2000-12-31 23:59:59", 0, 365},
        {"offset crosses into the next year", 978307199, 1, "2001-01-01 00:00:00", 1, 0},
        {"offset crosses back a year", 946684800, -1, "1999-12-31 23:59:59", 5, 364},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const ztime::zone_rules& rules = scratch_rules(utc_with_leaps({}));
        // The record starts with marker contents, so the check of the name below can tell a field
        // left alone from one written with some plausible value.
        ztime::tm out = ztime::testing::poisoned_record();
        ASSERT_EQ(ztime::split_instant(r.instant, r.offset, rules, &out), &out);
        EXPECT_EQ(reading_of(out), r.reading);
        EXPECT_EQ(out.tm_wday, r.wday);
        EXPECT_EQ(out.tm_yday, r.yday);
        EXPECT_EQ(out.tm_isdst, 0);
        EXPECT_EQ(out.tm_utc_offset, r.offset);
        EXPECT_STREQ(out.tm_zone_name, "poison") << "split_instant leaves the name to its callers";
    }
}

// The calendar fields of our reading against the host's gmtime_r.
::testing::AssertionResult reads_as_host(const ztime::tm& ours, const std::tm& host) {
    // The three arrays are parallel: a field added to one must go at the same place in the others,
    // and the loop bound must follow. The first difference is reported by name. The DST flag,
    // offset and zone name are not compared here, so callers check what they need of those.
    const int our_fields[] = {ours.tm_year, ours.tm_mon, ours.tm_mday, ours.tm_hour,
                              ours.tm_min,  ours.tm_sec, ours.tm_wday, ours.tm_yday};
    const int host_fields[] = {host.tm_year, host.tm_mon, host.tm_mday, host.tm_hour,
                               host.tm_min,  host.tm_sec, host.tm_wday, host.tm_yday};
    const char* const names[] = {"year", "mon", "mday", "hour", "min", "sec", "wday", "yday"};
    for (int k = 0; k < 8; ++k) {
        if (our_fields[k] != host_fields[k]) {
            return ::testing::AssertionFailure() << "tm_" << names[k] << " " << our_fields[k]
                                                 << ", the host's " << host_fields[k];
        }
    }
    return ::testing::AssertionSuccess();
}

// The host's gmtime_r on the shifted 64-bit instant is an independent
// calendar: every instant, any int offset.
TEST(SplitInstant, AgreesWithTheHostCalendarForAnyOffset) {
    // No leap records here: POSIX time counts no leap seconds, so only then can the two calendars
    // agree.
    const ztime::zone_rules& rules = scratch_rules(utc_with_leaps({}));
    std::mt19937 random(1970);
    std::uniform_int_distribution<std::uint32_t> any_instant;
    std::uniform_int_distribution<int> any_offset(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> zone_offset(-26 * 3600, 26 * 3600);
    const int extreme_offsets[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    for (int i = 0; i < 20000; ++i) {
        // Every tenth round takes an end of the range, instant 0 when i is a multiple of 20 and
        // the last instant otherwise; the other rounds draw at random.
        const ztime::time_t instant = i % 10 == 0 ? ztime::time_t(i % 20 == 0 ? 0 : 4294967295u)
                                                  : any_instant(random);
        // The first 28 rounds go through the seven extreme offsets four times. After that odd
        // rounds take any int and even rounds an offset within 26 hours. Instant 0 meets INT_MIN
        // at i = 0 and INT_MAX at i = 20, the last instant meets 0 at i = 10.
        const int offset = i < 7 * 4 ? extreme_offsets[i % 7]
                                     : i % 2 ? any_offset(random) : zone_offset(random);
        ztime::tm ours;
        ASSERT_EQ(ztime::split_instant(instant, offset, rules, &ours), &ours);
        // The instant is widened before the offset is added: the largest sum, 4294967295 +
        // 2147483647 = 6442450942, does not fit in 32 bits, and a negative offset can take the sum
        // below 0.
        const std::time_t shifted = std::time_t(instant) + offset;
        std::tm host{};
        ASSERT_NE(::gmtime_r(&shifted, &host), nullptr);
        SCOPED_TRACE(std::to_string(instant) + " offset " + std::to_string(offset));
        ASSERT_TRUE(reads_as_host(ours, host));
        ASSERT_EQ(ours.tm_utc_offset, offset);
    }
}

// The short way through 1968-03-01 .. 2100-02-28 gives every date the full
// one gives, up to its ends and a few days past them.
TEST(Calendar, TheFourYearRunReadsAsTheCenturySteps) {
    namespace calendar = ztime::calendar;
    // Between these ends every fourth year is a leap year without exception, 2000 included. The
    // rule breaks right after 2100-02-28, where the next day is March 1, so the days just outside
    // show whether civil_from_days leaves the short way in time.
    const std::int64_t first = calendar::FOUR_YEAR_RUN_START - 3;
    const std::int64_t last = calendar::FOUR_YEAR_RUN_START + calendar::FOUR_YEAR_RUN_DAYS + 3;
    for (std::int64_t days = first; days <= last; ++days) {
        const calendar::civil_date ours = calendar::civil_from_days(days);
        // The century steps are called directly as the reference, since civil_from_days may take
        // either way depending on the day.
        const calendar::civil_date full = calendar::civil_from_small_days(days);
        SCOPED_TRACE("day " + std::to_string(days));
        ASSERT_EQ(ours.year, full.year);
        ASSERT_EQ(ours.month, full.month);
        ASSERT_EQ(ours.mday, full.mday);
        ASSERT_EQ(ours.yday, full.yday);
        ASSERT_EQ(ours.wday, full.wday);
    }
}

// Every day from 1969-12-31 to 2106-02-07, each at another second of the
// day: the reading is the host's, and mktime gives the instant back.
TEST(SplitInstant, EveryDayOfTheRangeAgreesWithTheHostAndMktime) {
    const rule_set_description utc = utc_with_leaps({});
    const ztime::zone_rules& rules = scratch_rules(utc);
    // split_instant is handed its rules, but mktime takes none and works under the local ones, so
    // the same UTC set has to be installed for the way back.
    install_local_rules(utc);
    const std::int64_t last_instant = 4294967295;
    for (std::int64_t day = -1; day <= last_instant / 86400; ++day) {
        // 7919 shares no factor with 86400, so from day 0 on no second of the day comes up twice
        // in the 49711 days: day 1 reads at 02:11:59, day 2 at 04:23:58.
        const std::int64_t local = day * 86400 + (day * 7919) % 86400;
        // Day -1 gives a local second before 1970 that no instant can hold. The instant is clamped
        // to 0 and the negative offset makes up the difference, so the reading is still the one
        // wanted.
        const std::int64_t instant = std::min(std::max(local, std::int64_t(0)), last_instant);
        const int offset = int(local - instant);
        SCOPED_TRACE("day " + std::to_string(day));
        ztime::tm ours;
        ASSERT_EQ(ztime::split_instant(ztime::time_t(instant), offset, rules, &ours), &ours);
        const std::time_t shifted = std::time_t(local);
        std::tm host{};
        ASSERT_NE(::gmtime_r(&shifted, &host), nullptr);
        ASSERT_TRUE(reads_as_host(ours, host));
        // The installed rules are plain UTC, so mktime can return the instant only when no offset
        // was needed to reach the reading.
        if (offset == 0) {
            // mktime works on a copy because it may rewrite its argument; -1 leaves the choice of
            // the DST flag to it.
            ztime::tm record = ours;
            record.tm_isdst = -1;
            ASSERT_EQ(ztime::mktime(&record), ztime::time_t(instant));
        }
    }
}

// A correction far past any real one moves the reading to the ends of the
// int years: the last second of year INT_MAX and the first of year
// INT_MIN + 1900 (tm_year INT_MIN) are read, a second beyond is no reading,
// and the record stays as it was.
TEST(SplitInstant, YearsAtTheEndsOfTheIntRange) {
    // 365 days a year, plus the leap days through the year before, less the 477 through 1969. For
    // 1973 that is 1095 + 478 - 477 = 1096, as 1972 has a leap day; for 1972 it is 730.
    const auto day_count = [](std::int64_t year) {  // 1970-01-01 to January 1 of year
        return 365 * (year - 1970) + (floor_div(year - 1, 4) - floor_div(year - 1, 100) +
                                      floor_div(year - 1, 400)) - 477;
    };
    // The exclusive end, which is the start of the year after INT_MAX. The year is widened first
    // because INT_MAX + 1 overflows an int.
    const std::int64_t year_max_end = (day_count(std::int64_t(INT_MAX) + 1)) * 86400;
    const std::int64_t year_min_start = day_count(std::int64_t(INT_MIN) + 1900) * 86400;
    struct row {
        const char* name;
        std::int64_t local;  // seconds from 1970 the reading should show
        int offset;
        bool read;
        const char* reading;
    };
    // The last second of the range is read with offset 0 and refused with offset 1, and likewise
    // at the lower end with -1, so the limit has to be applied after the offset is added, not to
    // the corrected instant alone.
    const row rows[] = {
        {"last second of year INT_MAX", year_max_end - 1, 0, true, "2147483647-12-31 23:59:59"},
        {"one second later", year_max_end, 0, false, ""},
        {"the offset takes it over", year_max_end - 1, 1, false, ""},
        {"first second of tm_year INT_MIN", year_min_start, 0, true, "-2147481748-01-01 00:00:00"},
        {"one second earlier", year_min_start - 1, 0, false, ""},
        {"the offset takes it under", year_min_start, -1, false, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The record at instant 0 is in force at instant 100000, and its correction of 0 is only a
        // place to patch. With the correction set to 100000 - local, the corrected instant is
        // 100000 - (100000 - local) = local, to which the row's offset is added.
        rule_set_description zone = utc_with_leaps({{0, 0}});
        ztime::zone_rules& rules = scratch_rules(zone);
        // The instant 100000 shows local - correction + offset.
        rules.leaps[0].correction = 100000 - r.local;
        ztime::tm record{};
        // A marker year: if a refused reading had written to the record before giving up, 12345
        // would be gone.
        record.tm_year = 12345;
        ztime::tm* result = ztime::split_instant(100000, r.offset, rules, &record);
        if (!r.read) {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(record.tm_year, 12345);
            continue;
        }
        ASSERT_EQ(result, &record);
        char text[64];
        std::snprintf(text, sizeof text, "%lld-%02d-%02d %02d:%02d:%02d",
                      static_cast<long long>(record.tm_year) + 1900, record.tm_mon + 1,
                      record.tm_mday, record.tm_hour, record.tm_min, record.tm_sec);
        EXPECT_STREQ(text, r.reading);
        // Only the two readable rows get here: January 1 is day 0, and December 31 is day 364
        // because 2147483647 is odd and so not a leap year.
        EXPECT_EQ(record.tm_yday, r.local == year_min_start ? 0 : 364);
        // 1970-01-01 was a Thursday.
        const std::int64_t weekday_count = floor_div(r.local, 86400) + 4;
        // The remainder is taken with floor division so that it stays in 0 to 6 for days before
        // 1970, where % could be negative. Day -1 gives -1 + 4 = 3, a Wednesday.
        EXPECT_EQ(record.tm_wday, weekday_count - 7 * floor_div(weekday_count, 7));
    }
}

// ---- split_instant: leap seconds --------------------------------------------

TEST(SplitInstant, LeapSecondsInsertedRunAndRemoved) {
    // Each correction is the running total from its instant on, not a step. 78796800 would read
    // 1972-07-01 00:00:00 without leap seconds; less the correction of 1 it is 23:59:59, and being
    // the inserted second itself it shows as :60. In the run of two, 78796801 less 2 is again
    // 23:59:59 and shows as :61.
    const rule_set_description one_inserted = utc_with_leaps({{78796800, 1}});
    const rule_set_description two_inserted = utc_with_leaps({{78796800, 1}, {78796801, 2}});
    const rule_set_description one_removed = utc_with_leaps({{78796800, -1}});
    // The first record is an insertion when its correction is above 0; a
    // later one when it is above the record before it.
    const rule_set_description inserted_then_removed =
        utc_with_leaps({{78796800, 1}, {94694401, 0}});
    struct row {
        const char* name;
        const rule_set_description* zone;
        ztime::time_t instant;
        int offset;
        const char* reading;
    };
    // The extra second is added after the offset, so it stays at the end of a local minute, as in
    // 00:59:60 an hour east. With a correction of -1 the reading jumps from 23:59:59 to 00:00:01.
    // In the last pair the total falls from 1 to 0: the instant must not count as an insertion
    // although an insertion came before it.
    const row rows[] = {
        {"before the insertion", &one_inserted, 78796799, 0, "1972-06-30 23:59:59"},
        {"the inserted second", &one_inserted, 78796800, 0, "1972-06-30 23:59:60"},
        {"after the insertion", &one_inserted, 78796801, 0, "1972-07-01 00:00:00"},
        {"a year on", &one_inserted, 78796801 + 31536000, 0, "1973-07-01 00:00:00"},
        {"inserted second an hour east", &one_inserted, 78796800, 3600, "1972-07-01 00:59:60"},
        {"inserted second five hours west", &one_inserted, 78796800, -18000,
         "1972-06-30 18:59:60"},
        {"run: first second", &two_inserted, 78796800, 0, "1972-06-30 23:59:60"},
        {"run: second second", &two_inserted, 78796801, 0, "1972-06-30 23:59:61"},
        {"run: after", &two_inserted, 78796802, 0, "1972-07-01 00:00:00"},
        {"removed: before", &one_removed, 78796799, 0, "1972-06-30 23:59:59"},
        {"removed: at", &one_removed, 78796800, 0, "1972-07-01 00:00:01"},
        {"removed: after", &one_removed, 78796801, 0, "1972-07-01 00:00:02"},
        {"a removal after an insertion", &inserted_then_removed, 94694401, 0,
         "1973-01-01 00:00:01"},
        {"before that removal", &inserted_then_removed, 94694400, 0, "1972-12-31 23:59:59"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const ztime::zone_rules& rules = scratch_rules(*r.zone);
        ztime::tm out;
        ASSERT_EQ(ztime::split_instant(r.instant, r.offset, rules, &out), &out);
        EXPECT_EQ(reading_of(out), r.reading);
    }
}

// ---- local_to_broken_down: which type ---------------------------------------

// 1200 transitions, the most a record holds, 1000 seconds apart from 500 on,
// cycling through three types; a fourth is in force before the first.
rule_set_description crowded_zone() {
    // The fourth type belongs to no transition, so seeing it after instant 499 means the lookup
    // fell back to the default when it should not have.
    rule_set_description zone;
    zone.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}, {-3600, 0, "CCC"}, {-7200, 1, "DEF"}};
    for (int k = 0; k < ztime::MAX_TRANSITIONS; ++k) {
        // Neighbouring transitions always differ in type, so a lookup that is off by one entry
        // gives a wrong offset and name at any place in the table.
        zone.transitions.push_back({ztime::time_t(500 + 1000 * k), k % 3});
    }
    zone.default_type = 3;
    return zone;
}

// The expected values come from the installed local_rules, so the rules must be installed before
// this is called. type_index counts in the order of the description's types.
void expect_type(ztime::time_t instant, int type_index) {
    const ztime::local_time_type& type = ztime::local_rules.types[type_index];
    const char* abbrev = ztime::local_rules.abbrevs + type.abbrev_index;
    ztime::tm out = ztime::testing::poisoned_record();
    ASSERT_EQ(ztime::local_to_broken_down(&instant, &out), &out) << instant;
    EXPECT_EQ(out.tm_utc_offset, type.utc_offset) << instant;
    EXPECT_EQ(out.tm_isdst, type.is_dst) << instant;
    // The name handed out is the type's, kept apart from the rule set.
    EXPECT_STREQ(out.tm_zone_name, abbrev) << instant;
    // The pointer must not lead into the rule set, since the next selection overwrites that and
    // would change the name in records already handed out.
    EXPECT_FALSE(ztime::names_inside(ztime::local_rules, out.tm_zone_name)) << instant;
    EXPECT_EQ(ztime::tzname[type.is_dst], out.tm_zone_name) << instant;
}

// Each transition is tried at its own second, which already has the new type, and one second
// earlier, which still has the previous one; before the first that is the default, type 3. The
// type of the last transition stays in force to the end of the range.
TEST(LocalToBrokenDown, InstantAtATransitionHasItsType) {
    const rule_set_description zone = crowded_zone();
    install_local_rules(zone);
    expect_type(0, 3);
    expect_type(499, 3);
    for (int k = 0; k < ztime::MAX_TRANSITIONS; ++k) {
        SCOPED_TRACE(k);
        const ztime::time_t at = zone.transitions[std::size_t(k)].time;
        expect_type(at, k % 3);
        expect_type(at - 1, k == 0 ? 3 : (k - 1) % 3);
    }
    expect_type(4294967295u, (ztime::MAX_TRANSITIONS - 1) % 3);
}

TEST(LocalToBrokenDown, DefaultTypeWithoutTransitionsAndAtInstantZero) {
    rule_set_description zone;
    // The default is deliberately not the first type: a lookup that fell back to index 0 would
    // give AAA and fail.
    zone.types = {{3600, 0, "AAA"}, {-14400, 1, "BBB"}};
    zone.default_type = 1;
    install_local_rules(zone);
    for (ztime::time_t instant : {0u, 1362898800u, 4294967295u}) expect_type(instant, 1);

    // A transition at instant 0 is in force from the start: the default
    // type never shows.
    zone.transitions = {{0, 0}, {86400, 1}};
    install_local_rules(zone);
    expect_type(0, 0);
    expect_type(86399, 0);
    expect_type(86400, 1);

    // The public localtime_r has to find the same type as the direct calls above: type 0 is 3600
    // east, so instant 0 reads 01:00:00.
    ztime::time_t instant = 0;
    ztime::tm out;
    ASSERT_NE(ztime::localtime_r(&instant, &out), nullptr);
    EXPECT_EQ(reading_of(out), "1970-01-01 01:00:00");
}

// ---- What localtime, localtime_r and gmtime write ---------------------------

// The engine's state as the process starts it: nothing selected yet.
bool engine_untouched() {
    // The tzname entries are compared by address, not by text, so an entry that was replaced by an
    // equal string still counts as touched.
    return ztime::local_source == 0 && ztime::env_change_seen == 0 &&
           ztime::local_rules.type_count == 0 && ztime::local_rules.transition_count == 0 &&
           ztime::tzname[0] == ztime::placeholder_abbrev &&
           ztime::tzname[1] == ztime::placeholder_abbrev;
}

// This state exists only until something selects or installs a zone, and the call below itself
// moves tzname[0] off the placeholder. The test therefore runs at most once per process, and is
// skipped when another one came first.
TEST(Localtime, LocaltimeRBeforeAnySelectionReadsUtcWithAnEmptyName) {
    if (!engine_untouched()) {
        GTEST_SKIP() << "an earlier test in this process selected a zone";
    }
    const ztime::time_t instant = 1372780800;
    ztime::tm out = ztime::testing::poisoned_record();
    ASSERT_EQ(ztime::localtime_r(&instant, &out), &out);
    EXPECT_EQ(reading_of(out), "2013-07-02 16:00:00");
    EXPECT_EQ(out.tm_isdst, 0);
    EXPECT_EQ(out.tm_utc_offset, 0);
    EXPECT_EQ(out.tm_wday, 2);
    EXPECT_EQ(out.tm_yday, 182);
    EXPECT_STREQ(out.tm_zone_name, "");
    // The empty name is the entry in kept_names, not the placeholder, and tzname[0] now points at
    // it. Entry 1 keeps the placeholder because the reading has DST flag 0 and only that flag's
    // entry is written.
    EXPECT_EQ(out.tm_zone_name, ztime::kept_names + ztime::KEPT_EMPTY);
    EXPECT_EQ(ztime::tzname[0], out.tm_zone_name);
    EXPECT_EQ(ztime::tzname[1], ztime::placeholder_abbrev);
    EXPECT_EQ(ztime::local_source, 0) << "localtime_r selects no zone";
}

TEST(Localtime, WritesTheTznameEntryOfTheTypeFound) {
    install_local_rules(ztime::testing::new_york_2013());
    // Arrays of the test's own have addresses no zone name can share, so comparing pointers shows
    // whether an entry was written at all.
    char standard_mark[] = "std";
    char daylight_mark[] = "dst";
    ztime::tzname[0] = standard_mark;
    ztime::tzname[1] = daylight_mark;

    const ztime::time_t summer = 1372780800;
    const ztime::tm* local = ztime::localtime(&summer);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(reading_of(*local), "2013-07-02 12:00:00");
    EXPECT_STREQ(local->tm_zone_name, "EDT");
    EXPECT_EQ(ztime::tzname[0], standard_mark);
    EXPECT_STREQ(ztime::tzname[1], "EDT");
    EXPECT_EQ(ztime::tzname[1], local->tm_zone_name);

    // The mark goes back in so that the winter call, through localtime_r this time, can show that
    // it writes entry 0 and leaves entry 1 alone.
    ztime::tzname[1] = daylight_mark;
    const ztime::time_t winter = 1357016400;
    ztime::tm record;
    ASSERT_EQ(ztime::localtime_r(&winter, &record), &record);
    EXPECT_EQ(reading_of(record), "2013-01-01 00:00:00");
    EXPECT_STREQ(ztime::tzname[0], "EST");
    EXPECT_EQ(ztime::tzname[1], daylight_mark);
}

TEST(Localtime, OneStaticResultThatEveryCallOverwrites) {
    install_local_rules(ztime::testing::new_york_2013());
    // One second apart across the spring change: the local reading goes from 01:59:59 to 03:00:00,
    // so an overwritten result cannot be mistaken for the old one.
    const ztime::time_t first = 1362898799;
    const ztime::time_t second = 1362898800;
    ztime::tm* first_result = ztime::localtime(&first);
    ASSERT_NE(first_result, nullptr);
    EXPECT_EQ(reading_of(*first_result), "2013-03-10 01:59:59");
    ztime::tm* second_result = ztime::localtime(&second);
    EXPECT_EQ(second_result, first_result);
    EXPECT_EQ(second_result, &ztime::localtime_result);
    // Read through the first pointer, the record now shows the second instant; a caller who needs
    // the earlier reading must copy it before the next call.
    EXPECT_EQ(reading_of(*first_result), "2013-03-10 03:00:00");
    EXPECT_STREQ(first_result->tm_zone_name, "EDT");

    // gmtime has a record of its own and leaves localtime's alone.
    ztime::tm* utc = ztime::gmtime(&first);
    ASSERT_NE(utc, nullptr);
    EXPECT_NE(utc, second_result);
    EXPECT_EQ(utc, &ztime::gmtime_result);
    EXPECT_EQ(reading_of(*utc), "2013-03-10 06:59:59");
    EXPECT_EQ(reading_of(*second_result), "2013-03-10 03:00:00");
}

TEST(Gmtime, LeavesTznameAloneAndNamesTheFirstUtcAbbreviation) {
    install_local_rules(ztime::testing::new_york_2013());
    const ztime::time_t instant = 1383458400;
    // localtime runs first so that its record and the tzname entry for its type hold real values
    // that gmtime could disturb.
    ASSERT_NE(ztime::localtime(&instant), nullptr);
    char* const standard = ztime::tzname[0];
    char* const daylight = ztime::tzname[1];
    // A copy, because localtime_result is the shared record under test and a pointer to it would
    // only compare it with itself.
    const ztime::tm local_before = ztime::localtime_result;

    const ztime::tm* utc = ztime::gmtime(&instant);
    ASSERT_NE(utc, nullptr);
    EXPECT_EQ(reading_of(*utc), "2013-11-03 06:00:00");
    EXPECT_EQ(utc->tm_isdst, 0);
    EXPECT_EQ(utc->tm_utc_offset, 0);
    EXPECT_EQ(utc->tm_wday, 0);
    EXPECT_EQ(utc->tm_yday, 306);
    // The name is the start of the abbreviations in utc_rules itself, checked by address, unlike
    // the local names, which are kept apart from their rule set.
    EXPECT_EQ(utc->tm_zone_name, ztime::utc_rules.abbrevs);
    EXPECT_STREQ(utc->tm_zone_name, "GMT");
    EXPECT_EQ(ztime::tzname[0], standard);
    EXPECT_EQ(ztime::tzname[1], daylight);
    EXPECT_TRUE(ztime::testing::same_record(local_before, ztime::localtime_result));
}

// UTC honours the leap records of the zone file "GMT", and the UTC rules
// are loaded once: a zone directory that changes later is not looked at.
TEST(Gmtime, LeapSecondsOfTheGmtFileLoadedOnce) {
    // Only the file's presence matters, as the second half of the test needs its leap records;
    // what stat fills in is not used.
    struct stat info;
    if (::stat("/usr/share/zoneinfo/right/GMT", &info) != 0) {
        GTEST_SKIP() << "no right/GMT installed";
    }
    const ztime::time_t leap_second = 78796800;
    ztime::testing::scoped_zone_dir empty;

    ASSERT_EQ(::setenv("TZDIR", empty.path().c_str(), 1), 0);
    ztime::start_new_run();
    // An earlier call in this process may have loaded the UTC rules already. Clearing the flag
    // makes the next gmtime load them again, this time with TZDIR at a directory without a GMT
    // file.
    ztime::utc_rules_loaded = 0;
    ztime::tm* utc = ztime::gmtime(&leap_second);
    ASSERT_NE(utc, nullptr);
    EXPECT_EQ(reading_of(*utc), "1972-07-01 00:00:00") << "built-in UTC has no leap seconds";
    EXPECT_STREQ(utc->tm_zone_name, "GMT");

    ASSERT_EQ(::setenv("TZDIR", "/usr/share/zoneinfo/right", 1), 0);
    // The flag is left set here on purpose: TZDIR now leads to a file with leap seconds, and the
    // unchanged reading shows that gmtime did not look there.
    ztime::start_new_run();
    EXPECT_EQ(reading_of(*ztime::gmtime(&leap_second)), "1972-07-01 00:00:00")
        << "the UTC rules are not loaded again";

    // With the flag cleared the file is read, and the same instant becomes the first inserted
    // second.
    ztime::utc_rules_loaded = 0;
    EXPECT_EQ(reading_of(*ztime::gmtime(&leap_second)), "1972-06-30 23:59:60");
    // 1483228800 is 2017-01-01 00:00:00 without leap seconds. The 26 earlier ones push the
    // inserted second to 1483228826: less its total of 27 that is 23:59:59, shown as :60. One
    // second later the result is exactly midnight.
    const ztime::time_t last_leap_second = 1483228800 + 26;
    EXPECT_EQ(reading_of(*ztime::gmtime(&last_leap_second)), "2016-12-31 23:59:60");
    const ztime::time_t after = 1483228800 + 27;
    EXPECT_EQ(reading_of(*ztime::gmtime(&after)), "2017-01-01 00:00:00");

    ::unsetenv("TZDIR");
    ztime::start_new_run();
    // The rules in memory still carry the file's leap seconds, so the flag is cleared for later
    // tests in this process to load their own.
    ztime::utc_rules_loaded = 0;
}

}  // namespace
