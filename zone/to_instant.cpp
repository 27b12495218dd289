// Broken-down local time to an instant under a rule set, by bisection over
// every instant with the local conversion as the probe.
#include <climits>

#include "zone/calendar.h"
#include "zone/core.h"

namespace ztime {

namespace {

constexpr int DAYS_PER_400_YEARS = 146097;
constexpr int SECONDS_PER_DAY = 86400;
constexpr std::uint64_t INSTANT_COUNT = std::uint64_t(1) << 32;

bool fits_int(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

// The local reading of t, as localtime makes it: for the POSIX face it
// rewrites the tzname entry of the type it finds.
tm* local_reading(const instant_search& search, time_t t, tm* result) {
    tm* converted = to_local(search.rules, t, result);
    if (search.published_names != nullptr) {
        search.published_names[result->tm_isdst] = const_cast<char*>(result->tm_zone_name);
    }
    return converted;
}

// Seconds from 1970-01-01 00:00:00 to a reading whose fields are in range
// (month 0-11, day within the month, hour 0-23, minute and second 0-59).
// For such readings the order of the counts is the order in which
// compare_broken_down ranks them.
std::int64_t reading_count(const tm& reading) {
    std::int64_t days = calendar::days_from_civil(std::int64_t(reading.tm_year) + 1900,
                                                  reading.tm_mon, reading.tm_mday);
    return days * SECONDS_PER_DAY + reading.tm_hour * 3600 + reading.tm_min * 60 + reading.tm_sec;
}

// The bisection's probe for a rule set without leap records. The local
// reading of t is the calendar reading of t + offset, so it compares with
// the wanted reading as t + offset compares with the wanted count: nothing
// of the reading needs to be built. Which type the local conversion takes
// comes from its own search; the instants that take every step of that
// search the same way form one range, so a probe inside the range of the
// previous search has its type without searching again. A probe writes
// tzname as the local conversion does; between two searches every probe
// would write the same entry with the same text, so the search writes it.
struct bisection_probe {
    const zone_rules& rules;
    char** published_names;
    std::int64_t wanted_count;
    std::uint64_t same_steps_start = 1;  // empty until the first search
    std::uint64_t same_steps_end = 0;
    std::int64_t utc_offset = 0;
    int is_dst = 0;

    // The type the local conversion takes for t, with the range of instants
    // that its search sends down the same steps.
    void search(time_t t) {
        const time_t* times = rules.transition_times;
        int type_index;
        if (rules.transition_count == 0 || t < times[0]) {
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
        return int(local > wanted_count) - int(local < wanted_count);
    }
};

}  // namespace

int normalize_with_carry(int* larger, int* smaller, int base) {
    int units = *smaller;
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

time_t find_instant_pass(const instant_search& search, tm* record, int* success,
                         int carry_seconds) {
    *success = 0;
    tm wanted = *record;

    if (carry_seconds && normalize_with_carry(&wanted.tm_min, &wanted.tm_sec, 60)) {
        return MKTIME_FAILURE;
    }
    if (normalize_with_carry(&wanted.tm_hour, &wanted.tm_min, 60)) return MKTIME_FAILURE;
    if (normalize_with_carry(&wanted.tm_mday, &wanted.tm_hour, 24)) return MKTIME_FAILURE;
    int years_in_months = wanted.tm_mon;
    if (normalize_with_carry(&wanted.tm_year, &years_in_months, 12)) return MKTIME_FAILURE;
    wanted.tm_mon = years_in_months;
    if (wanted.tm_year > INT_MAX - 1900) return MKTIME_FAILURE;
    int year = wanted.tm_year + 1900;
    int after_february = wanted.tm_mon > 1;

    // Days of month not positive: borrow whole years, 400 at a time while
    // that many are owed (every 400 years hold the same days).
    while (wanted.tm_mday <= -DAYS_PER_400_YEARS && year > INT_MIN + 400) {
        year -= 400;
        wanted.tm_mday += DAYS_PER_400_YEARS;
    }
    while (wanted.tm_mday <= 0) {
        if (year == INT_MIN) return MKTIME_FAILURE;
        --year;
        wanted.tm_mday += year_lengths[leap(after_february ? year + 1 : year)];
    }
    while (wanted.tm_mday > DAYS_PER_400_YEARS + 366 && year < INT_MAX - 400) {
        year += 400;
        wanted.tm_mday -= DAYS_PER_400_YEARS;
    }
    while (wanted.tm_mday > 366) {
        // Fails before leap(year + 1) could overflow; the days it would
        // take off go with the failed pass.
        if (year == INT_MAX) return MKTIME_FAILURE;
        wanted.tm_mday -= year_lengths[leap(after_february ? year + 1 : year)];
        ++year;
    }
    for (;;) {
        int month_length = month_lengths[leap(year)][wanted.tm_mon];
        if (wanted.tm_mday <= month_length) break;
        wanted.tm_mday -= month_length;
        if (++wanted.tm_mon == 12) {
            wanted.tm_mon = 0;
            if (year == INT_MAX) return MKTIME_FAILURE;
            ++year;
        }
    }
    if (!fits_int(std::int64_t(year) - 1900)) return MKTIME_FAILURE;
    wanted.tm_year = year - 1900;

    // The search looks for a second within 0..59; the rest is added back.
    int set_aside = 0;
    if (wanted.tm_sec < 0 || wanted.tm_sec > 59) {
        if (wanted.tm_year > 69) {
            set_aside = wanted.tm_sec;
            wanted.tm_sec = 0;
        } else {
            if (!fits_int(std::int64_t(wanted.tm_sec) - 59)) return MKTIME_FAILURE;
            set_aside = wanted.tm_sec - 59;
            wanted.tm_sec = 59;
        }
    }

    tm probe;
    // Leap seconds make a reading more than a count: those rule sets take
    // the full conversion for every probe.
    const zone_rules& rules = search.rules;
    bool count_probes = rules.leap_count == 0;
    bisection_probe counted{rules, search.published_names,
                            count_probes ? reading_count(wanted) : 0};
    time_t lo = 0;
    time_t hi = MKTIME_FAILURE;
    time_t t;
    for (;;) {
        t = lo / 2 + hi / 2;
        if (t < lo) {
            t = lo;
        } else if (t > hi) {
            t = hi;
        }
        int direction;
        if (count_probes) {
            direction = counted.direction(t);
        } else if (local_reading(search, t, &probe) == nullptr) {
            direction = t == 0 ? -1 : 1;
        } else {
            direction = compare_broken_down(probe, wanted);
        }
        if (direction == 0) break;
        if (t == lo) {
            if (lo == MKTIME_FAILURE) return MKTIME_FAILURE;
            t = ++lo;
        } else if (t == hi) {
            if (hi == 0) return MKTIME_FAILURE;
            t = --hi;
        }
        if (lo > hi) return MKTIME_FAILURE;
        // Which half is taken cannot be guessed: select without a branch.
        hi = direction > 0 ? t : hi;
        lo = direction > 0 ? lo : t;
    }
    if (count_probes) probe.tm_isdst = counted.is_dst;

    // A requested flag the match lacks: the same reading under a type that
    // has it, one pair of offsets at a time.
    if (wanted.tm_isdst >= 0 && wanted.tm_isdst != probe.tm_isdst) {
        bool found = false;
        for (int i = rules.type_count - 1; i >= 0 && !found; --i) {
            if (rules.types[i].is_dst != wanted.tm_isdst) continue;
            for (int j = rules.type_count - 1; j >= 0; --j) {
                if (rules.types[j].is_dst == wanted.tm_isdst) continue;
                time_t moved = t + time_t(rules.types[j].utc_offset) - time_t(rules.types[i].utc_offset);
                if (local_reading(search, moved, &probe) != nullptr &&
                    compare_broken_down(probe, wanted) == 0 && probe.tm_isdst == wanted.tm_isdst) {
                    t = moved;
                    found = true;
                    break;
                }
            }
        }
        if (!found) return MKTIME_FAILURE;
    }

    time_t sum = t + time_t(set_aside);
    if ((sum < t) != (set_aside < 0)) return MKTIME_FAILURE;
    t = sum;
    if (local_reading(search, t, record) == record) *success = 1;
    return t;
}

time_t find_instant(const instant_search& search, tm* record, int* success) {
    time_t t = find_instant_pass(search, record, success, 0);
    if (*success) return t;
    return find_instant_pass(search, record, success, 1);
}

time_t make_instant(const instant_search& search, tm* record) {
    if (record->tm_isdst > 1) record->tm_isdst = 1;
    int success;
    time_t t = find_instant(search, record, &success);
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
            t = find_instant(search, record, &success);
            if (success) return t;
            record->tm_sec = int(record->tm_sec - shift);
            record->tm_isdst = !record->tm_isdst;
        }
    }
    return MKTIME_FAILURE;
}

}  // namespace ztime
