// <ztime/chrono.h>: sys_seconds in, local calendar fields and offset out,
// and back with a choice; nothing outside 1970..2106.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ztime/chrono.h"

namespace {

#if __cplusplus >= 202002L

using namespace std::chrono;

// Paris went from +01:00 to +02:00 at 01:00 UTC that day, so 01:30 UTC must read 03:30 and not
// 02:30. Half an hour after the change, an offset taken from the wrong side shows in the hour, the
// flag and the abbreviation alike.
TEST(Chrono, ReadsASysSecondsAsLocalFieldsAndAnOffset) {
    ztime::zone paris;
    if (paris.load_file("Europe/Paris", "/usr/share/zoneinfo").status != ztime::zone_status::ok) {
        GTEST_SKIP() << "no system zone files";
    }
    // 2024-03-31 01:30 UTC, just after the clocks went forward.
    std::optional<ztime::chrono_reading> reading =
        ztime::local_reading(paris, sys_days(2024y / March / 31) + 1h + 30min);
    // Stops the test here on an empty optional, since the checks below dereference it.
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->date, 2024y / March / 31);
    EXPECT_EQ(reading->time_of_day.hours(), 3h);
    EXPECT_EQ(reading->time_of_day.minutes(), 30min);
    EXPECT_EQ(reading->offset, 2h);
    EXPECT_TRUE(reading->is_dst);
    EXPECT_STREQ(reading->abbrev, "CEST");
    EXPECT_EQ(reading->local, local_days(2024y / March / 31) + 3h + 30min);
}

// The range is that of an unsigned 32-bit count of seconds: 4294967295 is 2^32 - 1 and still
// reads, while one more, or -1, gives an empty optional and not a wrapped value.
TEST(Chrono, RefusesInstantsOutsideTheRange) {
    ztime::zone utc;
    EXPECT_FALSE(ztime::local_reading(utc, sys_seconds(seconds(-1))));
    EXPECT_FALSE(ztime::local_reading(utc, sys_seconds(seconds(4294967296))));
    EXPECT_TRUE(ztime::local_reading(utc, sys_seconds(seconds(4294967295))));
    EXPECT_FALSE(ztime::to_instant(sys_seconds(seconds(5000000000))));
    EXPECT_EQ(ztime::to_instant(sys_seconds(seconds(86400))), ztime::time_t(86400));
}

TEST(Chrono, TakesALocalTimeBackWithAChoice) {
    ztime::zone paris;
    if (paris.load_file("Europe/Paris", "/usr/share/zoneinfo").status != ztime::zone_status::ok) {
        GTEST_SKIP() << "no system zone files";
    }
    // On the first day 02:00 jumped to 03:00, so 02:30 never occurred; on the second 03:00 went
    // back to 02:00, so it occurred twice.
    const local_seconds gap = local_days(2024y / March / 31) + 2h + 30min;
    const local_seconds fold = local_days(2024y / October / 27) + 2h + 30min;
    struct row {
        local_seconds local;
        ztime::civil_choice choice;
        std::optional<sys_seconds> expected;
    };
    // Expected instants are built in UTC. The skipped 02:30 read at +02:00 is 00:30 UTC (earlier),
    // and read at +01:00 it is 01:30 UTC (compatible).
    const sys_days gap_day = 2024y / March / 31;
    const sys_days fold_day = 2024y / October / 27;
    // INT64_MIN + 86398 is the highest count for which count - 86399 still leaves the 64-bit
    // range, by one.
    const row rows[] = {
        {gap, ztime::civil_choice::compatible, gap_day + 1h + 30min},
        {gap, ztime::civil_choice::earlier, gap_day + 30min},
        {gap, ztime::civil_choice::reject, std::nullopt},
        {fold, ztime::civil_choice::earlier, fold_day + 30min},
        {fold, ztime::civil_choice::later, fold_day + 1h + 30min},
        {local_days(1969y / December / 31), ztime::civil_choice::compatible, std::nullopt},
        // At the ends of the count, far outside the range: nothing, and no
        // overflow on the way (the floor of the days took count - 86399).
        {local_seconds(seconds(INT64_MIN)), ztime::civil_choice::compatible, std::nullopt},
        {local_seconds(seconds(INT64_MIN + 86398)), ztime::civil_choice::later, std::nullopt},
        {local_seconds(seconds(INT64_MAX)), ztime::civil_choice::earlier, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.local.time_since_epoch().count());
        EXPECT_EQ(ztime::to_sys_seconds(paris, r.local, r.choice), r.expected);
    }
}

#else

TEST(Chrono, NeedsCpp20) { GTEST_SKIP() << "the compiler has no C++20"; }

#endif

}  // namespace
