// The bisection ended on a sole match: where it ends, which probes it makes,
// and what they write to tzname, without making them.
#ifndef ZTIME_ZONE_SOLE_MATCH_H
#define ZTIME_ZONE_SOLE_MATCH_H

#include <cstdint>

#include "mktime/mktime.h"
#include "zone/hot_inline.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

// Inline: the search's pass makes these once each, and a call across files
// costs it a tenth of its instructions.

// The bisection's probe at a level (32 for the first, each level halving a
// range about 2^level wide), when every probe compares as its instant
// compares with match, for match below MKTIME_FAILURE and a level the
// bisection reaches. While match lies below 2^level - 1 the range is
// 0..2^level - 1; after that the ranges are the blocks of 2^level instants,
// shifted down by two, that hold match (a bound one higher, left from the
// ranges that began at 0, halves to the same). The tests hold these to the
// bisection itself.
inline time_t probe_at_level(time_t match, int level) {
    const std::uint64_t half = std::uint64_t(1) << (level - 1);
    if (match < 2 * half - 1) return time_t(half - 1);
    const std::uint64_t base = (std::uint64_t(match) + 1) >> level << level;
    return time_t(base + half - 2);
}

// The level whose probe is match, or 0 when match is met only once the
// range is three instants or fewer: a probe 2^k - 1 while the ranges begin
// at 0, else the level one above the lowest set bit of match + 2.
inline int match_level(time_t match) {
    int level = 0;
    const std::uint64_t after = std::uint64_t(match) + 1;
    if ((after & (after - 1)) == 0) {
        const int k = __builtin_ctzll(after);
        if (k >= 1 && k <= 31 && probe_at_level(match, k + 1) == match) level = k + 1;
    }
    const int grid_level = __builtin_ctzll(std::uint64_t(match) + 2) + 1;
    if (grid_level >= 2 && grid_level <= 32 && grid_level > level &&
        probe_at_level(match, grid_level) == match) {
        level = grid_level;
    }
    return level;
}


// Reading counts of instants in a span rise one by one, so a span reads
// below the wanted count throughout, reaches it at one instant, or reads
// above it throughout. When the spans read below up to one that reaches it,
// and above from there on, that instant is the only match, every earlier
// instant reads less and every later one more: the bisection, whatever
// its probes, ends there, each probe comparing as its instant compares with
// the match. Only the instants from wanted_count - max_offset to
// wanted_count - min_offset can read within the offsets' spread of the
// wanted count, so only the spans there are looked at; those before read
// less, those after more. Gives 0 when there is no such match (a skipped or
// repeated reading, or spans out of that order), and the bisection is run.
// For a rule set whose index is in force and which has no leap records.
inline int find_sole_match(const zone_rules& rules, std::int64_t wanted_count, time_t* match,
                    instant_span* match_span) {
    // Today's zones put at most three spans within a day's spread of offsets.
    constexpr int SPANS_LOOKED_AT_MAX = 8;
    std::int64_t first = wanted_count - rules.index.max_offset;
    std::int64_t last = wanted_count - rules.index.min_offset;
    if (first < 0) first = 0;
    if (last > std::int64_t(MKTIME_FAILURE)) last = MKTIME_FAILURE;
    if (first > last) return 0;
    const time_t* times = rules.transition_times;
    int through = transitions_through(rules, time_t(first));
    int found = 0;
    for (int looked_at = 0; looked_at < SPANS_LOOKED_AT_MAX; ++looked_at, ++through) {
        instant_span span;
        span.start = through == 0 ? 0 : times[through - 1];
        span.end = through == rules.transition_count ? SPAN_INSTANT_COUNT : times[through];
        span.type_index = through == 0 ? rules.default_type : rules.transition_types[through - 1];
        if (span.start < span.end) {
            // The instant of this span's offset that would read the wanted count.
            std::int64_t reads_wanted = wanted_count - rules.types[span.type_index].utc_offset;
            if (reads_wanted >= std::int64_t(span.end)) {
                if (found) return 0;
            } else if (reads_wanted >= std::int64_t(span.start)) {
                if (found) return 0;
                found = 1;
                *match = time_t(reads_wanted);
                *match_span = span;
            } else if (!found) {
                return 0;
            }
        }
        if (span.end > std::uint64_t(last)) return found;
    }
    return 0;
}

