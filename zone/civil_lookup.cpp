// The answers of a local reading and the transitions around an instant,
// over the transitions that change what a reading shows.
#include "zone/civil_lookup.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "zone/calendar.h"
#include "zone/leap_seconds.h"
#include "zone/transition_index.h"

namespace ztime {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t LAST_INSTANT = 4294967295;

// Instants from start that read alike and rise one by one: one type in
// force (the span of the type lookup, transition_index.h) and one leap
// correction, or the one instant of an inserted second. A reading of an
// instant of the piece is the instant plus shift, as to_local shows it
// once its fields carry (second 60 into the next minute).
struct reading_piece {
    std::int64_t start;
    std::int64_t end;  // one past the last
    std::int64_t correction;
    std::int64_t shift;
    int type;
    int hit;  // as find_leap_second's: the piece is the one instant start
};

std::int64_t second_of_minute(std::int64_t count) { return ((count % 60) + 60) % 60; }

// The piece from instant on, to the end of its span or the next leap
// record's time, whichever comes first: the leap records in any order, as
// split_instant takes them.
__attribute__((always_inline)) inline reading_piece piece_from(const zone_rules& rules, time_t instant) {
    const instant_span span = span_at(rules, instant);
    reading_piece piece{instant, std::int64_t(span.end), 0, 0, span.type_index, 0};
    if (rules.leap_count > 0) {
        const leap_second_state leap = find_leap_second(instant, rules);
        piece.correction = leap.correction;
        piece.hit = leap.hit;
        if (leap.hit != 0) {
            piece.end = std::int64_t(instant) + 1;
        } else {
            for (int i = 0; i < rules.leap_count; ++i) {
                const std::int64_t when = rules.leaps[i].leap_time;
                if (when > std::int64_t(instant) && when < piece.end) piece.end = when;
            }
        }
    }
    piece.shift = std::int64_t(rules.types[piece.type].utc_offset) - piece.correction + piece.hit;
    return piece;
}

// The type in force before the range: the default type, the type before
// the first transition, or the type of the entry the reader moved to
// instant 0, which stands for the time before 1970.
int type_before_range(const zone_rules& rules) {
    const bool moved = rules.start_moved && rules.transition_count > 0 && rules.transition_times[0] == 0;
    return moved ? rules.transition_types[0] : rules.default_type;
}

// The readings of the instants before the range, under that type and no
// correction, and after it, those of the last instant carried on.
reading_piece piece_before_range(const zone_rules& rules) {
    const int type = type_before_range(rules);
    return reading_piece{INT64_MIN / 2, 0, 0, rules.types[type].utc_offset, type, 0};
}

reading_piece piece_after_range(const zone_rules& rules) {
    reading_piece piece = piece_from(rules, time_t(LAST_INSTANT));
    piece.start = LAST_INSTANT + 1;
    piece.end = INT64_MAX / 2;
    piece.shift -= piece.hit;
    piece.hit = 0;
    return piece;
}

// Whether a piece's inserted second shows second 60 or more: its reading
// is then one of its own, which only a reading with that second names.
bool shows_own_second(const reading_piece& piece) {
    if (piece.hit == 0) return false;
    const std::int64_t shown = piece.start + piece.shift;
    return second_of_minute(shown - piece.hit) + piece.hit > 59;
}

// The least and greatest shift any instant can have, and the most an
// inserted second adds: an instant whose reading is a count lies within
// these of it.
struct shift_bounds {
    std::int64_t least;
    std::int64_t most;
};

shift_bounds bounds_of(const zone_rules& rules) {
    std::int64_t least_offset = rules.index.min_offset;
    std::int64_t most_offset = rules.index.max_offset;
    if (!index_in_force(rules)) {
        least_offset = most_offset = rules.types[0].utc_offset;
        for (int t = 1; t < rules.type_count; ++t) {
            least_offset = std::min<std::int64_t>(least_offset, rules.types[t].utc_offset);
            most_offset = std::max<std::int64_t>(most_offset, rules.types[t].utc_offset);
        }
    }
    std::int64_t least_correction = 0;
    std::int64_t most_correction = 0;
    for (int i = 0; i < rules.leap_count; ++i) {
        least_correction = std::min(least_correction, rules.leaps[i].correction);
        most_correction = std::max(most_correction, rules.leaps[i].correction);
    }
    // A run of inserted seconds is at most one second for each record.
    return shift_bounds{least_offset - most_correction,
                        most_offset - least_correction + rules.leap_count};
}

// What the walk over a reading's window found: the first and the last
// instant that read it, where the first one's run of alike readings ends,
// and the first place the readings jump over it. Only the fields the
// answers take are kept, so that a lookup costs little stack.
struct window_walk {
    int count = 0;
    std::int64_t first = 0;
    int first_type = 0;
    std::int64_t first_correction = 0;
    std::int64_t first_run_end = 0;  // INT64_MAX while the walk is still in that run
    std::int64_t last = 0;
    int last_type = 0;
    std::int64_t jump = INT64_MIN;  // the first instant past the piece before the jump
    int before_type = 0;
    int after_type = 0;
    std::int64_t before_shift = 0;
    std::int64_t after_shift = 0;
    int previous_type = 0;
    std::int64_t previous_shift = 0;
    std::int64_t previous_end = INT64_MIN;  // no piece met yet

