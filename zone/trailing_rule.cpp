// The trailing rule of a held rule set: inferred from the local dates of a
// record's last transitions, then checked by regenerating every change it
// is to stand for, so that a wrong guess costs bytes and never an answer.
#include "zone/trailing_rule.h"

#include "zone/calendar.h"

namespace ztime {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t LAST_INSTANT = 4294967295;
// The last year whose start lies in the range: the TZ-string expansion's.
constexpr int LAST_RULE_YEAR = 2106;
// A rule time lies within 167 hours of its day's midnight.
constexpr std::int64_t RULE_TIME_LIMIT = 167 * 3600;
// Held explicitly, the changes cost five bytes each; below this many the
// rule costs more than it saves.
constexpr int FEWEST_RULE_CHANGES = 6;

std::int64_t floor_days(std::int64_t seconds) {
    std::int64_t days = seconds / SECONDS_PER_DAY;
    return seconds % SECONDS_PER_DAY < 0 ? days - 1 : days;
}

std::int64_t year_start_of(int year) {
    return calendar::days_from_civil(year, 0, 1) * SECONDS_PER_DAY;
}

held_rule_date held_date_of(const rule_date& date) {
    return held_rule_date{date.time_of_day, std::uint16_t(date.day), std::uint8_t(date.kind),
                          std::uint8_t(date.month << 3 | date.week)};
}

// The year whose rule day a change at instant, on a clock of utc_offset
// (east), falls on when the rule's time of day is time_of_day.
int rule_year_of(std::int64_t instant, int utc_offset, int time_of_day) {
    return int(calendar::civil_from_days(floor_days(instant + utc_offset - time_of_day)).year);
}

// The rule dates whose time of day is days_back days (-7 to 7) more than
// local_seconds' and which name its reading: when the time lies within the
// limit, the month's weekday (its week, and the last week when it is the
// month's last such weekday), the Julian day (February 29 never counted)
// and the zero-based day of the year. Returns how many, at most 4.
constexpr int MOST_CANDIDATES_A_DAY = 4;

int candidate_dates(std::int64_t local_seconds, int days_back, rule_date* out) {
    const std::int64_t day = floor_days(local_seconds);
    const std::int64_t time_of_day = local_seconds - day * SECONDS_PER_DAY + days_back * SECONDS_PER_DAY;
    if (time_of_day < -RULE_TIME_LIMIT || time_of_day > RULE_TIME_LIMIT) return 0;
    const calendar::civil_date date = calendar::civil_from_days(day - days_back);
    const int is_leap = leap(int(date.year));
    const int tod = int(time_of_day);
    const int week = (date.mday - 1) / 7 + 1;
    int count = 0;
    out[count++] = rule_date{RULE_MONTH_WEEK_DAY, date.wday, week, date.month + 1, tod};
    if (week < 5 && date.mday + 7 > month_lengths[is_leap][date.month]) {
        out[count++] = rule_date{RULE_MONTH_WEEK_DAY, date.wday, 5, date.month + 1, tod};
    }
    if (!(date.month == 1 && date.mday == 29)) {
        const int julian = date.yday + 1 - (is_leap && date.yday >= 59 ? 1 : 0);
        out[count++] = rule_date{RULE_JULIAN_DAY, julian, 0, 0, tod};
    }
    out[count++] = rule_date{RULE_DAY_OF_YEAR, date.yday, 0, 0, tod};
    return count;
}

// How many of a slot's changes, from its last (at position last) back two
// at a time to no earlier than run_start, date regenerates, a year apart:
// the last one's year from its rule day, each one before it the year before.
int changes_matched(const zone_rules& rules, const rule_date& date, int clock, int last,
                    int run_start) {
    int year = rule_year_of(rules.transition_times[last], -clock, date.time_of_day);
    if (year > LAST_RULE_YEAR || year < 1) return 0;
    std::int64_t year_start = year_start_of(year);
    int matched = 0;
    for (int k = last; k >= run_start && year >= 1; k -= 2) {
        if (rule_instant_wide(year_start, year, date, clock) != rules.transition_times[k]) break;
        ++matched;
        --year;
        year_start -= std::int64_t(year_lengths[leap(year)]) * SECONDS_PER_DAY;
    }
    return matched;
}

// The run at the end of the transitions that alternates between two slots,
// each of one type, or of an early type up to some position and a late one
// of the same offset from there on. Sets the slots' types and where the late
// ones start (0 when no early ones differ); returns the run's first position.
int alternating_run(const zone_rules& rules, held_rule* rule, int* late_position) {
    const int count = rules.transition_count;
    const unsigned char* types = rules.transition_types;
    for (int slot = 0; slot < 2; ++slot) {
        rule->late_types[slot] = types[count - 1 - slot];
        rule->early_types[slot] = rule->late_types[slot];
    }
    bool switched = false;
    bool early_seen[2] = {false, false};
    *late_position = 0;
    int k = count - 1;
    for (; k >= 0; --k) {
        const int slot = (count - 1 - k) & 1;
        const int type = types[k];
        const bool same_offset =
            rules.types[type].utc_offset == rules.types[rule->late_types[slot]].utc_offset;
        if (!switched) {
            if (type == rule->late_types[slot]) continue;
            // Going back, the first type that differs ends the late ones.
            if (!same_offset) break;
            switched = true;
            *late_position = k + 1;
        }
        if (early_seen[slot]) {
            if (type != rule->early_types[slot]) break;
            continue;
        }
        // A slot's first type before the switch is its early one.
        if (!same_offset || (early_seen[1 - slot] && type == rule->early_types[1 - slot])) break;
        rule->early_types[slot] = std::uint8_t(type);
        early_seen[slot] = true;
    }
    return k + 1;
}

// Whether the rule regenerates the transitions from position first on,
// every one, and nothing after them.
bool regenerates(const zone_rules& rules, const held_rule& rule, rule_clocks clocks,
                 int first_year, int first) {
    rule_change_walk walk(rule, clocks, first_year);
    time_t instant;
    int type;
    for (int k = first; k < rules.transition_count; ++k) {
        if (!walk.next(&instant, &type)) return false;
        if (instant != rules.transition_times[k] || type != rules.transition_types[k]) return false;
    }
    return !walk.next(&instant, &type);
}

}  // namespace

