/*
 * Turns a broken-down local time into an instant by bisecting over instants, converting each
 * candidate to local time and comparing it with the wanted reading. literal_make_instant calls
 * find, which makes one or two passes; each pass normalizes a copy of the record, searches, then
 * converts the found instant back into the record. If that fails and the record names a daylight
 * flag, the time is reread under the opposite flag, shifted by the difference between the two
 * offsets. Success travels in a separate flag.
 */
#include "support/literal_mktime.h"

#include <climits>
#include <cstdint>

#include "zone/transition_index.h"

namespace ztime::testing {

namespace {

using ztime::time_t;
using ztime::tm;

// Also the upper end of the search range, so a returned value equal to it does not by itself prove
// failure.
constexpr time_t FAILURE = ztime::MKTIME_FAILURE;
// 400 * 365 + 97 leap days.
constexpr int DAYS_PER_400_YEARS = 146097;

bool fits_int(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

struct literal_search {
    const ztime::zone_rules& rules;
    char** published_names;

    // The local conversion, its type found by binary search.
    tm* reading(time_t t, tm* result) const {
        const ztime::local_time_type& type =
            rules.types[ztime::type_index_by_search(rules, t)];
        tm* converted = ztime::split_instant(t, type.utc_offset, rules, result);
        result->tm_isdst = type.is_dst;
        result->tm_zone_name = rules.abbrevs + type.abbrev_index;
        // Slot 0 or 1 by daylight flag. Every probe of the search writes here, and the pointers
        // lead into rules.abbrevs, so they last only as long as the rules.
        if (published_names != nullptr) {
            published_names[type.is_dst] = const_cast<char*>(result->tm_zone_name);
        }
        return converted;
    }
};

time_t pass(const literal_search& search, tm* record, int* success, int carry_seconds) {
    using ztime::leap;
    using ztime::normalize_with_carry;
    *success = 0;
    tm wanted = *record;
    if (carry_seconds && normalize_with_carry(&wanted.tm_min, &wanted.tm_sec, 60)) return FAILURE;
    if (normalize_with_carry(&wanted.tm_hour, &wanted.tm_min, 60)) return FAILURE;
    if (normalize_with_carry(&wanted.tm_mday, &wanted.tm_hour, 24)) return FAILURE;
    int months = wanted.tm_mon;
    if (normalize_with_carry(&wanted.tm_year, &months, 12)) return FAILURE;
    wanted.tm_mon = months;
    if (wanted.tm_year > INT_MAX - 1900) return FAILURE;
    int year = wanted.tm_year + 1900;
    const bool after_february = wanted.tm_mon > 1;
    // 400 years at a time first, as the engine does: every 400 years hold the
    // same days.
    while (wanted.tm_mday <= -DAYS_PER_400_YEARS && year > INT_MIN + 400) {
        year -= 400;
        wanted.tm_mday += DAYS_PER_400_YEARS;
    }
    while (wanted.tm_mday <= 0) {
        if (year == INT_MIN) return FAILURE;
        --year;
        // From March on, the year stepped over contains the later year's February. Day 0 of March
        // 2024 becomes day 366 of March 2023, which is 29 February 2024; 365 would miss it by a
        // day.
        wanted.tm_mday += ztime::year_lengths[leap(after_february ? year + 1 : year)];
    }
    while (wanted.tm_mday > DAYS_PER_400_YEARS + 366 && year < INT_MAX - 400) {
        year += 400;
        wanted.tm_mday -= DAYS_PER_400_YEARS;
    }
    while (wanted.tm_mday > 366) {
        if (year == INT_MAX) return FAILURE;
        wanted.tm_mday -= ztime::year_lengths[leap(after_february ? year + 1 : year)];
        ++year;
    }
    for (;;) {
        const int length = ztime::month_lengths[leap(year)][wanted.tm_mon];
        if (wanted.tm_mday <= length) break;
        wanted.tm_mday -= length;
        if (++wanted.tm_mon == 12) {
            wanted.tm_mon = 0;
            if (year == INT_MAX) return FAILURE;
            ++year;
        }
    }
    if (!fits_int(std::int64_t(year) - 1900)) return FAILURE;
    wanted.tm_year = year - 1900;

    // Seconds outside 0 to 59 match no reading, so they are held back and added after the search.
    // 00:01:-5 is searched as 00:01:00, then moved back 5 seconds.
    int set_aside = 0;
    if (wanted.tm_sec < 0 || wanted.tm_sec > 59) {
        if (wanted.tm_year > 69) {
            set_aside = wanted.tm_sec;
            wanted.tm_sec = 0;
        } else {
            if (!fits_int(std::int64_t(wanted.tm_sec) - 59)) return FAILURE;
            set_aside = wanted.tm_sec - 59;
            wanted.tm_sec = 59;
        }
    }

    tm probe;
    time_t lo = 0;
    time_t hi = FAILURE;
    time_t t;
    for (;;) {
        // Halving first avoids overflow in lo + hi, but both halves round down: lo = hi = 5 gives
        // 4, hence the clamp.
        t = lo / 2 + hi / 2;
        if (t < lo) {
            t = lo;
        } else if (t > hi) {
            t = hi;
        }
        int direction;
        if (search.reading(t, &probe) == nullptr) {
            direction = t == 0 ? -1 : 1;
        } else {
            direction = ztime::compare_broken_down(probe, wanted);
        }
        if (direction == 0) break;
        // An end already tried is stepped past. With lo = 7 and hi = 8 the midpoint is 7 again,
        // and the loop would never finish.
        if (t == lo) {
            if (lo == FAILURE) return FAILURE;
            t = ++lo;
        } else if (t == hi) {
            if (hi == 0) return FAILURE;
            t = --hi;
        }
        if (lo > hi) return FAILURE;
        if (direction > 0) {
            hi = t;
        } else {
            lo = t;
        }
    }

    const ztime::zone_rules& rules = search.rules;
    if (wanted.tm_isdst >= 0 && wanted.tm_isdst != probe.tm_isdst) {
        bool found = false;
        for (int i = rules.type_count - 1; i >= 0 && !found; --i) {
            if (rules.types[i].is_dst != wanted.tm_isdst) continue;
            for (int j = rules.type_count - 1; j >= 0; --j) {
                if (rules.types[j].is_dst == wanted.tm_isdst) continue;
                // Same reading under the other type. For EDT wanted and EST found: t - 18000 +
                // 14400, one hour earlier.
                const time_t moved =
                    t + time_t(rules.types[j].utc_offset) - time_t(rules.types[i].utc_offset);
                if (search.reading(moved, &probe) != nullptr &&
                    ztime::compare_broken_down(probe, wanted) == 0 &&
                    probe.tm_isdst == wanted.tm_isdst) {
                    t = moved;
                    found = true;
                    break;
                }
            }
        }
        if (!found) return FAILURE;
    }

    const time_t sum = t + time_t(set_aside);
    // The sum wrapped if it moved against the sign of set_aside.
    if ((sum < t) != (set_aside < 0)) return FAILURE;
    t = sum;
    if (search.reading(t, record) == record) *success = 1;
    return t;
}

time_t find(const literal_search& search, tm* record, int* success) {
    // Seconds are held apart first, and carried into minutes only if that fails.
    const time_t t = pass(search, record, success, 0);
    if (*success) return t;
    return pass(search, record, success, 1);
}

}  // namespace

time_t literal_make_instant(const ztime::zone_rules& rules, char** published_names, tm* record) {
    const literal_search search{rules, published_names};
    if (record->tm_isdst > 1) record->tm_isdst = 1;
    int success;
    time_t t = find(search, record, &success);
    if (success || record->tm_isdst < 0) return t;

    if (rules.transition_count == 0) return FAILURE;
    bool seen[ztime::MAX_TYPES] = {};
    int listed[ztime::MAX_TYPES];
    int listed_count = 0;
    for (int k = rules.transition_count - 1; k >= 0; --k) {
        const int type = rules.transition_types[k];
        if (seen[type]) continue;
        seen[type] = true;
        listed[listed_count++] = type;
    }
    for (int a = 0; a < listed_count; ++a) {
        const ztime::local_time_type& from = rules.types[listed[a]];
        if (from.is_dst != record->tm_isdst) continue;
        for (int b = 0; b < listed_count; ++b) {
            const ztime::local_time_type& to = rules.types[listed[b]];
            if (to.is_dst == record->tm_isdst) continue;
            // Noon marked daylight in a New York January: -18000 + 14400 = -3600, so 11:00 EST is
            // sought.
            const std::int64_t shift = std::int64_t(to.utc_offset) - from.utc_offset;
            if (!fits_int(record->tm_sec + shift)) continue;
            record->tm_sec = int(record->tm_sec + shift);
            record->tm_isdst = !record->tm_isdst;
            t = find(search, record, &success);
            if (success) return t;
            // Undone so that the next pair starts from the caller's reading.
            record->tm_sec = int(record->tm_sec - shift);
            record->tm_isdst = !record->tm_isdst;
        }
    }
    return FAILURE;
}

}  // namespace ztime::testing
