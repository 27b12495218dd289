// Instants to broken-down time: localtime, localtime_r, gmtime.
#include <climits>

#include "zone/engine.h"

namespace ztime {

tm localtime_result;
tm gmtime_result;
int utc_rules_loaded = 0;

namespace {

constexpr int SECONDS_PER_DAY = 86400;

// floor(numerator / denominator) for a positive denominator.
std::int64_t floor_divide(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    return numerator % denominator < 0 ? quotient - 1 : quotient;
}

}  // namespace

int leap_days_through(int year) {
    if (year < 0) return -(leap_days_through(-(year + 1)) + 1);
    return year / 4 - year / 100 + year / 400;
}

tm* split_instant(time_t instant, int offset, const zone_rules& rules, tm* result) {
    // The newest leap record at or before the instant gives the correction;
    // on the instant of an inserted second (or a run of them) the reading
    // shows second 60, 61, ...
    std::int64_t correction = 0;
    int leap_hit = 0;
    for (int i = rules.leap_count - 1; i >= 0; --i) {
        const leap_record& record = rules.leaps[i];
        if (record.leap_time > instant) continue;
        correction = record.correction;
        std::int64_t previous = i > 0 ? rules.leaps[i - 1].correction : 0;
        if (instant == record.leap_time && record.correction > previous) {
            leap_hit = 1;
            for (int k = i; k > 0 && rules.leaps[k].leap_time == rules.leaps[k - 1].leap_time + 1 &&
                            rules.leaps[k].correction == rules.leaps[k - 1].correction + 1;
                 --k) {
                ++leap_hit;
            }
        }
        break;
    }

    std::int64_t days = instant / SECONDS_PER_DAY;
    std::int64_t remainder = instant % SECONDS_PER_DAY;
    int year = 1970;

    // Jump over whole years: dividing by 366 never overshoots.
    while (days >= year_lengths[leap(year)]) {
        int step = int(days / 366);
        if (step == 0) step = 1;
        if (step > INT_MAX - year) return nullptr;
        int next_year = year + step;
        days -= 365 * std::int64_t(step) + leap_days_through(next_year - 1) -
                leap_days_through(year - 1);
        year = next_year;
    }

    std::int64_t seconds = remainder + offset - correction;
    std::int64_t day_shift = floor_divide(seconds, SECONDS_PER_DAY);
    seconds -= day_shift * SECONDS_PER_DAY;
    days += day_shift;

    while (days < 0) {
        if (year == INT_MIN) return nullptr;
        --year;
        days += year_lengths[leap(year)];
    }
    while (days >= year_lengths[leap(year)]) {
        if (year == INT_MAX) return nullptr;
        days -= year_lengths[leap(year)];
        ++year;
    }

    if (std::int64_t(year) - 1900 < INT_MIN) return nullptr;
    result->tm_year = year - 1900;
    result->tm_yday = int(days);
    // 1970-01-01 was a Thursday; 473 is the 477 leap days through 1969 less 4.
    std::int64_t weekday =
        ((std::int64_t(year) - 1970) % 7 + leap_days_through(year - 1) - 473 + days) % 7;
    result->tm_wday = int(weekday < 0 ? weekday + 7 : weekday);

    int second_of_day = int(seconds);
    result->tm_hour = second_of_day / 3600;
    result->tm_min = second_of_day % 3600 / 60;
    result->tm_sec = second_of_day % 60 + leap_hit;

    const int* lengths = month_lengths[leap(year)];
    int month = 0;
    int day = int(days);
    while (day >= lengths[month]) {
        day -= lengths[month];
        ++month;
    }
    result->tm_mon = month;
    result->tm_mday = day + 1;
    result->tm_isdst = 0;
    result->tm_utc_offset = offset;
    return result;
}

tm* local_to_broken_down(const time_t* instant, tm* result) {
    const zone_rules& rules = local_rules;
    time_t when = *instant;
    int type_index = rules.default_type;
    if (rules.transition_count > 0 && when >= rules.transition_times[0]) {
        // The last transition at or before the instant.
        int lo = 1;
        int hi = rules.transition_count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (when < rules.transition_times[mid]) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        type_index = rules.transition_types[lo - 1];
    }
    const local_time_type& type = rules.types[type_index];
    tm* converted = split_instant(when, type.utc_offset, rules, result);
    char* abbrev = local_rules.abbrevs + type.abbrev_index;
    result->tm_isdst = type.is_dst;
    tzname[type.is_dst] = abbrev;
    result->tm_zone_name = abbrev;
    return converted;
}

tm* utc_to_broken_down(const time_t* instant, tm* result) {
    if (!utc_rules_loaded) {
        // Tried once: a failed load is not tried again.
        utc_rules_loaded = 1;
        load_utc_rules(&utc_rules);
    }
    tm* converted = split_instant(*instant, 0, utc_rules, result);
    result->tm_zone_name = utc_rules.abbrevs;
    return converted;
}

tm* localtime(const time_t* instant) {
    tzset_if_changed();
    return localtime_r(instant, &localtime_result);
}

tm* localtime_r(const time_t* instant, tm* result) { return local_to_broken_down(instant, result); }

tm* gmtime(const time_t* instant) { return utc_to_broken_down(instant, &gmtime_result); }

}  // namespace ztime