bool find_trailing_rule(const zone_rules& rules, found_rule* found) {
    const int count = rules.transition_count;
    if (count < FEWEST_RULE_CHANGES) return false;
    for (int k = 1; k < count; ++k) {
        if (rules.transition_times[k] < rules.transition_times[k - 1]) return false;
    }
    held_rule rule{};
    int late_position;
    const int run_start = alternating_run(rules, &rule, &late_position);
    if (rule.late_types[0] == rule.late_types[1] || count - run_start < FEWEST_RULE_CHANGES) {
        return false;
    }
    // A TZ string's clocks lie within 167 hours of UTC, as its rule times do
    // of midnight: so the changes of a year lie within two weeks of it, which
    // the lookup counts on. A file may bring any offset.
    for (int slot = 0; slot < 2; ++slot) {
        const int utc_offset = rules.types[rule.late_types[slot]].utc_offset;
        if (utc_offset < -RULE_TIME_LIMIT || utc_offset > RULE_TIME_LIMIT) return false;
    }
    const rule_clocks clocks = clocks_from_offsets(rules.types[rule.late_types[0]].utc_offset,
                                                   rules.types[rule.late_types[1]].utc_offset);

    // Each slot's date from its last change, the candidate that regenerates
    // most of its changes going back.
    int earliest_matched[2];
    for (int slot = 0; slot < 2; ++slot) {
        const int last = count - 1 - slot;
        const int clock = clocks.offsets[slot];
        const std::int64_t local_seconds = std::int64_t(rules.transition_times[last]) - clock;
        const int most = (last - run_start) / 2 + 1;
        int best = 0;
        for (int days_back = -7; days_back <= 7 && best < most; ++days_back) {
            rule_date candidates[MOST_CANDIDATES_A_DAY];
            const int candidate_count = candidate_dates(local_seconds, days_back, candidates);
            for (int c = 0; c < candidate_count && best < most; ++c) {
                const int matched = changes_matched(rules, candidates[c], clock, last, run_start);
                if (matched > best) {
                    best = matched;
                    rule.dates[slot] = held_date_of(candidates[c]);
                }
            }
        }
        if (best == 0) return false;
        earliest_matched[slot] = last - 2 * (best - 1);
    }

    // The suffix both slots regenerate. Its first change fixes the first
    // year; should the years of its start not pair up, a later start may.
    int first = earliest_matched[0] > earliest_matched[1] ? earliest_matched[0] - 1
                                                          : earliest_matched[1] - 1;
    if (first < run_start) first = run_start;
    for (int attempt = 0; attempt < 3 && count - first >= FEWEST_RULE_CHANGES; ++attempt, ++first) {
        const int slot = (count - 1 - first) & 1;
        const rule_date date = held_date(rule.dates[slot]);
        const int first_year =
            rule_year_of(rules.transition_times[first], -clocks.offsets[slot], date.time_of_day);
        if (first_year < 1 || first_year > LAST_RULE_YEAR) continue;
        rule.first_change = rules.transition_times[first];
        rule.late_from = rules.transition_times[late_position > first ? late_position : first];
        if (!regenerates(rules, rule, clocks, first_year, first)) continue;
        found->rule = rule;
        found->first_year = first_year;
        found->first_position = first;
        return true;
    }
    return false;
}

