// The transition index of a rule set, and the binary search it stands in for.
#include "zone/transition_index.h"

namespace ztime {

void index_transitions(zone_rules* rules) {
    transition_index& index = rules->index;
    const int count = rules->transition_count;
    // Not in force until the record has passed every check below.
    index.indexed_count = ~count;
    if (count < 0 || count > MAX_TRANSITIONS) return;
    if (rules->default_type < 0 || rules->default_type >= MAX_TYPES) return;
    const time_t* times = rules->transition_times;
    // A zone file's times are taken as written; out of order, only the binary
    // search gives the answers it always gave.
    for (int k = 1; k < count; ++k) {
        if (times[k] < times[k - 1]) return;
    }

    const local_time_type& default_type = rules->types[rules->default_type];
    int min_offset = default_type.utc_offset;
    int max_offset = default_type.utc_offset;
    int seen_flags = default_type.is_dst != 0 ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        const local_time_type& type = rules->types[rules->transition_types[k]];
        min_offset = type.utc_offset < min_offset ? type.utc_offset : min_offset;
        max_offset = type.utc_offset > max_offset ? type.utc_offset : max_offset;
        seen_flags |= type.is_dst != 0 ? 2 : 1;
    }
    index.min_offset = min_offset;
    index.max_offset = max_offset;
    index.missing_flags = 3 & ~seen_flags;

    // Transition k is the first at or after the start of every bucket after
    // the one holding transition k - 1, up to the one holding it.
    std::uint16_t* first = index.first_at_or_after;
    int bucket = 0;
    for (int k = 0; k < count; ++k) {
        const int holding = int(times[k] >> INDEX_BUCKET_BITS);
        for (; bucket <= holding; ++bucket) first[bucket] = std::uint16_t(k);
    }
    for (; bucket <= INDEX_BUCKETS; ++bucket) first[bucket] = std::uint16_t(count);
    index.indexed_count = count;
}

int type_index_by_search(const zone_rules& rules, time_t instant) {
    if (rules.transition_count == 0 || instant < rules.transition_times[0]) {
        return rules.default_type;
    }
    // The last transition at or before the instant.
    int lo = 1;
    int hi = rules.transition_count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (instant < rules.transition_times[mid]) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return rules.transition_types[lo - 1];
}

}  // namespace ztime
