/*
 * Turns a broken-down local time into an instant by bisecting the whole range of time_t and
 * converting each probe back to local fields. The exported function first searches for the record
 * as given, in one or two passes. If that fails and a definite daylight flag was asked for, it
 * shifts the seconds between pairs of types and searches again. Success travels in a separate
 * flag, because the range searched includes FAILURE itself.
 */
#include "support/literal_mktime.h"

#include <climits>
#include <cstdint>

#include "zone/transition_index.h"

namespace ztime::testing {

namespace {

using ztime::time_t;
using ztime::tm;

constexpr time_t FAILURE = ztime::MKTIME_FAILURE;

// The local conversion, its type found by binary search; each writes
// published_names[is_dst] as localtime writes tzname, unless it is null.
tm* literal_reading(const ztime::instant_search& search, time_t t, tm* result) {
    const ztime::zone_rules& rules = search.rules;
    const ztime::local_time_type& type = rules.types[ztime::type_index_by_search(rules, t)];
    tm* converted = ztime::split_instant(t, type.utc_offset, rules, result);
    result->tm_isdst = type.is_dst;
    result->tm_zone_name = rules.abbrevs + type.abbrev_index;
    if (search.published_names != nullptr) {
        // is_dst picks the slot, so it must be 0 or 1. The stored pointer leads into the rule
        // set's abbrevs and lasts no longer than they do.
        search.published_names[type.is_dst] = const_cast<char*>(result->tm_zone_name);
    }
    return converted;
}

// One pass of the search: the engine's normalisation, then the bisection
// over every instant with a full local conversion as each probe.
time_t pass(const ztime::instant_search& search, tm* record, int* success, int carry_seconds) {
    *success = 0;
    // The search works on a copy, so a pass that fails before its last conversion leaves record as
    // it came, and the next pass starts from the same fields.
    tm wanted = *record;
    int set_aside;
    if (ztime::normalize_for_search(&wanted, carry_seconds, &set_aside)) return FAILURE;

    tm probe;
    time_t lo = 0;
    time_t hi = FAILURE;
    time_t t;
    for (;;) {
        // Halving each end first keeps the sum from overflowing but loses one when both are odd: 5
        // and 5 give 4, which the clamp brings back to 5.
        t = lo / 2 + hi / 2;
        if (t < lo) {
            t = lo;
        } else if (t > hi) {
            t = hi;
        }
        int direction;
        if (literal_reading(search, t, &probe) == nullptr) {
            direction = t == 0 ? -1 : 1;
        } else {
            direction = ztime::compare_broken_down(probe, wanted);
        }
        if (direction == 0) break;
        if (t == lo) {
            if (lo == FAILURE) return FAILURE;
            // Stepping past the rejected probe makes the range shrink on each round. With lo 4 and
            // hi 5 the midpoint is 4 again, so setting lo to 4 would loop for ever.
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
                // The same clock reading taken under the other offset: with standard time wanted
                // (-18000) and daylight found (-14400), moved is t + 3600. It counts only if it
                // reads back the wanted fields and flag.
                const time_t moved =
                    t + time_t(rules.types[j].utc_offset) - time_t(rules.types[i].utc_offset);
                if (literal_reading(search, moved, &probe) != nullptr &&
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
    // A negative set_aside must lower t and any other must not; otherwise the sum has wrapped, as
    // with t 1 and set_aside -3.
    if ((sum < t) != (set_aside < 0)) return FAILURE;
    t = sum;
    if (literal_reading(search, t, record) == record) *success = 1;
    return t;
}

time_t find(const ztime::instant_search& search, tm* record, int* success) {
    const time_t t = pass(search, record, success, 0);
    if (*success) return t;
    return pass(search, record, success, 1);
}

}  // namespace

time_t literal_make_instant(const ztime::zone_rules& rules, char** published_names, tm* record) {
    const ztime::instant_search search{rules, published_names};
    // The flag is compared for equality with is_dst and flipped with !, so every positive value
    // has to become 1 first.
    if (record->tm_isdst > 1) record->tm_isdst = 1;
    int success;
    time_t t = find(search, record, &success);
    if (success || record->tm_isdst < 0) return t;

    // Retry with the time moved by the difference between the offsets of a
    // type with the requested flag and one without, newest types first.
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
            // From daylight (-14400) to standard (-18000) the shift is -3600: 12:00 daylight time
            // is looked up as 11:00 standard time.
            const std::int64_t shift = std::int64_t(to.utc_offset) - from.utc_offset;
            // A pair whose adjustment would overflow tm_sec counts as failed.
            const std::int64_t seconds = record->tm_sec + shift;
            if (seconds < INT_MIN || seconds > INT_MAX) continue;
            record->tm_sec = int(seconds);
            record->tm_isdst = !record->tm_isdst;
            t = find(search, record, &success);
            if (success) return t;
            // Both changes are undone before the next pair, since the loops compare is_dst with
            // record's flag and the next shift must start from the caller's seconds.
            record->tm_sec = int(record->tm_sec - shift);
            record->tm_isdst = !record->tm_isdst;
        }
    }
    return FAILURE;
}

}  // namespace ztime::testing