rule_change_walk::rule_change_walk(const held_rule& rule, rule_clocks clocks, int first_year)
    : rule_(rule),
      dates_{held_date(rule.dates[0]), held_date(rule.dates[1])},
      clocks_(clocks),
      year_(first_year),
      year_start_(year_start_of(first_year)) {
    // 1970-01-01 was a Thursday.
    const std::int64_t days = floor_days(year_start_);
    year_weekday_ = int(((days + 4) % 7 + 7) % 7);
    pending_count_ = 0;
    pending_next_ = 0;
}

bool rule_change_walk::next(time_t* instant, int* type_index) {
    while (pending_next_ == pending_count_) {
        if (year_ > LAST_RULE_YEAR) return false;
        // The year's two changes in order, those the rule speaks for; the
        // weekday of a rule month's first day moves on from the year's.
        const int is_leap = leap(year_);
        std::int64_t changes[2];
        for (int slot = 0; slot < 2; ++slot) {
            const rule_date& date = dates_[slot];
            const int first_weekday =
                date.kind == RULE_MONTH_WEEK_DAY
                    ? (year_weekday_ + days_before_month[is_leap][date.month - 1]) % 7
                    : 0;
            changes[slot] = rule_instant_in_year(year_start_, is_leap, date, clocks_.offsets[slot],
                                                 first_weekday);
        }
        const int first_slot = changes[1] < changes[0] ? 1 : 0;
        pending_count_ = 0;
        pending_next_ = 0;
        for (int slot : {first_slot, 1 - first_slot}) {
            const std::int64_t change = changes[slot];
            if (change < std::int64_t(rule_.first_change) || change > LAST_INSTANT) continue;
            pending_[pending_count_] = change;
            pending_slots_[pending_count_] = slot;
            ++pending_count_;
        }
        year_start_ += std::int64_t(year_lengths[is_leap]) * SECONDS_PER_DAY;
        year_weekday_ = (year_weekday_ + 1 + is_leap) % 7;
        ++year_;
    }
    const std::int64_t change = pending_[pending_next_];
    const int slot = pending_slots_[pending_next_];
    ++pending_next_;
    *instant = time_t(change);
    *type_index = change >= std::int64_t(rule_.late_from) ? rule_.late_types[slot]
                                                          : rule_.early_types[slot];
    return true;
}

int trailing_rule_type_at(const held_rule& rule, rule_clocks clocks, int first_year,
                          time_t instant) {
    // The changes of a year lie within two weeks of it (a rule time and a
    // clock each within 167 hours), so none of a later year comes at or
    // before instant, nor one of the next year unless instant lies in the
    // last two weeks of its own; and the changes ascend year by year, so
    // going back from there, the first year with a change at or before
    // instant holds the last one.
    const calendar::civil_date date =
        calendar::civil_from_days(std::int64_t(instant) / SECONDS_PER_DAY);
    const int days_left = year_lengths[leap(int(date.year))] - date.yday;
    int year = int(date.year) + (days_left <= 14 ? 1 : 0);
    if (year > LAST_RULE_YEAR) year = LAST_RULE_YEAR;
    for (; year >= first_year; --year) {
        const std::int64_t year_start = year_start_of(year);
        std::int64_t latest = -1;
        int latest_slot = 0;
        for (int slot = 0; slot < 2; ++slot) {
            const std::int64_t change = rule_instant_wide(year_start, year,
                                                          held_date(rule.dates[slot]),
                                                          clocks.offsets[slot]);
            if (change <= std::int64_t(instant) && change >= std::int64_t(rule.first_change) &&
                change > latest) {
                latest = change;
                latest_slot = slot;
            }
        }
        if (latest >= 0) {
            return latest >= std::int64_t(rule.late_from) ? rule.late_types[latest_slot]
                                                          : rule.early_types[latest_slot];
        }
    }
    // Not reached: the rule's first change lies at or before instant.
    return rule.late_types[0];
}

}  // namespace ztime
