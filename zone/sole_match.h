// The spans between transitions, and the bisection ended on a sole match:
// which probes it makes, and what they write to tzname, without making them.
#ifndef ZTIME_ZONE_SOLE_MATCH_H
#define ZTIME_ZONE_SOLE_MATCH_H

#include <cstdint>

#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

constexpr std::uint64_t SPAN_INSTANT_COUNT = std::uint64_t(1) << 32;

// The type in force at an instant and the instants that share it: those
// between the transitions around it.
struct type_span {
    std::uint64_t start;
    std::uint64_t end;  // one past the last
    int type_index;
};

// For a rule set whose index is in force.
inline type_span span_at(const zone_rules& rules, time_t t) {
    const int through = transitions_through(rules, t);
    const time_t* times = rules.transition_times;
    type_span span;
    span.start = through == 0 ? 0 : times[through - 1];
    span.end = through == rules.transition_count ? SPAN_INSTANT_COUNT : times[through];
    span.type_index = through == 0 ? rules.default_type : rules.transition_types[through - 1];
    return span;
}

// For a wanted count that one instant alone reads, with every earlier
// instant reading less and every later one more: that instant and its span
// (nonzero), else 0. For a rule set whose index is in force and whose leap
// records correct nothing.
int find_sole_match(const zone_rules& rules, std::int64_t wanted_count, time_t* match,
                    type_span* match_span);

// tzname as the bisection's probes leave it when they end on a sole match.
void publish_as_probed(const zone_rules& rules, char** published_names, time_t match,
                       const type_span& match_span);

// The bisection's probes toward a sole match before its bounds both lie
// inside the match's span, oldest first, into probes (room for 64).
// Returns how many.
int probes_outside(time_t match, const type_span& match_span, time_t* probes);

}  // namespace ztime

#endif  // ZTIME_ZONE_SOLE_MATCH_H
