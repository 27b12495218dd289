/*
 * Builds zones from files, TZ strings and hand-written rules, then derives test inputs from a
 * given zone: instants placed around its transitions, and civil readings grown from those
 * instants. Both generators draw from the caller's random engine, so a fixed seed repeats the
 * inputs only while the number and order of draws stay the same.
 */
#include "helpers/batch_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "helpers/rule_set.h"
#include "helpers/system_zones.h"
#include "values/zone_value.h"

namespace ztime::testing {

namespace {

// POSIX offsets count westward, so AAA-14 is 14 hours ahead of UTC and BBB12 is 12 behind: that
// change moves the clock 26 hours, more than a whole day.
const char* const TZ_STRINGS[] = {
    "EST5EDT,M3.2.0,M11.1.0",
    "AEST-10AEDT,M10.1.0,M4.1.0/3",
    "<+1345>-13:45<+1445>,M9.5.0/2:45,M4.1.0/3:45",
    "AAA-14BBB12,M1.1.0,M12.5.6",
    "LONG-167SHORT167,0/0,365/-167",
    "ODD0:00:01EVEN0:00:00,J1/0,J2/0",
};

// Offsets at the ends of the int range, a leap second run, transitions out
// of order (the index is then not in force), a correction no calendar holds.
std::vector<ztime::testing::rule_set_description> hand_built() {
    using ztime::testing::rule_set_description;
    std::vector<rule_set_description> zones;
    zones.push_back({{{INT_MAX, 0, "MAX"}, {INT_MIN, 1, "MIN"}, {-1, 0, "M1"}},
                     {{86400, 1}, {2000000000u, 2}, {4294967295u, 0}},
                     {},
                     0});
    zones.push_back(
        {{{3600, 0, "A"}, {7200, 1, "B"}}, {{100, 1}, {50, 0}, {4000000000u, 1}}, {}, 0});
    // Corrections are running totals, so the step from 3 to 2 takes a second away; the first two
    // records lie one second apart.
    zones.push_back(ztime::testing::utc_with_leaps(
        {{78796800, 1}, {78796801, 2}, {94694402, 3}, {126230403, 2}}));
    zones.push_back(ztime::testing::utc_with_leaps({{1000, INT64_MAX / 2}}));
    // The starts run hourly from 1362898800 to 1362913200, inside the 2097152-second bucket that
    // begins at 1361051648. A start moved past 1363148800 would leave it.
    rule_set_description crowded;
    crowded.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    // Five transitions in one index bucket.
    for (int k = 0; k < 5; ++k)
        crowded.transitions.push_back({time_t(1362898800 + 3600 * k), k % 2 == 0 ? 1 : 0});
    zones.push_back(crowded);
    return zones;
}

}  // namespace

std::vector<named_zone> all_zones() {
    std::vector<named_zone> zones;
    for (const std::string& path : ztime::testing::system_zone_files()) {
        const std::vector<unsigned char> image = ztime::testing::file_image(path);
        auto value = std::make_unique<ztime::zone>();
        // A system file that does not load is skipped without a failure, whereas a TZ string below
        // must load.
        if (value->load_image(image.data(), image.size()).status != ztime::zone_status::ok)
            continue;
        zones.push_back({path, std::move(value)});
    }
    for (const char* text : TZ_STRINGS) {
        auto value = std::make_unique<ztime::zone>();
        EXPECT_EQ(value->load_tz_string(text).status, ztime::zone_status::ok) << text;
        zones.push_back({text, std::move(value)});
    }
    int k = 0;
    for (const auto& description : hand_built()) {
        auto value = std::make_unique<ztime::zone>();
        ztime::testing::build_rule_set(description, &ztime::rules_of(*value));
        // Numbered by position in hand_built(), so a rule set inserted there renumbers those after
        // it.
        zones.push_back({"hand-built " + std::to_string(k++), std::move(value)});
    }
    zones.push_back({"default", std::make_unique<ztime::zone>()});
    return zones;
}

std::vector<time_t> instants_for(const ztime::zone& zone, std::mt19937& random, int random_count) {
    std::vector<time_t> instants = {0, 1, 2147483647u, 2147483648u, 4294967294u, 4294967295u};
    for (int k = 0; k < random_count; ++k) instants.push_back(time_t(random()));
    // Counts back from the end, so this must run before anything else is appended after the random
    // values.
    std::vector<time_t> sorted(instants.end() - random_count, instants.end());
    std::sort(sorted.begin(), sorted.end());
    instants.insert(instants.end(), sorted.begin(), sorted.end());
    // The stride grows with k to bound the work: each of the first 40 transitions is used, then
    // every second one, from 80 every third.
    for (int k = 0; k < zone.transition_count(); k += 1 + k / 40) {
        const time_t at = zone.transition_time(k);
        for (int d = -3; d <= 3; ++d) instants.push_back(at + time_t(d));
    }
    for (int k = 0; k < 40; ++k) {
        // Clearing the low 21 bits gives a multiple of 2097152: 5000000 becomes 4194304.
        const time_t base = time_t(random()) & ~time_t((1u << 21) - 1);
        for (int d = -2; d <= 2; ++d) instants.push_back(base + time_t(d));
        const time_t midnight = time_t(random()) / 86400 * 86400;
        for (int d = -2; d <= 2; ++d) instants.push_back(midnight + time_t(d));
    }
    return instants;
}

std::vector<ztime::tm> civil_readings(const ztime::zone& zone, std::mt19937& random) {
    static const ztime::zone utc;
    std::vector<ztime::tm> readings;
    for (time_t source : instants_for(zone, random, 500)) {
        ztime::tm reading{};
        if (zone.to_local(source, &reading) != nullptr) readings.push_back(reading);
    }
    for (int k = 0; k < zone.transition_count(); k += 1 + k / 60) {
        // Signed and 64 bits wide, so a transition at 0 gives -1 for the second before it, which
        // the check below skips.
        const std::int64_t at = zone.transition_time(k);
        ztime::tm side{};
        for (std::int64_t from : {at - 1, at}) {
            if (from < 0 || zone.to_local(time_t(from), &side) == nullptr) continue;
            for (std::int64_t d : {-3601, -1800, -1, 0, 1, 1799, 3599, 5400}) {
                // Adding the offset and reading the sum as UTC yields the wall clock, even one the
                // zone never shows. With at 1362898800 and offset -18000, d = 0 gives 02:00:00,
                // the first reading in a gap if the clock then jumps to -14400.
                const std::int64_t count = at + d + side.tm_utc_offset;
                if (count < 0 || count > 4294967295) continue;
                ztime::tm reading{};
                utc.to_local(time_t(count), &reading);
                readings.push_back(reading);
            }
        }
    }
    // The periods below are different primes, so the changes meet in varying combinations. Hours
    // move only where i % 5 is 1, hence always with flag 0.
    const int flags[] = {-1, 0, 1, 2, INT_MIN};
    for (std::size_t i = 0; i < readings.size(); ++i) {
        ztime::tm& reading = readings[i];
        reading.tm_isdst = flags[i % 5];
        if (i % 5 == 1) reading.tm_hour += int(random() % 5) - 2;
        if (i % 7 == 2) reading.tm_min += int(random() % 181) - 90;
        if (i % 11 == 3) reading.tm_mday += int(random() % 70) - 35;
        if (i % 13 == 4) reading.tm_sec = int(random() % 200) - 70;
        if (i % 17 == 5) reading.tm_mon = int(random() % 40) - 14;
        // Comes last, so it wins over the random seconds where both apply, as at i = 82.
        if (i % 19 == 6) reading.tm_sec = 60;
    }
    // The ends of the range and of the fields.
    ztime::tm edge{};
    // Added after the loop above, so these values stay exact. Extreme seconds are paired with a
    // month or day at the opposite extreme, which makes the intermediate sums large in both
    // directions.
    for (int year : {-1900, 69, 70, 206, 207, INT_MIN, INT_MAX}) {
        for (int sec : {0, 59, INT_MAX, INT_MIN}) {
            edge.tm_year = year;
            edge.tm_mon = sec == INT_MAX ? INT_MIN : 0;
            edge.tm_mday = sec == INT_MIN ? INT_MAX : 1;
            edge.tm_sec = sec;
            readings.push_back(edge);
        }
    }
    return readings;
}

}  // namespace ztime::testing
