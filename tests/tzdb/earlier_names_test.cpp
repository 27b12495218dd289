// The previous release's names, kept deprecated for one release: they still
// compile and give the answers of the names that replace them. This file
// alone calls them, so the warning is silenced here only.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ztime/tzdb.h"
#include "ztime/ztime.h"
#include "ztime/ztime_c.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif

namespace {

// Only agreement between each old name and its replacement is asserted here; the values themselves
// are not checked.
TEST(EarlierNames, GiveTheAnswersOfTheirReplacements) {
    ztime::zone paris;
    // A TZ string counts hours west of UTC as positive, so CET-1 is one hour ahead of it. The
    // rules are the last Sundays of March (at the default 02:00) and October (at 03:00), and no
    // zone file or table is needed for them.
    ASSERT_EQ(paris.load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3").status, ztime::zone_status::ok);
    // 2024-03-31 02:30 lies in the gap, 2024-10-27 02:30 in the fold, 12:00
    // in neither.
    std::vector<ztime::tm> readings(3, ztime::tm{});
    for (ztime::tm& reading : readings) {
        reading.tm_year = 2024 - 1900;
        reading.tm_hour = 2;
        reading.tm_min = 30;
    }
    readings[0].tm_mon = 2;
    readings[0].tm_mday = 31;
    readings[1].tm_mon = 9;
    readings[1].tm_mday = 27;
    readings[2].tm_mon = 6;
    readings[2].tm_mday = 1;
    readings[2].tm_hour = 12;
    for (ztime::civil_choice choice :
         {ztime::civil_choice::compatible, ztime::civil_choice::earlier,
          ztime::civil_choice::later, ztime::civil_choice::reject}) {
        SCOPED_TRACE(int(choice));
        for (const ztime::tm& reading : readings) {
            EXPECT_EQ(paris.to_instant(reading, choice), paris.choose_instant(reading, choice));
        }
        // Both vectors start as zeros, so a slot that neither call writes still compares equal.
        std::vector<ztime::time_t> old_answers(readings.size()), answers(readings.size());
        EXPECT_EQ(ztime::batch_to_instant(paris, readings.data(), readings.size(), choice,
                                          old_answers.data()),
                  ztime::batch_choose_instant(paris, readings.data(), readings.size(), choice,
                                              answers.data()));
        EXPECT_EQ(old_answers, answers);
    }

    // An empty table gives a null name for index 0, and building a string_view from null is
    // undefined, so the test must stop here first.
    ASSERT_GT(ztime::embedded_zone_count(), 0);
    for (const char* name : {ztime::embedded_zone_name(0), "Europe/Paris", ":Europe/Paris",
                             "Europe/paris", "", "posix"}) {
        SCOPED_TRACE(name);
        // The C string and string_view overloads are separate functions, so each pair is compared
        // on its own.
        EXPECT_EQ(ztime::has_embedded_zone(name), ztime::embedded_zone_exists(name));
        EXPECT_EQ(ztime::has_embedded_zone(std::string_view(name)),
                  ztime::embedded_zone_exists(std::string_view(name)));
    }
    EXPECT_STREQ(ztime::embedded_zones_version(), ztime::embedded_zone_version());
    EXPECT_STREQ(ztime_embedded_zones_version(), ztime_embedded_zone_version());
}

}  // namespace
