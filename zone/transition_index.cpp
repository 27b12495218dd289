// The transition index of a rule set, and the binary search it stands in for.
#include "zone/transition_index.h"

#include <cstring>

namespace ztime {

namespace {

// Entries of the index are written sixteen at a time, as four words of four:
// the buckets between two transitions are mostly fewer than that, so one
// round of stores does.
constexpr int ENTRIES_PER_STORE = 16;

void store_entries(std::uint16_t* entries, std::uint64_t four_positions) {
    for (int word = 0; word < 4; ++word) {
        std::memcpy(entries + 4 * word, &four_positions, sizeof four_positions);
    }
}

constexpr std::uint64_t four_of(int position) {
    return std::uint64_t(std::uint16_t(position)) * 0x0001000100010001u;
}

}  // namespace

void index_transitions(zone_rules* rules) {
    transition_index& index = rules->index;
    const int count = rules->transition_count;
    // Not in force until the record has passed every check below.
    index.indexed_count = ~count;
    if (count < 0 || count > MAX_TRANSITIONS) return;
    const int type_count = rules->type_count;
    if (type_count < 1 || type_count > MAX_TYPES) return;
    if (rules->default_type < 0 || rules->default_type >= type_count) return;

    // Transition k is the first at or after the start of every bucket after
    // the one holding transition k - 1, up to the one holding it. Entries
    // past that are written too, and rewritten by the transitions after.
    const time_t* times = rules->transition_times;
    std::uint16_t* first = index.first_at_or_after;
    int bucket = 0;
    time_t previous = 0;
    bool ascending = true;
    int last_type = 0;
    for (int k = 0; k < count; ++k) {
        const time_t time = times[k];
        ascending &= time >= previous;
        previous = time;
        last_type = rules->transition_types[k] > last_type ? rules->transition_types[k] : last_type;
        const std::uint64_t positions = four_of(k);
        store_entries(first + bucket, positions);
        const int holding = int(time >> INDEX_BUCKET_BITS);
        for (int more = bucket + ENTRIES_PER_STORE; more <= holding; more += ENTRIES_PER_STORE) {
            store_entries(first + more, positions);
        }
        bucket = holding >= bucket ? holding + 1 : bucket;
    }
    for (; bucket <= INDEX_BUCKETS; bucket += ENTRIES_PER_STORE) {
        store_entries(first + bucket, four_of(count));
    }
    // A zone file's times are taken as written; out of order, only the
    // binary search gives the answers it always gave.
    if (!ascending || last_type >= type_count) return;

    // Over every type, a bound for those a lookup can find.
    int min_offset = rules->types[0].utc_offset;
    int max_offset = min_offset;
    int seen_flags = 0;
    for (int t = 0; t < type_count; ++t) {
        const local_time_type& type = rules->types[t];
        min_offset = type.utc_offset < min_offset ? type.utc_offset : min_offset;
        max_offset = type.utc_offset > max_offset ? type.utc_offset : max_offset;
        seen_flags |= type.is_dst != 0 ? 2 : 1;
    }
    index.min_offset = min_offset;
    index.max_offset = max_offset;
    index.missing_flags = 3 & ~seen_flags;
    index.indexed_count = count;
}

instant_span span_at(const zone_rules& rules, time_t instant) {
    if (index_in_force(rules)) return indexed_span_at(rules, instant);
    const time_t* times = rules.transition_times;
    const int count = rules.transition_count;
    if (count == 0 || instant < times[0]) {
        return instant_span{0, count == 0 ? SPAN_INSTANT_COUNT : times[0], rules.default_type};
    }
    // type_index_by_search's steps, each narrowing the instants that take them.
    std::uint64_t start = times[0];
    std::uint64_t end = SPAN_INSTANT_COUNT;
    int lo = 1;
    int hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (instant < times[mid]) {
            hi = mid;
            end = times[mid] < end ? times[mid] : end;
        } else {
            lo = mid + 1;
            start = times[mid] > start ? times[mid] : start;
        }
    }
    return instant_span{start, end, rules.transition_types[lo - 1]};
}

int type_index_by_search(const zone_rules& rules, time_t instant) {
    return type_index_searched(rules.transition_times, rules.transition_types,
                               rules.transition_count, rules.default_type, instant);
}

}  // namespace ztime
