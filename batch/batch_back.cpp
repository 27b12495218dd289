// Many local readings back to instants, with mktime's answers.
//
// A reading whose fields are in range, and around whose count no
// transition lies within the zone's spread of offsets, has exactly one
// instant: the count less the offset in force over that whole window. Only
// that case is answered here; every other reading (out-of-range fields, a
// transition near it, a daylight flag the type lacks, leap records, the
// last instant) takes mktime's own search on a copy.
//
// The civil lookup's answers under a choice take the same loop: the same
// fast answer where the reading is unambiguous, the civil lookup with the
// choice for the rest in place of make_instant.
#include <cstdint>

#include "batch/batch.h"
#include "batch/reading_window.h"
#include "mktime/mktime.h"
#include "zone/civil_lookup.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;

// Years 1899-2107 hold every reading of an instant under any offset of up
// to a day or so; wider offsets go to the search at the window test.
constexpr int FIRST_YEAR = 1899;
constexpr int YEAR_COUNT = 209;

// Days from 1970-01-01 to the first of each month of each year of the
// table: one load in place of the calendar's divisions.
struct month_start_table {
    std::int32_t days[YEAR_COUNT][12];
    std::uint8_t lengths[YEAR_COUNT][12];
    constexpr month_start_table() : days{}, lengths{} {
        constexpr int normal[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        std::int32_t day = -25932;  // 1899-01-01
        for (int y = 0; y < YEAR_COUNT; ++y) {
            const int year = FIRST_YEAR + y;
            const bool is_leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            for (int m = 0; m < 12; ++m) {
                days[y][m] = day;
                lengths[y][m] = std::uint8_t(normal[m] + (m == 1 && is_leap ? 1 : 0));
                day += lengths[y][m];
            }
        }
    }
};
constexpr month_start_table month_starts;
static_assert(month_starts.days[1970 - FIRST_YEAR][0] == 0, "the table counts from 1970");

// The seconds from 1970 of a reading whose fields all lie in their ranges
// (second 59 at most), from the table; false for any other reading.
bool table_count(const tm& reading, std::int64_t* count) {
    // Unsigned: a tm_year near INT_MAX wraps below the table, never overflows.
    const unsigned year = unsigned(reading.tm_year) + unsigned(1900 - FIRST_YEAR);
    const unsigned month = unsigned(reading.tm_mon);
    if (unsigned(reading.tm_sec) > 59 || unsigned(reading.tm_min) > 59 ||
        unsigned(reading.tm_hour) > 23 || month > 11 || year >= unsigned(YEAR_COUNT) ||
        reading.tm_mday < 1 || reading.tm_mday > month_starts.lengths[year][month]) {
        return false;
    }
    *count =
        std::int64_t(month_starts.days[year][month] + reading.tm_mday - 1) * SECONDS_PER_DAY +
        reading.tm_hour * 3600 + reading.tm_min * 60 + reading.tm_sec;
    return true;
}

// The instant of a reading with a single one found from the counts, or
// MKTIME_FAILURE when make_instant must decide (it may find that same
// value).
time_t sole_instant(const type_lookup& lookup, const tm& reading) {
    std::int64_t count = 0;
    if (!table_count(reading, &count)) return MKTIME_FAILURE;
    const std::int64_t words = words_around(lookup, count);
    if (words < 0) return MKTIME_FAILURE;
    const int is_dst = int(words >> 56 & 1);
    if (reading.tm_isdst >= 0 && (reading.tm_isdst > 0 ? 1 : 0) != is_dst) return MKTIME_FAILURE;
    return time_t(count - offset_of_words(words));
}

// Whether the window test stands for the rule set: readings are counts
// only without leap records, and offsets past the lift's range take the
// search.
bool counted_readings(const zone_rules& rules) {
    return fits_block_pass(rules) && index_in_force(rules);
}

// The window test looks at transitions, not types: the table by
// transition, never the one by bucket.
std::size_t window_count(std::size_t count) {
    return count < BUCKETED_CALL ? count : BUCKETED_CALL - 1;
}

}  // namespace

reading_window::reading_window(const zone_rules& rules, std::size_t count)
    : counted(counted_readings(rules)),
      scratch(counted && wants_type_tables(rules, window_count(count))) {
    if (counted) prepare_type_lookup(rules, window_count(count), scratch.lookup_tables(), &lookup);
}

std::size_t instants_of_readings(const zone_rules& rules, const tm* readings, std::size_t count,
                                 time_t* instants) {
    const reading_window window(rules, count);
    const bool counted = window.counted;
    const type_lookup& lookup = window.lookup;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        time_t t = counted ? sole_instant(lookup, readings[i]) : MKTIME_FAILURE;
        if (t == MKTIME_FAILURE) {
            tm copy = readings[i];
            t = make_instant(instant_search{rules, nullptr}, &copy);
        }
        instants[i] = t;
        failed += t == MKTIME_FAILURE ? 1 : 0;
    }
    return failed;
}

// The civil lookup carries fields out of range by plain calendar
// arithmetic and never reads the daylight flag: the window test takes the
// reading's count however it was found, and a reading with no transition
// near it is unique, the count less the offset in force, as the lookup
// finds it (it walks the same window and meets no transition there). Every
// other reading goes to the lookup and the choice.
std::size_t chosen_instants_of_readings(const zone_rules& rules, const tm* readings,
                                        std::size_t count, civil_choice choice,
                                        time_t* instants) {
    const reading_window window(rules, count);
    const bool counted = window.counted;
    const type_lookup& lookup = window.lookup;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t local_seconds = 0;
        if (!table_count(readings[i], &local_seconds)) local_seconds = civil_seconds(readings[i]);
        const std::int64_t words = counted ? words_around(lookup, local_seconds) : -1;
        if (words >= 0) {
            instants[i] = time_t(local_seconds - offset_of_words(words));
            continue;
        }
        const std::optional<time_t> chosen =
            chosen_instant(look_up_civil(rules, local_seconds, readings[i].tm_sec), choice);
        instants[i] = chosen ? *chosen : FAILURE_INSTANT;
        refused += chosen ? 0 : 1;
    }
    return refused;
}

}  // namespace ztime
