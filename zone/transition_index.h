// Where an instant falls among a rule set's transitions: through the index
// each rule set carries, or by binary search when the index is not in force.
#ifndef ZTIME_ZONE_TRANSITION_INDEX_H
#define ZTIME_ZONE_TRANSITION_INDEX_H

#include <cstdint>

#include "zone/zone_rules.h"

namespace ztime {

// Builds rules->index from the transitions, the types and the default type
// as they stand. Every builder of a rule set calls it when it is done, but
// for a step inside another (a zone file's footer, the "posixrules" a TZ
// string reads), whose record the outer step takes apart before it indexes
// its own. On a record that breaks the rules' limits it leaves an index
// that is not in force, so lookups search.
void index_transitions(zone_rules* rules);

// The index describes the transitions as they are.
inline bool index_in_force(const zone_rules& rules) {
    return rules.index.indexed_count == rules.transition_count;
}

// For an index in force: how many transitions lie at or before instant, which
// is also the position of the first one after it. The transitions before the
// bucket's first are all earlier than instant, those from the next bucket's
// first on all later, so only the bucket's own are looked at.
inline int transitions_through(const zone_rules& rules, time_t instant) {
    const std::uint16_t* first = rules.index.first_at_or_after + (instant >> INDEX_BUCKET_BITS);
    int lo = first[0];
    int hi = first[1];
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        bool later = rules.transition_times[mid] > instant;
        hi = later ? mid : hi;
        lo = later ? lo : mid + 1;
    }
    return lo;
}

// The type in force at instant by binary search over count transitions,
// their times in any order: default_type before the first, else the type of
// the last one the search finds at or before instant.
inline int type_index_searched(const time_t* times, const unsigned char* types, int count,
                               int default_type, time_t instant) {
    if (count == 0 || instant < times[0]) return default_type;
    int lo = 1;
    int hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (instant < times[mid]) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return types[lo - 1];
}

// The type in force at instant by binary search over the transitions: the
// lookup for a record whose index is not in force, and the tests' reference.
int type_index_by_search(const zone_rules& rules, time_t instant);

// One past the last instant, where the last span ends.
constexpr std::uint64_t SPAN_INSTANT_COUNT = std::uint64_t(1) << 32;

// The type in force at an instant and the instants that share it, as the
// lookup finds it: start <= instant < end.
struct instant_span {
    std::uint64_t start;
    std::uint64_t end;
    int type_index;
};

// For an index in force: the span between the transitions around instant.
inline instant_span indexed_span_at(const zone_rules& rules, time_t instant) {
    const int through = transitions_through(rules, instant);
    const time_t* times = rules.transition_times;
    instant_span span;
    span.start = through == 0 ? 0 : times[through - 1];
    span.end = through == rules.transition_count ? SPAN_INSTANT_COUNT : times[through];
    span.type_index = through == 0 ? rules.default_type : rules.transition_types[through - 1];
    return span;
}

// For any record, its times in order or not: the instants that the lookup
// of instant's type sends down the same steps, which all take its type.
// With times out of order these spans still tile the range in order (the
// binary search's leaves, left to right), some empty: they are what
// type_index_at reads, so every answer about transitions follows them.
instant_span span_at(const zone_rules& rules, time_t instant);

}  // namespace ztime

#endif  // ZTIME_ZONE_TRANSITION_INDEX_H
