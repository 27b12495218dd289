// Both faces read "posixrules" once for the TZ strings they load, not once
// per load: counted in the process's read requests.
#include <gtest/gtest.h>

#include <string>

#include "helpers/read_requests.h"
#include "platform/environment.h"
#include "support/tzif_writer.h"
#include "ztime/ztime.h"

namespace {

using ztime::testing::read_requests;

// Even one read request per load would add 1000 to the count, far above the allowance of 8.
constexpr int LOADS = 1000;
// The reads of /proc/self/io itself, between the two counts.
constexpr long ALLOWANCE = 8;

ztime::testing::tzif_description posixrules_with_leaps() {
    ztime::testing::tzif_description zone;
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    zone.transitions = {{9961200, 1}, {25682400, 0}};
    zone.leaps = {{78796800, 1}, {94694401, 2}};
    return zone;
}

class PosixrulesReads : public ::testing::Test {
protected:
    void SetUp() override {
        // A negative count means that requests cannot be counted here, so the tests are skipped
        // and do not fail.
        if (read_requests() < 0) GTEST_SKIP() << "no /proc/self/io on this host";
        zones.write("posixrules", ztime::testing::build_tzif(posixrules_with_leaps()));
        ASSERT_EQ(ztime::putenv(("TZDIR=" + zones.path()).c_str()), 0);
        ztime::start_new_run();
    }

    ztime::testing::scoped_zone_dir zones;
};

const char* const STRINGS[] = {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0"};

TEST_F(PosixrulesReads, ZoneValuesReadItOnce) {
    ztime::zone zone;
    // This load comes before the first count, so the one permitted read of the file is not charged
    // to the loop.
    ASSERT_TRUE(zone.load_tz_string("UTC0"));
    const long before = read_requests();
    for (int k = 0; k < LOADS; ++k) {
        // Three strings in turn, so that neighbouring loads differ and reuse of an unchanged
        // string cannot explain a low count.
        ASSERT_TRUE(zone.load_tz_string(STRINGS[k % 3]));
        // The records must reach every load, or skipping the file altogether would pass.
        ASSERT_EQ(zone.leap_count(), 2);
    }
    EXPECT_LE(read_requests() - before, ALLOWANCE);
}

TEST_F(PosixrulesReads, TzsetReadsItOnce) {
    ASSERT_EQ(ztime::putenv("TZ=UTC0"), 0);
    ztime::tzset();
    const long before = read_requests();
    for (int k = 0; k < LOADS; ++k) {
        ASSERT_EQ(ztime::putenv((std::string("TZ=") + STRINGS[k % 3]).c_str()), 0);
        ztime::tzset();
    }
    EXPECT_LE(read_requests() - before, ALLOWANCE);
    // A leap second in force: 1972-07-01 00:00:00 UTC reads as 23:59:60.
    ASSERT_EQ(ztime::putenv("TZ=UTC0"), 0);
    // The loop already ended on UTC0 (999 % 3 is 0); setting it again frees this check from the
    // value of LOADS.
    ztime::tzset();
    // The first leap record's own instant, which is the inserted second itself.
    ztime::time_t instant = 78796800;
    ztime::tm reading{};
    ASSERT_NE(ztime::localtime_r(&instant, &reading), nullptr);
    EXPECT_EQ(reading.tm_sec, 60);
}

}  // namespace
