// Broken-down local time to an instant under a rule set: the instant that a
// bisection over every instant, with the local conversion as the probe,
// finds. When one instant alone reads the wanted time and the readings
// around it rise through it, that instant is the answer and is found from
// the transitions near it; otherwise the bisection is run.
#include <climits>
#include <cstdint>

#include "mktime/mktime.h"
#include "mktime/search_steps.h"
#include "mktime/sole_match.h"
#include "zone/calendar.h"
#include "zone/hot_inline.h"
#include "zone/leap_seconds.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

namespace {

constexpr int DAYS_PER_400_YEARS = 146097;
constexpr int SECONDS_PER_DAY = 86400;
constexpr std::uint64_t INSTANT_COUNT = std::uint64_t(1) << 32;

bool fits_int(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

// The local reading of t under the type in force there, as localtime makes
// it: for the POSIX face it rewrites the tzname entry of that type.
ZTIME_HOT_INLINE tm* reading_under(const instant_search& search, time_t t,
                                                        int type_index, tm* result) {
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

// The local reading of t, as localtime makes it.
tm* local_reading(const instant_search& search, time_t t, tm* result) {
    return reading_under(search, t, type_index_at(search.rules, t), result);
}

// The bisection's probe for a rule set without leap records. The local
// reading of t is the calendar reading of t + offset, so it compares with
// the wanted reading as t + offset compares with the wanted count: nothing
// of the reading needs to be built. Which type the local conversion takes
// comes from its own lookup; a probe inside the range of instants that
// shared the previous lookup's result has its type without looking again.
// Through the index that range is the span between two transitions; by
// binary search, the instants that take every step of the search the same
// way. A probe writes tzname as the local conversion does; between two
// lookups every probe would write the same entry with the same text, so
// the lookup writes it.
struct bisection_probe {
    const zone_rules& rules;
    char** published_names;
    std::int64_t wanted_count;
    std::uint64_t same_steps_start = 1;  // empty until the first search
    std::uint64_t same_steps_end = 0;
    std::int64_t utc_offset = 0;
    int is_dst = 0;
    // The nearest readings that probes made below and above the wanted one.
    std::int64_t reading_below = INT64_MIN;
    std::int64_t reading_above = INT64_MAX;

    // The type the local conversion takes for t, with the range of instants
    // that its search sends down the same steps.
    void search(time_t t) {
        const time_t* times = rules.transition_times;
        int type_index;
        if (index_in_force(rules)) {
            type_span span = span_at(rules, t);
            same_steps_start = span.start;
            same_steps_end = span.end;
            type_index = span.type_index;
        } else if (rules.transition_count == 0 || t < times[0]) {
            same_steps_start = 0;
            same_steps_end = rules.transition_count == 0 ? INSTANT_COUNT : times[0];
            type_index = rules.default_type;
        } else {
            std::uint64_t start = times[0];
            std::uint64_t end = INSTANT_COUNT;
            int lo = 1;
            int hi = rules.transition_count;
            while (lo < hi) {
                int mid = (lo + hi) / 2;
                if (t < times[mid]) {
                    hi = mid;
                    if (times[mid] < end) end = times[mid];
                } else {
                    lo = mid + 1;
                    if (times[mid] > start) start = times[mid];
                }
            }
            same_steps_start = start;
            same_steps_end = end;
            type_index = rules.transition_types[lo - 1];
        }
        const local_time_type& type = rules.types[type_index];
        utc_offset = type.utc_offset;
        is_dst = type.is_dst;
        if (published_names != nullptr) {
            published_names[type.is_dst] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
        }
    }

    // The sign of compare_broken_down of t's local reading and the wanted one.
    int direction(time_t t) {
        if (t < same_steps_start || t >= same_steps_end) search(t);
        std::int64_t local = std::int64_t(t) + utc_offset;
        if (local < wanted_count && local > reading_below) reading_below = local;
        if (local > wanted_count && local < reading_above) reading_above = local;
        return int(local > wanted_count) - int(local < wanted_count);
    }
};

// A probe of the daylight hunt: whether t reads the wanted count with the
// wanted flag, writing tzname as the local conversion would. For a rule set
// without leap records.
bool reads_with_flag(const instant_search& search, time_t t, std::int64_t wanted_count,
                     int wanted_is_dst) {
    const zone_rules& rules = search.rules;
    const local_time_type& type = rules.types[type_index_at(rules, t)];
    if (search.published_names != nullptr) {
        search.published_names[type.is_dst] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
    }
    return std::int64_t(t) + type.utc_offset == wanted_count && type.is_dst == wanted_is_dst;
}


// A bisection that met no match: its probes compared as they would for any
// wanted count strictly between the nearest readings they made below and
// above it (in half seconds), so such a count takes the same path to the
// same end.
bool missed(found_instant* found, std::int64_t below, std::int64_t above) {
    found->bisection_missed = 1;
    found->reading_below = below;
    found->reading_above = above;
    return false;
}

// Counts of seconds as half seconds, the bounds kept.
std::int64_t in_halves(std::int64_t count) {
    return count == INT64_MIN || count == INT64_MAX ? count : 2 * count;
}

// The probe for a rule set whose leap records correct: t's reading under
// its type is the calendar reading of t + offset - correction, but on an
// inserted second its seconds show hit more. Counted in half seconds, the
// reading compares with a wanted reading (seconds 0..59) as this count
// compares with twice the wanted count: the seconds moved by hit while they
// stay within the minute, else (60, 61, ...) after every second of that
// minute and before the next. Writes tzname as the local conversion does.
int keyed_direction(const instant_search& search, time_t t, std::int64_t wanted_count,
                    int* is_dst, std::int64_t* half_seconds) {
    const zone_rules& rules = search.rules;
    const local_time_type& type = rules.types[type_index_at(rules, t)];
    if (search.published_names != nullptr) {
        search.published_names[type.is_dst] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
    }
    *is_dst = type.is_dst;
    const leap_second_state leap = find_leap_second(t, rules);
    const std::int64_t count = std::int64_t(t) + type.utc_offset - leap.correction;
    std::int64_t key = 2 * count;
    if (leap.hit > 0) {
        const std::int64_t second = ((count % 60) + 60) % 60;
        key = second + leap.hit <= 59 ? 2 * (count + leap.hit) : 2 * (count - second + 59) + 1;
    }
    *half_seconds = key;
    const std::int64_t wanted_key = 2 * wanted_count;
    return int(key > wanted_key) - int(key < wanted_key);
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

bool leaps_correct(const zone_rules& rules) {
    for (int k = 0; k < rules.leap_count; ++k) {
        if (rules.leaps[k].correction != 0) return true;
    }
    return false;
}

leap_spread spread_of(const zone_rules& rules) {
    leap_spread spread{0, 0, 0};
    for (int k = 0; k < rules.leap_count; ++k) {
        const std::int64_t correction = rules.leaps[k].correction;
        if (correction < spread.min_correction) spread.min_correction = correction;
        if (correction > spread.max_correction) spread.max_correction = correction;
    }
    // A run counts its records, so no more than all of them.
    if (leaps_correct(rules)) spread.max_hit = rules.leap_count;
    return spread;
}

namespace {

// Days from 1970-01-01 to the reading's date.
ZTIME_HOT_INLINE std::int64_t reading_days(const tm& reading) {
    return calendar::days_from_civil(std::int64_t(reading.tm_year) + 1900, reading.tm_mon,
                                     reading.tm_mday);
}

ZTIME_HOT_INLINE std::int64_t count_of(const tm& reading, std::int64_t days) {
    return days * SECONDS_PER_DAY + reading.tm_hour * 3600 + reading.tm_min * 60 + reading.tm_sec;
}

}  // namespace

std::int64_t reading_count(const tm& reading) {
    return count_of(reading, reading_days(reading));
}

namespace {

// normalize_for_search, inlined into the search's pass.
ZTIME_HOT_INLINE int normalize(tm* wanted, int carry_seconds,
                                                    int* set_aside) {
    // Fields already in range, on a day every month has, stay as they are.
    if (unsigned(wanted->tm_sec) < 60 && unsigned(wanted->tm_min) < 60 &&
        unsigned(wanted->tm_hour) < 24 && unsigned(wanted->tm_mday) - 1 < 28 &&
        unsigned(wanted->tm_mon) < 12 && wanted->tm_year <= INT_MAX - 1900) {
        *set_aside = 0;
        return 0;
    }
    if (carry_seconds && normalize_with_carry(&wanted->tm_min, &wanted->tm_sec, 60)) {
        return 1;
    }
    if (normalize_with_carry(&wanted->tm_hour, &wanted->tm_min, 60)) return 1;
    if (normalize_with_carry(&wanted->tm_mday, &wanted->tm_hour, 24)) return 1;
    int years_in_months = wanted->tm_mon;
    if (normalize_with_carry(&wanted->tm_year, &years_in_months, 12)) return 1;
    wanted->tm_mon = years_in_months;
    if (wanted->tm_year > INT_MAX - 1900) return 1;
    int year = wanted->tm_year + 1900;
    int after_february = wanted->tm_mon > 1;

    // Days of month not positive: borrow whole years, 400 at a time while
    // that many are owed (every 400 years hold the same days).
    while (wanted->tm_mday <= -DAYS_PER_400_YEARS && year > INT_MIN + 400) {
        year -= 400;
        wanted->tm_mday += DAYS_PER_400_YEARS;
    }
    while (wanted->tm_mday <= 0) {
        if (year == INT_MIN) return 1;
        --year;
        wanted->tm_mday += year_lengths[leap(after_february ? year + 1 : year)];
    }
    while (wanted->tm_mday > DAYS_PER_400_YEARS + 366 && year < INT_MAX - 400) {
        year += 400;
        wanted->tm_mday -= DAYS_PER_400_YEARS;
    }
    while (wanted->tm_mday > 366) {
        // Fails before leap(year + 1) could overflow; the days it would
        // take off go with the failed pass.
        if (year == INT_MAX) return 1;
        wanted->tm_mday -= year_lengths[leap(after_february ? year + 1 : year)];
        ++year;
    }
    for (;;) {
        int month_length = month_lengths[leap(year)][wanted->tm_mon];
        if (wanted->tm_mday <= month_length) break;
        wanted->tm_mday -= month_length;
        if (++wanted->tm_mon == 12) {
            wanted->tm_mon = 0;
            if (year == INT_MAX) return 1;
            ++year;
        }
    }
    if (!fits_int(std::int64_t(year) - 1900)) return 1;
    wanted->tm_year = year - 1900;

    // The search looks for a second within 0..59; the rest is added back.
    *set_aside = 0;
    if (wanted->tm_sec < 0 || wanted->tm_sec > 59) {
        if (wanted->tm_year > 69) {
            *set_aside = wanted->tm_sec;
            wanted->tm_sec = 0;
        } else {
            if (!fits_int(std::int64_t(wanted->tm_sec) - 59)) return 1;
            *set_aside = wanted->tm_sec - 59;
            wanted->tm_sec = 59;
        }
    }
    return 0;
}

// make_instant_by, with the finder known where it is inlined.
template <class Find>
ZTIME_HOT_INLINE time_t make_with(const instant_search& search, tm* record,
                                                       Find find) {
    if (record->tm_isdst > 1) record->tm_isdst = 1;
    int success;
    time_t t = find(search, record, &success);
    if (success || record->tm_isdst < 0) return t;

    // Retry with the time moved by the difference between the offsets of a
    // type with the requested flag and one without, newest types first.
    const zone_rules& rules = search.rules;
    if (rules.transition_count == 0) return MKTIME_FAILURE;
    bool seen[MAX_TYPES] = {};
    int listed[MAX_TYPES];
    int listed_count = 0;
    for (int k = rules.transition_count - 1; k >= 0; --k) {
        int type = rules.transition_types[k];
        if (seen[type]) continue;
        seen[type] = true;
        listed[listed_count++] = type;
    }
    for (int a = 0; a < listed_count; ++a) {
        const local_time_type& from = rules.types[listed[a]];
        if (from.is_dst != record->tm_isdst) continue;
        for (int b = 0; b < listed_count; ++b) {
            const local_time_type& to = rules.types[listed[b]];
            if (to.is_dst == record->tm_isdst) continue;
            std::int64_t shift = std::int64_t(to.utc_offset) - from.utc_offset;
            // A pair whose adjustment would overflow tm_sec counts as failed.
            if (!fits_int(record->tm_sec + shift)) continue;
            record->tm_sec = int(record->tm_sec + shift);
            record->tm_isdst = !record->tm_isdst;
            t = find(search, record, &success);
            if (success) return t;
            record->tm_sec = int(record->tm_sec - shift);
            record->tm_isdst = !record->tm_isdst;
        }
    }
    return MKTIME_FAILURE;
}

}  // namespace

int normalize_for_search(tm* wanted, int carry_seconds, int* set_aside) {
    return normalize(wanted, carry_seconds, set_aside);
}

namespace {

ZTIME_HOT_INLINE bool find_reading_inline(const instant_search& search,
                                                               const tm& wanted,
                                                               found_instant* found) {
    tm probe;
    // Leap seconds make a reading more than a count: those rule sets take
    // the full conversion for every probe.
    const zone_rules& rules = search.rules;
    bool count_probes = !leaps_correct(rules);
    // With corrections of a zone file's size every reading is a count too.
    bool keyed = !count_probes && corrections_fit_int(rules);
    found->wanted_days = reading_days(wanted);
    std::int64_t wanted_count = count_of(wanted, found->wanted_days);
    bisection_probe counted{rules, search.published_names, wanted_count};
    time_t lo = 0;
    time_t hi = MKTIME_FAILURE;
    time_t t = 0;
    type_span match_span{1, 0, 0};
    bool settled = count_probes && index_in_force(rules) &&
                   find_sole_match(rules, wanted_count, &t, &match_span);
    found->match = t;
    found->settled = settled;
    found->counted = (count_probes || keyed) && !settled;
    // The keyed probes' nearest readings either side, in half seconds.
    std::int64_t keyed_below = INT64_MIN;
    std::int64_t keyed_above = INT64_MAX;
    const auto miss = [&] {
        return count_probes ? missed(found, in_halves(counted.reading_below),
                                     in_halves(counted.reading_above))
                            : missed(found, keyed_below, keyed_above);
    };
    found->bisection_missed = 0;
    found->match_type = match_span.type_index;
    if (settled) {
        if (search.published_names != nullptr) {
            publish_as_probed(rules, search.published_names, t, match_span);
        }
        counted.is_dst = rules.types[match_span.type_index].is_dst;
    }
    while (!settled) {
        t = lo / 2 + hi / 2;
        if (t < lo) {
            t = lo;
        } else if (t > hi) {
            t = hi;
        }
        int direction;
        if (count_probes) {
            direction = counted.direction(t);
        } else if (keyed) {
            std::int64_t key;
            direction = keyed_direction(search, t, wanted_count, &probe.tm_isdst, &key);
            if (direction < 0 && key > keyed_below) keyed_below = key;
            if (direction > 0 && key < keyed_above) keyed_above = key;
        } else if (local_reading(search, t, &probe) == nullptr) {
            direction = t == 0 ? -1 : 1;
        } else {
            direction = compare_broken_down(probe, wanted);
        }
        if (direction == 0) break;
        if (t == lo) {
            if (lo == MKTIME_FAILURE) return miss();
            t = ++lo;
        } else if (t == hi) {
            if (hi == 0) return miss();
            t = --hi;
        }
        if (lo > hi) return miss();
        // Which half is taken cannot be guessed: select without a branch.
        hi = direction > 0 ? t : hi;
        lo = direction > 0 ? lo : t;
    }
    if (count_probes) probe.tm_isdst = counted.is_dst;
    found->t = t;

    // A requested flag the match lacks: the same reading under a type that
    // has it, one pair of offsets at a time.
    if (wanted.tm_isdst >= 0 && wanted.tm_isdst != probe.tm_isdst) {
        if (hunt_is_vain(rules, wanted_count, wanted.tm_isdst)) {
            if (search.published_names != nullptr) {
                publish_vain_hunt(rules, search.published_names, t, wanted.tm_isdst);
            }
            return false;
        }
        for (int i = rules.type_count - 1; i >= 0; --i) {
            if (rules.types[i].is_dst != wanted.tm_isdst) continue;
            for (int j = rules.type_count - 1; j >= 0; --j) {
                if (rules.types[j].is_dst == wanted.tm_isdst) continue;
                time_t moved = t + time_t(rules.types[j].utc_offset) - time_t(rules.types[i].utc_offset);
                bool reads_wanted;
                if (count_probes) {
                    reads_wanted = reads_with_flag(search, moved, wanted_count, wanted.tm_isdst);
                } else if (keyed) {
                    std::int64_t key;
                    reads_wanted =
                        keyed_direction(search, moved, wanted_count, &probe.tm_isdst, &key) == 0 &&
                        probe.tm_isdst == wanted.tm_isdst;
                } else {
                    reads_wanted = local_reading(search, moved, &probe) != nullptr &&
                                   compare_broken_down(probe, wanted) == 0 &&
                                   probe.tm_isdst == wanted.tm_isdst;
                }
                if (reads_wanted) {
                    found->t = moved;
                    return true;
                }
            }
        }
        return false;
    }
    return true;
}

ZTIME_HOT_INLINE time_t finish_pass_inline(const instant_search& search,
                                                               const found_instant& found,
                                                               int set_aside, tm* record,
                                                               int* success) {
    time_t t = found.t;
    time_t sum = t + time_t(set_aside);
    if ((sum < t) != (set_aside < 0)) return MKTIME_FAILURE;
    // The sole match's type is known; any other instant is looked up.
    bool at_match = found.settled && sum == found.match;
    t = sum;
    tm* reading = at_match ? reading_under(search, t, found.match_type, record)
                           : local_reading(search, t, record);
    if (reading == record) *success = 1;
    return t;
}

// The reading of a sole match is the wanted reading itself: its fields are
// in range and its local count is the wanted count, so the calendar would
// give them back as they are; only the days of the week and of the year,
// and the type's own fields, are new.
ZTIME_HOT_INLINE void read_back_match(const instant_search& search, const tm& wanted,
                                      const found_instant& found, tm* record) {
    const zone_rules& rules = search.rules;
    const local_time_type& type = rules.types[found.match_type];
    record->tm_sec = wanted.tm_sec;
    record->tm_min = wanted.tm_min;
    record->tm_hour = wanted.tm_hour;
    record->tm_mday = wanted.tm_mday;
    record->tm_mon = wanted.tm_mon;
    record->tm_year = wanted.tm_year;
    // 1970-01-01 was a Thursday. A match lies within an int offset of the
    // instants, so within 24856 days before 1970 or after 2106: lifted by
    // 10000 weeks, the day is positive and 32 bits.
    record->tm_wday = int(std::uint32_t(found.wanted_days + 4 + 7 * 10000) % 7);
    record->tm_yday =
        days_before_month[leap(wanted.tm_year + 1900)][wanted.tm_mon] + wanted.tm_mday - 1;
    record->tm_isdst = type.is_dst;
    record->tm_zone_name = rules.abbrevs + type.abbrev_index;
    record->tm_utc_offset = type.utc_offset;
    if (search.published_names != nullptr) {
        search.published_names[type.is_dst] = const_cast<char*>(record->tm_zone_name);
    }
}

ZTIME_HOT_INLINE time_t pass_inline(const instant_search& search, tm* record,
                                                         int* success, int carry_seconds) {
    *success = 0;
    tm wanted = *record;
    int set_aside;
    if (normalize(&wanted, carry_seconds, &set_aside)) return MKTIME_FAILURE;
    found_instant found;
    if (!find_reading_inline(search, wanted, &found)) return MKTIME_FAILURE;
    // The common case: without the hint the compiler takes it for a rare
    // one and builds it for size (a division instruction for the weekday).
    if (__builtin_expect(found.settled && set_aside == 0 && found.t == found.match, 1)) {
        read_back_match(search, wanted, found, record);
        *success = 1;
        return found.t;
    }
    return finish_pass_inline(search, found, set_aside, record, success);
}

ZTIME_HOT_INLINE time_t find_inline(const instant_search& search, tm* record,
                                                         int* success) {
    time_t t = pass_inline(search, record, success, 0);
    if (*success) return t;
    return pass_inline(search, record, success, 1);
}

}  // namespace

bool find_reading(const instant_search& search, const tm& wanted, found_instant* found) {
    return find_reading_inline(search, wanted, found);
}

time_t finish_pass(const instant_search& search, const found_instant& found, int set_aside,
                   tm* record, int* success) {
    return finish_pass_inline(search, found, set_aside, record, success);
}

time_t search_instant_pass(const instant_search& search, tm* record, int* success,
                         int carry_seconds) {
    return pass_inline(search, record, success, carry_seconds);
}

ZTIME_HOT_ALIGN time_t search_instant(const instant_search& search, tm* record, int* success) {
    return find_inline(search, record, success);
}

ZTIME_HOT_ALIGN time_t make_instant(const instant_search& search, tm* record) {
    const zone_rules& rules = search.rules;
    // The retry's shortcuts hold for the records the readers build (no
    // pass fails in its last conversion then); a record built otherwise
    // takes every pass of the retry (out of line: inlined, its frame
    // would be set up on every call).
    if (!corrections_fit_int(rules) || !index_in_force(rules)) {
        return make_instant_by(search, record, search_instant);
    }
    if (record->tm_isdst > 1) record->tm_isdst = 1;
    int success;
    time_t t = search_instant(search, record, &success);
    if (success || record->tm_isdst < 0) return t;
    if (rules.transition_count == 0) return MKTIME_FAILURE;
    return retry_between_types(search, record);
}

time_t make_instant_by(const instant_search& search, tm* record, instant_finder find) {
    return make_with(search, record, find);
}

time_t make_instant_in(const void* rules, tm* record) {
    return make_instant(instant_search{*static_cast<const zone_rules*>(rules), nullptr}, record);
}

}  // namespace ztime
