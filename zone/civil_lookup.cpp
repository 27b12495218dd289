// The answers of a local reading and the transitions around an instant,
// over the transitions that change what a reading shows.
#include "zone/civil_lookup.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "zone/calendar.h"
#include "zone/transition_index.h"

namespace ztime {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t LAST_INSTANT = 4294967295;

// How many transitions lie at or before instant.
int count_through(const zone_rules& rules, time_t instant) {
    if (index_in_force(rules)) return transitions_through(rules, instant);
    const time_t* times = rules.transition_times;
    return int(std::upper_bound(times, times + rules.transition_count, instant) - times);
}

// The same for any signed count: none before the range, all after it.
int count_through_seconds(const zone_rules& rules, std::int64_t seconds) {
    if (seconds < 0) return 0;
    if (seconds > LAST_INSTANT) return rules.transition_count;
    return count_through(rules, time_t(seconds));
}

// The type in force before every transition: the default type, or the
// type of the entry the reader moved to instant 0, which stands for the
// time before the range.
bool start_was_moved(const zone_rules& rules) {
    return rules.start_moved && rules.transition_count > 0 && rules.transition_times[0] == 0;
}

int initial_type(const zone_rules& rules) {
    return start_was_moved(rules) ? rules.transition_types[0] : rules.default_type;
}

int type_before(const zone_rules& rules, int k) {
    return k == 0 ? rules.default_type : rules.transition_types[k - 1];
}

// Whether entry k changes what a reading shows.
bool is_transition(const zone_rules& rules, int k) {
    if (k == 0 && start_was_moved(rules)) return false;
    return !same_reading_type(rules, type_before(rules, k), rules.transition_types[k]);
}

int type_at_seconds(const zone_rules& rules, std::int64_t seconds) {
    int through = count_through_seconds(rules, seconds);
    return through == 0 ? initial_type(rules) : rules.transition_types[through - 1];
}

int offset_of(const zone_rules& rules, int type) { return rules.types[type].utc_offset; }

// The leap seconds inserted by instant: the newest record at or before it.
std::int64_t correction_at(const zone_rules& rules, std::int64_t instant) {
    for (int i = rules.leap_count - 1; i >= 0; --i) {
        if (std::int64_t(rules.leaps[i].leap_time) <= instant) return rules.leaps[i].correction;
    }
    return 0;
}

// The instant that reads local_seconds under offset: a local reading is the
// instant plus the offset less the leap seconds inserted by then, so the
// instant is the reading less the offset plus the correction in force at
// that very instant (a second step settles one that crosses a record).
std::int64_t instant_under(const zone_rules& rules, std::int64_t local_seconds, int offset) {
    const std::int64_t plain = local_seconds - offset;
    if (rules.leap_count == 0) return plain;
    return plain + correction_at(rules, plain + correction_at(rules, plain));
}

// An instant that reads the wanted local count, with its type and the
// entry that ends the span it lies in (-1: none in the window).
struct candidate {
    std::int64_t instant;
    int type;
    int ending_entry;
};

}  // namespace

bool same_reading_type(const zone_rules& rules, int first, int second) {
    if (first == second) return true;
    const local_time_type& a = rules.types[first];
    const local_time_type& b = rules.types[second];
    return a.utc_offset == b.utc_offset && a.is_dst == b.is_dst &&
           std::strcmp(rules.abbrevs + a.abbrev_index, rules.abbrevs + b.abbrev_index) == 0;
}

std::int64_t civil_seconds(const tm& reading) {
    std::int64_t months = (std::int64_t(reading.tm_year) + 1900) * 12 + reading.tm_mon;
    std::int64_t year = months >= 0 ? months / 12 : -1 - (-1 - months) / 12;
    int month = int(months - year * 12);
    // Far outside any instant either way: kept within the calendar's years.
    year = std::clamp<std::int64_t>(year, INT_MIN / 2, INT_MAX / 2);
    std::int64_t days = calendar::days_from_civil(year, month, 1) + reading.tm_mday - 1;
    return days * SECONDS_PER_DAY + std::int64_t(reading.tm_hour) * 3600 +
           std::int64_t(reading.tm_min) * 60 + reading.tm_sec;
}

