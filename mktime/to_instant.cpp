// Broken-down local time to an instant under a rule set: the instant that a
// bisection over every instant, with the local conversion as the probe,
// finds. When one instant alone reads the wanted time and the readings
// around it rise through it, that instant is the answer and is found from
// the transitions near it; everything else takes the search over reading
// runs (search_steps.h), which gives the bisection's answers at a bounded
// cost for every rule set.
#include <climits>
#include <cstdint>

#include "mktime/mktime.h"
#include "mktime/search_steps.h"
#include "mktime/sole_match.h"
#include "zone/calendar.h"
#include "zone/hot_inline.h"
#include "zone/local_reading.h"
#include "zone/reading_runs.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

namespace {

constexpr int SECONDS_PER_DAY = 86400;

bool fits_int(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

// The local reading of t under the type in force there, as localtime makes
// it: for the POSIX face it rewrites the tzname entry of that type.
ZTIME_HOT_INLINE tm* reading_under(const instant_search& search, time_t t, int type_index,
                                   tm* result) {
    const zone_rules& rules = search.rules;
    const local_time_type& type = rules.types[type_index];
    tm* converted = split_instant(t, type.utc_offset, rules, result);
    result->tm_isdst = type.is_dst;
    result->tm_zone_name = rules.abbrevs + type.abbrev_index;
    if (search.published_names != nullptr) {
        search.published_names[type.is_dst] = const_cast<char*>(result->tm_zone_name);
    }
    return converted;
}

// Days from 1970-01-01 to the reading's date.
ZTIME_HOT_INLINE std::int64_t reading_days(const tm& reading) {
    return calendar::days_from_civil(std::int64_t(reading.tm_year) + 1900, reading.tm_mon,
                                     reading.tm_mday);
}

ZTIME_HOT_INLINE std::int64_t count_of(const tm& reading, std::int64_t days) {
    return days * SECONDS_PER_DAY + reading.tm_hour * 3600 + reading.tm_min * 60 + reading.tm_sec;
}

// The day a year begins on and the year of a day, both counted from
// 1970-01-01 (any year the carries below can reach, and a year past it).
std::int64_t first_day_of(std::int64_t year) { return calendar::days_from_civil(year, 0, 1); }
std::int64_t year_of_day(std::int64_t day) { return calendar::civil_from_days(day).year; }

// The side a carry overflowed to: above INT_MAX (1) or below INT_MIN (-1).
int side_of(int larger) { return larger >= 0 ? 1 : -1; }

// normalize_for_search, inlined into the search's pass. A failure says on
// which side of the int range it ran out: the retry's second passes differ
// only in their seconds, and those that fail on one side all lie beyond
// those that do not.
ZTIME_HOT_INLINE int normalize(tm* wanted, int carry_seconds, int* set_aside) {
    // Fields already in range, on a day every month has, stay as they are.
    if (unsigned(wanted->tm_sec) < 60 && unsigned(wanted->tm_min) < 60 &&
        unsigned(wanted->tm_hour) < 24 && unsigned(wanted->tm_mday) - 1 < 28 &&
        unsigned(wanted->tm_mon) < 12 && wanted->tm_year <= INT_MAX - 1900) {
        *set_aside = 0;
        return 0;
    }
    if (carry_seconds && normalize_with_carry(&wanted->tm_min, &wanted->tm_sec, 60)) {
        return side_of(wanted->tm_min);
    }
    if (normalize_with_carry(&wanted->tm_hour, &wanted->tm_min, 60)) return side_of(wanted->tm_hour);
    if (normalize_with_carry(&wanted->tm_mday, &wanted->tm_hour, 24)) return side_of(wanted->tm_mday);
    int years_in_months = wanted->tm_mon;
    if (normalize_with_carry(&wanted->tm_year, &years_in_months, 12)) return side_of(wanted->tm_year);
    wanted->tm_mon = years_in_months;
    if (wanted->tm_year > INT_MAX - 1900) return 1;
    const std::int64_t year_before = std::int64_t(wanted->tm_year) + 1900;
    const int after_february = wanted->tm_mon > 1;
    std::int64_t year = year_before;

    // Days of month not positive: whole years borrowed, one at a time as
    // first written (each the length of the year the borrowed days belong
    // to: the one after, from March on), until the day is positive, or the
    // year would pass INT_MIN. The years taken are those from the one whose
    // first day the count reaches back to: found from the calendar at once
    // (a day near INT_MIN was 5.9 million rounds).
    if (wanted->tm_mday <= 0) {
        const std::int64_t target = wanted->tm_mday + first_day_of(year + after_february);
        const std::int64_t reached = year_of_day(target - 1);
        const std::int64_t taken = year + after_february - reached;
        if (taken > year - std::int64_t(INT_MIN)) return -1;
        year -= taken;
        wanted->tm_mday = int(target - first_day_of(reached));
    }
    // Beyond a year's 366 days: whole years given back the same way, until
    // 366 or fewer are left, or the year would pass INT_MAX (which fails
    // before leap(year + 1) could overflow).
    if (wanted->tm_mday > 366) {
        const std::int64_t start = first_day_of(year + after_february);
        const std::int64_t target = wanted->tm_mday - 366 + start;
        const std::int64_t given = year_of_day(target - 1) + 1 - year - after_february;
        if (given > std::int64_t(INT_MAX) - year) return 1;
        year += given;
        wanted->tm_mday = int(wanted->tm_mday - (first_day_of(year + after_february) - start));
    }
    for (;;) {
        int month_length = month_lengths[leap(int(year))][wanted->tm_mon];
        if (wanted->tm_mday <= month_length) break;
        wanted->tm_mday -= month_length;
        if (++wanted->tm_mon == 12) {
            wanted->tm_mon = 0;
            if (year == INT_MAX) return 1;
            ++year;
        }
    }
    if (!fits_int(year - 1900)) return -1;
    wanted->tm_year = int(year - 1900);

    // The search looks for a second within 0..59; the rest is added back.
    *set_aside = 0;
    if (wanted->tm_sec < 0 || wanted->tm_sec > 59) {
        if (wanted->tm_year > 69) {
            *set_aside = wanted->tm_sec;
            wanted->tm_sec = 0;
        } else {
            if (!fits_int(std::int64_t(wanted->tm_sec) - 59)) return -1;
            *set_aside = wanted->tm_sec - 59;
            wanted->tm_sec = 59;
        }
    }
    return 0;
}

// The reading of a sole match is the wanted reading itself: its fields are
// in range and its local count is the wanted count, so the calendar would
// give them back as they are; only the days of the week and of the year,
// and the type's own fields, are new.
ZTIME_HOT_INLINE void read_back_match(const instant_search& search, const tm& wanted,
                                      std::int64_t wanted_days, int match_type, tm* record) {
    const zone_rules& rules = search.rules;
    const local_time_type& type = rules.types[match_type];
    record->tm_sec = wanted.tm_sec;
    record->tm_min = wanted.tm_min;
    record->tm_hour = wanted.tm_hour;
    record->tm_mday = wanted.tm_mday;
    record->tm_mon = wanted.tm_mon;
    record->tm_year = wanted.tm_year;
    // 1970-01-01 was a Thursday. A match lies within an int offset of the
    // instants, so within 24856 days before 1970 or after 2106: lifted by
    // 10000 weeks, the day is positive and 32 bits.
    record->tm_wday = int(std::uint32_t(wanted_days + 4 + 7 * 10000) % 7);
    record->tm_yday =
        days_before_month[leap(wanted.tm_year + 1900)][wanted.tm_mon] + wanted.tm_mday - 1;
    record->tm_isdst = type.is_dst;
    record->tm_zone_name = rules.abbrevs + type.abbrev_index;
    record->tm_utc_offset = type.utc_offset;
    if (search.published_names != nullptr) {
        search.published_names[type.is_dst] = const_cast<char*>(record->tm_zone_name);
    }
}

// The ordinary case: a rule set whose index is in force, without leap
// corrections, and a first pass (seconds not carried) whose bisection ends
// on a sole match with the flag asked for. Its answer, tzname as the
// bisection's probes leave it, is the literal's; true when this pass alone
// answers (*found set). Anything else is left to the search over runs,
// which starts again from the record as it was.
ZTIME_HOT_INLINE bool sole_match_pass(const instant_search& search, tm* record, time_t* found) {
    const zone_rules& rules = search.rules;
    tm wanted = *record;
    int set_aside;
    if (normalize(&wanted, 0, &set_aside)) return false;
    const std::int64_t wanted_days = reading_days(wanted);
    const std::int64_t wanted_count = count_of(wanted, wanted_days);
    time_t match = 0;
    instant_span match_span{1, 0, 0};
    if (!find_sole_match(rules, wanted_count, &match, &match_span)) return false;
    const int match_type = match_span.type_index;
    if (wanted.tm_isdst >= 0 && wanted.tm_isdst != rules.types[match_type].is_dst) return false;
    // The common case: without the hint the compiler takes it for a rare
    // one and builds it for size (a division instruction for the weekday).
    if (__builtin_expect(set_aside == 0, 1)) {
        if (search.published_names != nullptr) {
            publish_as_probed(rules, search.published_names, match, match_span);
        }
        read_back_match(search, wanted, wanted_days, match_type, record);
        *found = match;
        return true;
    }
    const time_t sum = match + time_t(set_aside);
    if ((sum < match) != (set_aside < 0)) return false;
    if (search.published_names != nullptr) {
        publish_as_probed(rules, search.published_names, match, match_span);
    }
    const int type = sum - match_span.start < match_span.end - match_span.start
                         ? match_type
                         : type_index_at(rules, sum);
    reading_under(search, sum, type, record);
    *found = sum;
    return true;
}

// Whether sole_match_pass may answer: an index in force and leap records
// (if any) that correct nothing.
ZTIME_HOT_INLINE bool ordinary_rules(const zone_rules& rules) {
    if (!index_in_force(rules)) return false;
    for (int k = 0; k < rules.leap_count; ++k) {
        if (rules.leaps[k].correction != 0) return false;
    }
    return true;
}

// The runs of a search's rule set, laid out in a table when their own
// lookup is slow (times out of order, or leap corrections): a search makes
// thousands of lookups. The table's room is given to the search either way,
// for a retry that lays it out when it needs runs by position. Out of line,
// so that the ordinary path sets up no frame for them.
template <class Search>
__attribute__((noinline)) auto over_runs(const zone_rules& rules, long* work, Search search) {
    reading_runs runs(rules);
    runs.count_lookups(work);
    run_table table;
    if (!index_in_force(rules) || runs.corrects()) {
        table.build(runs);
        runs.use(&table);
    }
    return search(runs, table);
}

// mktime's answer over runs, for a record whose tm_isdst is clamped.
time_t make_over_runs(const instant_search& search, tm* record, long* work) {
    return over_runs(search.rules, work, [&](reading_runs& runs, run_table& table) {
        int success;
        time_t t = find_over_runs(runs, record, &success, search.published_names, work);
        if (success || record->tm_isdst < 0) return t;
        // With no transition there is no list of types to retry between.
        if (search.rules.transition_count == 0) return MKTIME_FAILURE;
        return retry_between_types(runs, table, record, search.published_names, work);
    });
}

}  // namespace

int normalize_with_carry(int* larger, int* smaller, int base) {
    int units = *smaller;
    if (units >= 0 && units < base) return 0;  // nothing to carry
    int delta = units >= 0 ? units / base : -1 - (-1 - units) / base;
    *smaller = int(std::int64_t(units) - std::int64_t(delta) * base);
    if ((*larger >= 0 && delta > INT_MAX - *larger) || (*larger < 0 && delta < INT_MIN - *larger)) {
        return 1;
    }
    *larger += delta;
    return 0;
}

int compare_broken_down(const tm& first, const tm& second) {
    const int first_fields[] = {first.tm_year, first.tm_mon, first.tm_mday,
                                first.tm_hour, first.tm_min, first.tm_sec};
    const int second_fields[] = {second.tm_year, second.tm_mon, second.tm_mday,
                                 second.tm_hour, second.tm_min, second.tm_sec};
    for (int i = 0; i < 6; ++i) {
        if (first_fields[i] != second_fields[i]) return first_fields[i] < second_fields[i] ? -1 : 1;
    }
    return 0;
}

bool corrections_fit_int(const zone_rules& rules) {
    for (int k = 0; k < rules.leap_count; ++k) {
        if (!fits_int(rules.leaps[k].correction)) return false;
    }
    return true;
}

std::int64_t reading_count(const tm& reading) { return count_of(reading, reading_days(reading)); }

int normalize_for_search(tm* wanted, int carry_seconds, int* set_aside) {
    return normalize(wanted, carry_seconds, set_aside);
}

time_t pass_over_runs(const reading_runs& runs, tm* record, int* success, int carry_seconds,
                      char** published_names, long* work) {
    *success = 0;
    tm wanted = *record;
    int set_aside;
    if (normalize(&wanted, carry_seconds, &set_aside)) return MKTIME_FAILURE;
    const std::int64_t wanted_count = reading_count(wanted);
    const bisection_outcome bisected = bisect(runs, wanted_count, published_names);
    if (work != nullptr) *work += bisected.probes + 1;
    if (!bisected.found) return MKTIME_FAILURE;
    const zone_rules& rules = runs.rules();
    time_t t = bisected.instant;
    // A requested flag the match lacks: the same reading under a type that
    // has it, one pair of offsets at a time.
    if (wanted.tm_isdst >= 0 && wanted.tm_isdst != rules.types[bisected.run.type_index].is_dst) {
        const hunt_types types(rules, wanted.tm_isdst);
        if (work != nullptr) *work += rules.type_count;
        const hunt_outcome hunted =
            hunt_daylight(runs, types, t, wanted_count, wanted.tm_isdst, published_names, work);
        if (!hunted.found) return MKTIME_FAILURE;
        t = hunted.instant;
    }
    const time_t sum = t + time_t(set_aside);
    if ((sum < t) != (set_aside < 0)) return MKTIME_FAILURE;
    // The reading of the instant into the caller's record, as localtime
    // makes it: its flag and name even when the year does not fit.
    const bool fits = to_local(rules, sum, record) == record;
    if (published_names != nullptr) {
        published_names[record->tm_isdst] = const_cast<char*>(record->tm_zone_name);
    }
    if (fits) *success = 1;
    return sum;
}

time_t find_over_runs(const reading_runs& runs, tm* record, int* success, char** published_names,
                      long* work) {
    time_t t = pass_over_runs(runs, record, success, 0, published_names, work);
    if (*success) return t;
    // Seconds within 0..59 carry nothing: the second pass would search the
    // same reading with the same probes (and write the same names), and
    // fail the same way. (Not so where a reading may not fit a tm: the first
    // pass's failed reading then leaves its flag in the record.)
    if (unsigned(record->tm_sec) < 60 && runs.corrections_fit()) return t;
    return pass_over_runs(runs, record, success, 1, published_names, work);
}

time_t search_instant_pass(const instant_search& search, tm* record, int* success,
                           int carry_seconds) {
    return over_runs(search.rules, nullptr, [&](const reading_runs& runs, run_table&) {
        return pass_over_runs(runs, record, success, carry_seconds, search.published_names);
    });
}

ZTIME_HOT_ALIGN time_t search_instant(const instant_search& search, tm* record, int* success) {
    time_t found;
    if (ordinary_rules(search.rules) && sole_match_pass(search, record, &found)) {
        *success = 1;
        return found;
    }
    return over_runs(search.rules, nullptr, [&](const reading_runs& runs, run_table&) {
        return find_over_runs(runs, record, success, search.published_names);
    });
}

ZTIME_HOT_ALIGN time_t make_instant(const instant_search& search, tm* record) {
    if (record->tm_isdst > 1) record->tm_isdst = 1;
    time_t found;
    if (ordinary_rules(search.rules) && sole_match_pass(search, record, &found)) return found;
    long work = 0;
    return make_over_runs(search, record, &work);
}

time_t make_instant_counted(const instant_search& search, tm* record, long* work) {
    if (record->tm_isdst > 1) record->tm_isdst = 1;
    time_t found;
    if (ordinary_rules(search.rules) && sole_match_pass(search, record, &found)) return found;
    return make_over_runs(search, record, work);
}

time_t make_instant_in(const void* rules, tm* record) {
    return make_instant(instant_search{*static_cast<const zone_rules*>(rules), nullptr}, record);
}

}  // namespace ztime
