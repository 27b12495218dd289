// The window test of readings given as local counts (seconds from 1970
// of a reading's fields): a count around which no transition lies within
// the zone's spread of offsets has one instant, the count less the offset
// in force over that whole window, as the civil lookup finds it. Inline,
// since the batch parse and the batch readings call it once an element.
#ifndef ZTIME_BATCH_READING_WINDOW_H
#define ZTIME_BATCH_READING_WINDOW_H

#include <cstddef>
#include <cstdint>

#include "batch/batch.h"
#include "batch/batch_scratch.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

constexpr std::int64_t WINDOW_LAST_INSTANT = 4294967295;

// The type in force over [first, last], or -1 when a transition lies
// inside (or the index is not in force): the words of that type as the
// type pass gives them, the type index at bit 48 and the flag at bit 56.
inline std::int64_t type_over(const type_lookup& lookup, time_t first, time_t last) {
    const zone_rules& rules = *lookup.rules;
    if (lookup.tabled) {
        const type_lookup::entry* table = lookup.table;
        const std::uint16_t* bucket = rules.index.first_at_or_after + (last >> INDEX_BUCKET_BITS);
        const int lo = bucket[0];
        int through = lo + int(last >= table[lo].time);
        through += int(last >= table[through].time);
        if (bucket[1] - lo > 2) through = transitions_through(rules, last);
        if (through > 0 && table[through - 1].time >= first) return -1;
        return std::int64_t(table[through].words);
    }
    const int through = transitions_through_flat(rules, last);
    if (through > 0 && rules.transition_times[through - 1] >= first) return -1;
    const int type_index = through > 0 ? rules.transition_types[through - 1] : rules.default_type;
    const local_time_type& type = rules.types[type_index];
    return std::int64_t(std::uint64_t(type_index) << 48 | std::uint64_t(type.is_dst) << 56 |
                        (std::uint32_t(type.utc_offset) + OFFSET_LIFT));
}

// The words of the one type in force over every instant that could read
// count (those in [count - max_offset, count - min_offset]), or -1 when a
// transition lies there or the window reaches either end of the range.
inline std::int64_t words_around(const type_lookup& lookup, std::int64_t count) {
    const zone_rules& rules = *lookup.rules;
    const std::int64_t first = count - rules.index.max_offset;
    const std::int64_t last = count - rules.index.min_offset;
    if (first < 1 || last >= WINDOW_LAST_INSTANT) return -1;
    return type_over(lookup, time_t(first), time_t(last));
}

inline std::int64_t offset_of_words(std::int64_t words) {
    return std::int64_t(int(std::uint32_t(words) - OFFSET_LIFT));
}

// The window test of a call's count readings, prepared once for the call
// (with a table by transition when a scratch slot is free).
struct reading_window {
    reading_window(const zone_rules& rules, std::size_t count);
    bool counted;  // the test stands for the rule set (no leap records, ...)
    scratch_lease scratch;
    type_lookup lookup;
};

// The one instant of a local count, or -1 when the civil lookup must
// decide (a transition near, the window at an end of the range, or a rule
// set the test does not stand for).
inline std::int64_t sole_instant_of_count(const reading_window& window, std::int64_t local_seconds) {
    if (!window.counted) return -1;
    const std::int64_t words = words_around(window.lookup, local_seconds);
    if (words < 0) return -1;
    return local_seconds - offset_of_words(words);
}

}  // namespace ztime

#endif  // ZTIME_BATCH_READING_WINDOW_H