civil_answer look_up_civil(const zone_rules& rules, std::int64_t local_seconds) {
    int min_offset = rules.index.min_offset;
    int max_offset = rules.index.max_offset;
    if (!index_in_force(rules)) {
        min_offset = max_offset = rules.types[0].utc_offset;
        for (int t = 1; t < rules.type_count; ++t) {
            min_offset = std::min(min_offset, rules.types[t].utc_offset);
            max_offset = std::max(max_offset, rules.types[t].utc_offset);
        }
    }
    // Only instants from first to last can read local_seconds: the spans
    // there are walked one by one, each asked for its instant. Leap seconds
    // widen the window by the largest correction.
    std::int64_t widest = 0;
    for (int i = 0; i < rules.leap_count; ++i) {
        std::int64_t size = rules.leaps[i].correction;
        widest = std::max(widest, size < 0 ? -size : size);
    }
    const std::int64_t first = local_seconds - max_offset - widest;
    const std::int64_t last = local_seconds - min_offset + widest;
    candidate found[2];
    int found_count = 0;
    int gap_entry = -1;
    int gap_before = 0;
    int current = type_at_seconds(rules, first);
    std::int64_t span_start = INT64_MIN;
    for (int k = count_through_seconds(rules, first);
         k < rules.transition_count && std::int64_t(rules.transition_times[k]) <= last; ++k) {
        if (!is_transition(rules, k)) continue;
        const std::int64_t when = rules.transition_times[k];
        const int next = rules.transition_types[k];
        const std::int64_t instant =
            instant_under(rules, local_seconds, offset_of(rules, current));
        if (instant >= span_start && instant < when && found_count < 2) {
            found[found_count++] = candidate{instant, current, k};
        }
        const std::int64_t leaps_then = correction_at(rules, when);
        if (gap_entry < 0 && when + offset_of(rules, current) - leaps_then <= local_seconds &&
            local_seconds < when + offset_of(rules, next) - leaps_then) {
            gap_entry = k;
            gap_before = current;
        }
        span_start = when;
        current = next;
    }
    const std::int64_t instant = instant_under(rules, local_seconds, offset_of(rules, current));
    if (instant >= span_start && found_count < 2) {
        found[found_count++] = candidate{instant, current, -1};
    }

    civil_answer answer{};
    if (found_count == 2) {
        answer.kind = civil_answer_kind::repeated;
        answer.pre = found[0].instant;
        answer.trans = rules.transition_times[found[0].ending_entry];
        answer.post = found[1].instant;
        answer.type_before = found[0].type;
        answer.type_after = found[1].type;
    } else if (found_count == 0 && gap_entry >= 0) {
        const int after = rules.transition_types[gap_entry];
        answer.kind = civil_answer_kind::skipped;
        answer.pre = instant_under(rules, local_seconds, offset_of(rules, gap_before));
        answer.trans = rules.transition_times[gap_entry];
        answer.post = instant_under(rules, local_seconds, offset_of(rules, after));
        answer.type_before = gap_before;
        answer.type_after = after;
    } else {
        // One answer (or, for a record out of order, the last span's).
        const candidate only = found_count == 1 ? found[0] : candidate{instant, current, -1};
        answer.kind = civil_answer_kind::unique;
        answer.pre = answer.trans = answer.post = only.instant;
        answer.type_before = answer.type_after = only.type;
    }
    return answer;
}

std::optional<time_t> chosen_instant(const civil_answer& answer, civil_choice choice) {
    if (int(choice) < 0 || int(choice) > int(civil_choice::reject)) return std::nullopt;
    std::int64_t seconds = answer.pre;
    if (answer.kind != civil_answer_kind::unique) {
        // In a gap pre is the later instant and post the earlier; in a fold
        // the other way round.
        const bool gap = answer.kind == civil_answer_kind::skipped;
        switch (choice) {
            case civil_choice::compatible: seconds = answer.pre; break;
            case civil_choice::earlier: seconds = gap ? answer.post : answer.pre; break;
            case civil_choice::later: seconds = gap ? answer.pre : answer.post; break;
            case civil_choice::reject: return std::nullopt;
        }
    }
    return instant_from_seconds(seconds);
}

int next_transition(const zone_rules& rules, time_t instant, transition_answer* found) {
    for (int k = count_through(rules, instant); k < rules.transition_count; ++k) {
        if (!is_transition(rules, k)) continue;
        *found = transition_answer{rules.transition_times[k], type_before(rules, k),
                                   rules.transition_types[k]};
        return 1;
    }
    return 0;
}

int previous_transition(const zone_rules& rules, time_t instant, transition_answer* found) {
    if (instant == 0) return 0;
    for (int k = count_through(rules, instant - 1) - 1; k >= 0; --k) {
        if (!is_transition(rules, k)) continue;
        *found = transition_answer{rules.transition_times[k], type_before(rules, k),
                                   rules.transition_types[k]};
        return 1;
    }
    return 0;
}

}  // namespace ztime