    void meet(const zone_rules& rules, const reading_piece& piece, std::int64_t wanted) {
        if (count > 0 && first_run_end == INT64_MAX &&
            (piece.hit != 0 || piece.correction != first_correction ||
             !same_reading_type(rules, first_type, piece.type))) {
            first_run_end = piece.start;
        }
        if (previous_end != INT64_MIN && jump == INT64_MIN &&
            previous_end - 1 + previous_shift < wanted && wanted < piece.start + piece.shift) {
            // At the end of the piece before: an inserted second passed over
            // between the two is where the readings jump.
            jump = previous_end;
            before_type = previous_type;
            before_shift = previous_shift;
            after_type = piece.type;
            after_shift = piece.shift;
        }
        const std::int64_t instant = wanted - piece.shift;
        if (instant >= piece.start && instant < piece.end) {
            if (count == 0) {
                first = instant;
                first_type = piece.type;
                // An inserted second is a run of its own.
                first_correction = piece.hit != 0 ? INT64_MIN : piece.correction;
                first_run_end = INT64_MAX;
            }
            last = instant;
            last_type = piece.type;
            ++count;
        }
        previous_type = piece.type;
        previous_shift = piece.shift;
        previous_end = piece.end;
    }

    // An inserted second that shows a second of its own ends the run of
    // alike readings, and is passed over otherwise.
    void pass_over(const reading_piece& piece) {
        if (count > 0 && first_run_end == INT64_MAX) first_run_end = piece.start;
    }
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

civil_answer look_up_civil(const zone_rules& rules, std::int64_t local_seconds, int second) {
    civil_answer answer{};
    // A reading at second 60 or more that an inserted second shows names it
    // alone (the earliest, should a hostile file show one twice).
    if (second > 59) {
        bool named = false;
        for (int i = 0; i < rules.leap_count; ++i) {
            const reading_piece piece = piece_from(rules, rules.leaps[i].leap_time);
            const std::int64_t shown = piece.start + piece.shift;
            if (!shows_own_second(piece) || shown != local_seconds) continue;
            if (second_of_minute(shown - piece.hit) + piece.hit != second) continue;
            if (!named || piece.start < answer.pre) {
                answer.pre = answer.trans = answer.post = piece.start;
                answer.type_before = answer.type_after = piece.type;
                named = true;
            }
        }
        if (named) return answer;
    }
    // Every instant that reads local_seconds lies from first to last: the
    // pieces there are walked in order, each asked for its instant, and the
    // range's ends carried on beyond it.
    const shift_bounds shifts = bounds_of(rules);
    const std::int64_t first = local_seconds - shifts.most;
    const std::int64_t last = local_seconds - shifts.least;
    window_walk walk;
    if (first < 0) walk.meet(rules, piece_before_range(rules), local_seconds);
    for (std::int64_t at = std::max<std::int64_t>(first, 0); at <= std::min(last, LAST_INSTANT);) {
        const reading_piece piece = piece_from(rules, time_t(at));
        if (shows_own_second(piece)) {
            walk.pass_over(piece);
        } else {
            walk.meet(rules, piece, local_seconds);
        }
        at = piece.end;
    }
    if (last > LAST_INSTANT) {
        walk.meet(rules, piece_after_range(rules), local_seconds);
    }
    if (walk.count >= 2) {
        answer.kind = civil_answer_kind::repeated;
        answer.pre = walk.first;
        answer.trans = walk.first_run_end;
        answer.post = walk.last;
        answer.type_before = walk.first_type;
        answer.type_after = walk.last_type;
    } else if (walk.count == 0 && walk.jump != INT64_MIN) {
        answer.kind = civil_answer_kind::skipped;
        answer.pre = local_seconds - walk.before_shift;
        answer.trans = walk.jump;
        answer.post = local_seconds - walk.after_shift;
        answer.type_before = walk.before_type;
        answer.type_after = walk.after_type;
    } else {
        // One answer; with none and no jump (which the window rules out),
        // the reading under the last piece met.
        const std::int64_t only = walk.count == 1 ? walk.first : local_seconds - walk.previous_shift;
        answer.kind = civil_answer_kind::unique;
        answer.pre = answer.trans = answer.post = only;
        answer.type_before = answer.type_after = walk.count == 1 ? walk.first_type : walk.previous_type;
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
    // The spans tile the range in order: a transition is where two of them
    // meet and their types read differently.
    instant_span span = span_at(rules, instant);
    while (span.end < SPAN_INSTANT_COUNT) {
        const instant_span after = span_at(rules, time_t(span.end));
        if (!same_reading_type(rules, span.type_index, after.type_index)) {
            *found = transition_answer{time_t(span.end), span.type_index, after.type_index};
            return 1;
        }
        span = after;
    }
    return 0;
}

int previous_transition(const zone_rules& rules, time_t instant, transition_answer* found) {
    if (instant == 0) return 0;
    instant_span span = span_at(rules, instant - 1);
    while (span.start > 0) {
        const instant_span before = span_at(rules, time_t(span.start - 1));
        if (!same_reading_type(rules, before.type_index, span.type_index)) {
            *found = transition_answer{time_t(span.start), before.type_index, span.type_index};
            return 1;
        }
        span = before;
    }
    // At instant 0, a change from the type before the range.
    const int before = type_before_range(rules);
    if (same_reading_type(rules, before, span.type_index)) return 0;
    *found = transition_answer{0, before, span.type_index};
    return 1;
}

}  // namespace ztime
