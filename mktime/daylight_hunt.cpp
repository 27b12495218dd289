// The daylight hunt's shortcut: a hunt whose every probe must miss is known
// without its up to 128 x 128 probes, and so is what they write to tzname.
#include <climits>
#include <cstdint>

#include "mktime/search_steps.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"

namespace ztime {

namespace {

// The daylight hunt is a probe for every pair of a type with the wanted flag
// and one without, up to 128 x 128 of them; a few are simply made.
constexpr int HUNT_PAIRS_MADE_ANYWAY = 64;

int pairs_of_flags(const zone_rules& rules, int wanted_is_dst) {
    int with_flag = 0;
    for (int i = 0; i < rules.type_count; ++i) with_flag += rules.types[i].is_dst == wanted_is_dst;
    return with_flag * (rules.type_count - with_flag);
}

// Whether a span that holds some instant of first..last (within the
// instant range, first <= last) is of a type that passes test.
template <class Test>
bool some_span_within(const zone_rules& rules, std::int64_t first, std::int64_t last, Test test) {
    const time_t* times = rules.transition_times;
    for (int through = transitions_through(rules, time_t(first)); through <= rules.transition_count;
         ++through) {
        if (through > 0 && std::int64_t(times[through - 1]) > last) break;
        const bool empty = through > 0 && through < rules.transition_count &&
                           times[through - 1] == times[through];
        const int type_index = through == 0 ? rules.default_type : rules.transition_types[through - 1];
        if (!empty && test(rules.types[type_index])) return true;
    }
    return false;
}

// Whether some instant may read wanted_count under a type with the flag:
// false only when none does. An instant x reads it under a type of offset
// o only if x lies within the leap records' spread of wanted_count - o, in
// a span of a type with that offset and flag.
bool may_read_with_flag(const zone_rules& rules, std::int64_t wanted_count, int is_dst) {
    if (!index_in_force(rules)) return true;
    const leap_spread spread = spread_of(rules);
    for (int i = 0; i < rules.type_count; ++i) {
        const local_time_type& type = rules.types[i];
        if (type.is_dst != is_dst) continue;
        std::int64_t first = wanted_count - type.utc_offset + spread.min_correction - spread.max_hit;
        std::int64_t last = wanted_count - type.utc_offset + spread.max_correction;
        if (first < 0) first = 0;
        if (last > std::int64_t(MKTIME_FAILURE)) last = MKTIME_FAILURE;
        const auto same_type = [&type](const local_time_type& in_force) {
            return in_force.utc_offset == type.utc_offset && in_force.is_dst == type.is_dst;
        };
        if (first <= last && some_span_within(rules, first, last, same_type)) return true;
    }
    return false;
}

}  // namespace

// A hunt that cannot succeed: every probe it would make reads something
// else. Without leap records that correct, the hunt succeeds whenever some
// instant reads the wanted count with the wanted flag (the match's own type
// and that instant's type form one of its pairs), so this is the whole test.
bool hunt_is_vain(const zone_rules& rules, std::int64_t wanted_count, int wanted_is_dst) {
    return pairs_of_flags(rules, wanted_is_dst) > HUNT_PAIRS_MADE_ANYWAY &&
           !may_read_with_flag(rules, wanted_count, wanted_is_dst);
}

// tzname as a vain hunt from t leaves it: each entry written last by the
// newest probe of a type with its flag. Looked for from the last pair back;
// a flag in force nowhere within the probes' reach is not looked for.
void publish_vain_hunt(const zone_rules& rules, char** published_names, time_t t,
                       int wanted_is_dst) {
    std::int64_t with_min = INT64_MAX, with_max = INT64_MIN;
    std::int64_t without_min = INT64_MAX, without_max = INT64_MIN;
    for (int i = 0; i < rules.type_count; ++i) {
        const std::int64_t offset = rules.types[i].utc_offset;
        if (rules.types[i].is_dst == wanted_is_dst) {
            with_min = offset < with_min ? offset : with_min;
            with_max = offset > with_max ? offset : with_max;
        } else {
            without_min = offset < without_min ? offset : without_min;
            without_max = offset > without_max ? offset : without_max;
        }
    }
    // The probes' reach, t + the offset differences, wraps as the probes do.
    const std::int64_t width = (without_max - with_min) - (without_min - with_max);
    const std::int64_t instants = std::int64_t(MKTIME_FAILURE) + 1;
    std::int64_t first = (std::int64_t(t) + without_min - with_max) % instants;
    if (first < 0) first += instants;
    const std::int64_t last = first + width;
    int needed = 3;
    if (width < instants && index_in_force(rules)) {
        for (int is_dst = 0; is_dst < 2; ++is_dst) {
            const auto with_flag = [is_dst](const local_time_type& type) { return type.is_dst == is_dst; };
            const bool met = last < instants
                                 ? some_span_within(rules, first, last, with_flag)
                                 : some_span_within(rules, first, instants - 1, with_flag) ||
                                       some_span_within(rules, 0, last - instants, with_flag);
            if (!met) needed &= ~(1 << is_dst);
        }
    }
    for (int i = 0; i < rules.type_count && needed != 0; ++i) {
        if (rules.types[i].is_dst != wanted_is_dst) continue;
        for (int j = 0; j < rules.type_count && needed != 0; ++j) {
            if (rules.types[j].is_dst == wanted_is_dst) continue;
            const time_t moved = t + time_t(rules.types[j].utc_offset) - time_t(rules.types[i].utc_offset);
            const local_time_type& type = rules.types[type_index_at(rules, moved)];
            if ((needed & (1 << type.is_dst)) == 0) continue;
            needed &= ~(1 << type.is_dst);
            published_names[type.is_dst] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
        }
    }
}

}  // namespace ztime
