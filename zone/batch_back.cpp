// Many local readings back to instants, with mktime's answers.
//
// A reading whose fields are in range, and around whose count no
// transition lies within the zone's spread of offsets, has exactly one
// instant: the count less the offset in force over that whole window. Only
// that case is answered here; every other reading (out-of-range fields, a
// transition near it, a daylight flag the type lacks, leap records, the
// last instant) takes mktime's own search on a copy.
//
// A choice between the two instants of a repeated reading, or the instant
// for a skipped one, would take this loop's shape: the same fast answer
// where the reading is unambiguous, the civil lookup with the choice
// for the rest in place of make_instant.
#include <cstdint>

#include "zone/batch.h"
#include "zone/calendar.h"
#include "zone/conversions.h"

namespace ztime {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t LAST_INSTANT = 4294967295;

// The instant of a reading with a single one found from the counts, or
// MKTIME_FAILURE when make_instant must decide (it may find that same
// value).
time_t sole_instant(const zone_rules& rules, const tm& reading) {
    // Years 1899-2107 hold every reading of an instant under any offset of
    // up to a day or so; wider offsets go to the search at the window test.
    if (unsigned(reading.tm_sec) > 59 || unsigned(reading.tm_min) > 59 ||
        unsigned(reading.tm_hour) > 23 || unsigned(reading.tm_mon) > 11 ||
        reading.tm_year < -1 || reading.tm_year > 207 || reading.tm_mday < 1) {
        return MKTIME_FAILURE;
    }
    const int year = reading.tm_year + 1900;
    if (reading.tm_mday > month_lengths[leap(year)][reading.tm_mon]) return MKTIME_FAILURE;
    const std::int64_t count =
        calendar::days_from_civil(year, reading.tm_mon, reading.tm_mday) * SECONDS_PER_DAY +
        reading.tm_hour * 3600 + reading.tm_min * 60 + reading.tm_sec;
    // Every instant that could read so lies in [first, last].
    const std::int64_t first = count - rules.index.max_offset;
    const std::int64_t last = count - rules.index.min_offset;
    if (first < 1 || last >= LAST_INSTANT) return MKTIME_FAILURE;
    const int through = transitions_through_flat(rules, time_t(first - 1));
    if (transitions_through_flat(rules, time_t(last)) != through) return MKTIME_FAILURE;
    const int type_index = through > 0 ? rules.transition_types[through - 1] : rules.default_type;
    const local_time_type& type = rules.types[type_index];
    if (reading.tm_isdst >= 0 && (reading.tm_isdst > 0 ? 1 : 0) != type.is_dst) {
        return MKTIME_FAILURE;
    }
    return time_t(count - type.utc_offset);
}

}  // namespace

std::size_t instants_of_readings(const zone_rules& rules, const tm* readings, std::size_t count,
                                 time_t* instants) {
    const bool counted = rules.leap_count == 0 && index_in_force(rules);
    std::size_t failed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        time_t t = counted ? sole_instant(rules, readings[i]) : MKTIME_FAILURE;
        if (t == MKTIME_FAILURE) {
            tm copy = readings[i];
            t = make_instant(instant_search{rules, nullptr}, &copy);
        }
        instants[i] = t;
        failed += t == MKTIME_FAILURE ? 1 : 0;
    }
    return failed;
}

}  // namespace ztime