// The bisection run toward match: its probes before its bounds are both
// inside the match's span, oldest first, into probes. Returns how many.
inline int probes_outside(time_t match, const instant_span& match_span, time_t* probes) {
    int probe_count = 0;
    time_t lo = 0;
    time_t hi = MKTIME_FAILURE;
    while (lo < match_span.start || hi >= match_span.end) {
        time_t t = lo / 2 + hi / 2;
        if (t < lo) {
            t = lo;
        } else if (t > hi) {
            t = hi;
        }
        if (t == match) break;
        probes[probe_count++] = t;
        const bool above = t > match;
        if (t == lo) {
            t = ++lo;
        } else if (t == hi) {
            t = --hi;
        }
        hi = above ? t : hi;
        lo = above ? lo : t;
    }
    return probe_count;
}

// tzname as the bisection's probes leave it when they end on a sole match:
// the match, probed last, wrote its own type's entry; the other entry was
// written last by the newest probe of a type with the other flag, which
// lies outside the match's span. A probe lies within 2^level + 1 instants
// of the match, so the levels below the span's reach are passed over, and
// the probes above are looked up newest first. Always inlined: the pass
// is too large for the compiler to take it in by itself, and the call
// costs the ordinary mktime a few per cent of its instructions.
ZTIME_HOT_INLINE void publish_as_probed(const zone_rules& rules, char** published_names,
                                        time_t match, const instant_span& match_span) {
    const local_time_type& match_type = rules.types[match_span.type_index];
    published_names[match_type.is_dst] = const_cast<char*>(rules.abbrevs + match_type.abbrev_index);
    const int other_flag = match_type.is_dst != 0 ? 0 : 1;
    if ((rules.index.missing_flags & (1 << other_flag)) != 0) return;
    // The nearest instants outside the span lie this far from the match.
    const std::uint64_t before = std::uint64_t(match) - match_span.start + 1;
    const std::uint64_t after = match_span.end - match;
    const std::uint64_t reach = before < after ? before : after;
    instant_span known = match_span;
    // Looks t up unless it lies in the span last looked up (its flag is
    // known then); true once it has the other flag.
    const auto has_other_flag = [&](time_t t) {
        if (t - known.start < known.end - known.start) return false;
        known = indexed_span_at(rules, t);
        const local_time_type& type = rules.types[known.type_index];
        if (type.is_dst != other_flag) return false;
        published_names[other_flag] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
        return true;
    };
    if (match == MKTIME_FAILURE || reach <= 3) {
        // The last narrow steps may leave the span: made one by one.
        time_t probes[64];  // a probe halves the range or narrows it by one: at most 35
        for (int i = probes_outside(match, match_span, probes) - 1; i >= 0; --i) {
            if (has_other_flag(probes[i])) return;
        }
        return;
    }
    // 2^level + 1 >= reach from this level on.
    const int reaching = 64 - __builtin_clzll(reach - 2);
    int level = reaching > 2 ? reaching : 2;
    // The bisection ends at the match's own level, and the levels below it
    // are never probed. Only a match on the grid of this level or one above
    // it, or one less than a power of two, can have its own level here or
    // above (see match_level).
    const std::uint64_t after_match = std::uint64_t(match) + 1;
    const std::uint64_t below_level = (std::uint64_t(1) << (level - 1)) - 1;
    if ((((after_match + 1) & below_level) == 0) | ((after_match & (after_match - 1)) == 0)) {
        const int met = match_level(match);
        level = met + 1 > level ? met + 1 : level;
    }
    // The levels of the shifted blocks, then those of the ranges from 0, as
    // probe_at_level gives them; half is 2^(level - 1), doubled with each.
    const int last_block_level = 63 - __builtin_clzll(after_match);
    const int block_limit = last_block_level < 32 ? last_block_level : 32;
    std::uint64_t half = std::uint64_t(1) << (level - 1);
    for (; level <= block_limit; ++level, half <<= 1) {
        if (has_other_flag(time_t((after_match & ~(2 * half - 1)) + half - 2))) return;
    }
    for (; level <= 32; ++level, half <<= 1) {
        if (has_other_flag(time_t(half - 1))) return;
    }
}

}  // namespace ztime

#endif  // ZTIME_ZONE_SOLE_MATCH_H
