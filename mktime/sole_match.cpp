// Whether a failed search can write a flag at all, from the probes the
// bisection makes toward a sole match (mktime/sole_match.h).
#include <cstdint>

#include "mktime/search_steps.h"
#include "mktime/sole_match.h"

namespace ztime {

namespace {

constexpr std::uint64_t INSTANT_COUNT = SPAN_INSTANT_COUNT;

}  // namespace

flag_reach flag_reach_of(const zone_rules& rules) {
    flag_reach reach;
    const time_t* times = rules.transition_times;
    for (int k = 0; k <= rules.transition_count; ++k) {
        const std::int64_t start = k == 0 ? 0 : times[k - 1];
        const std::int64_t end = k == rules.transition_count ? std::int64_t(INSTANT_COUNT) : times[k];
        if (start >= end) continue;
        const int type_index = k == 0 ? rules.default_type : rules.transition_types[k - 1];
        const int is_dst = rules.types[type_index].is_dst;
        if (start < reach.first[is_dst]) reach.first[is_dst] = start;
        if (end - 1 > reach.last[is_dst]) reach.last[is_dst] = end - 1;
    }
    return reach;
}

bool search_may_write(const zone_rules& rules, const flag_reach& reach, std::int64_t wanted_count,
                      int wanted_is_dst, int needed) {
    if (leaps_correct(rules) || !index_in_force(rules)) return true;
    time_t match = 0;
    type_span span{1, 0, 0};
    if (!find_sole_match(rules, wanted_count, &match, &span)) return true;
    const auto reaches = [&reach, needed](std::int64_t first, std::int64_t last) {
        for (int is_dst = 0; is_dst < 2; ++is_dst) {
            if ((needed & (1 << is_dst)) != 0 && first <= reach.last[is_dst] &&
                last >= reach.first[is_dst]) {
                return true;
            }
        }
        return false;
    };
    // The probes inside the match's span are of its type.
    const int match_is_dst = rules.types[span.type_index].is_dst;
    if ((needed & (1 << match_is_dst)) != 0) return true;
    time_t probes[64];  // a probe halves the range or narrows it by one: at most 35
    const int probe_count = probes_outside(match, span, probes);
    for (int k = 0; k < probe_count; ++k) {
        if (reaches(probes[k], probes[k])) return true;
    }
    // A search that meets the flag succeeds and writes its final reading.
    if (wanted_is_dst < 0 || wanted_is_dst == match_is_dst) return true;
    // The daylight hunt from the match: its probes lie within the offsets'
    // spread of it, wrapped as they are.
    const std::int64_t spread = std::int64_t(rules.index.max_offset) - rules.index.min_offset;
    const std::int64_t first = std::int64_t(match) - spread;
    const std::int64_t last = std::int64_t(match) + spread;
    const std::int64_t instants = std::int64_t(INSTANT_COUNT);
    if (last - first + 1 >= instants) return true;
    if (first < 0) return reaches(0, last) || reaches(first + instants, instants - 1);
    if (last >= instants) return reaches(first, instants - 1) || reaches(0, last - instants);
    return reaches(first, last);
}

}  // namespace ztime
