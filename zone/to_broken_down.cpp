// Instants to broken-down time under a rule set: split_instant and the
// transition search.
#include <climits>

#include "zone/core.h"
#include "zone/transition_index.h"

namespace ztime {

namespace {

constexpr int SECONDS_PER_DAY = 86400;
constexpr int LEAP_DAYS_THROUGH_1969 = 477;

// Days before each month's first, common year and leap year, and the year's
// length at the end: month_lengths summed.
constexpr std::int16_t days_before_month[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// floor(numerator / denominator) for a positive denominator.
std::int64_t floor_divide(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    return numerator % denominator < 0 ? quotient - 1 : quotient;
}

int year_length(int year) { return 365 + leap(year); }

struct leap_second_state {
    std::int64_t correction;
    int hit;  // the second 60, 61, ... of an inserted run, less 59
};

// The newest leap record at or before the instant gives the correction; on
// the instant of an inserted second (or a run of them) the reading shows
// second 60, 61, ...
leap_second_state find_leap_second(time_t instant, const zone_rules& rules) {
    leap_second_state state{0, 0};
    for (int i = rules.leap_count - 1; i >= 0; --i) {
        const leap_record& record = rules.leaps[i];
        if (record.leap_time > instant) continue;
        state.correction = record.correction;
        std::int64_t previous = i > 0 ? rules.leaps[i - 1].correction : 0;
        if (instant == record.leap_time && record.correction > previous) {
            state.hit = 1;
            for (int k = i; k > 0 && rules.leaps[k].leap_time == rules.leaps[k - 1].leap_time + 1 &&
                            rules.leaps[k].correction == rules.leaps[k - 1].correction + 1;
                 --k) {
                ++state.hit;
            }
        }
        break;
    }
    return state;
}

}  // namespace

int leap_days_through(int year) {
    if (year < 0) return -(leap_days_through(-(year + 1)) + 1);
    return year / 4 - year / 100 + year / 400;
}

tm* split_instant(time_t instant, int offset, const zone_rules& rules, tm* result) {
    leap_second_state leap_second{0, 0};
    if (rules.leap_count > 0) leap_second = find_leap_second(instant, rules);

    std::uint32_t day_count = instant / SECONDS_PER_DAY;
    std::uint32_t remainder = instant - day_count * SECONDS_PER_DAY;
    int year = 1970;
    std::int64_t days = day_count;

    // Jump over whole years: dividing by 366 never overshoots. A 32-bit
    // instant is at most 49710 days from 1970, so after the first jump at
    // most 365 + 135 days are left, and one more year, if any, ends it.
    if (day_count >= 365) {
        std::uint32_t step = day_count / 366;
        step += step == 0;
        int next_year = 1970 + int(step);
        days = std::int64_t(day_count) - 365 * std::int64_t(step) -
               (leap_days_through(next_year - 1) - LEAP_DAYS_THROUGH_1969);
        year = next_year;
        int length = year_length(year);
        bool whole_year_left = days >= length;
        days -= whole_year_left ? length : 0;
        year += whole_year_left;
    }

    std::int64_t seconds = std::int64_t(remainder) + offset - leap_second.correction;
    std::int64_t day_shift = floor_divide(seconds, SECONDS_PER_DAY);
    seconds -= day_shift * SECONDS_PER_DAY;
    days += day_shift;

    while (days < 0) {
        if (year == INT_MIN) return nullptr;
        --year;
        days += year_length(year);
    }
    while (days >= year_length(year)) {
        if (year == INT_MAX) return nullptr;
        days -= year_length(year);
        ++year;
    }

    if (std::int64_t(year) - 1900 < INT_MIN) return nullptr;
    int yday = int(days);
    result->tm_year = year - 1900;
    result->tm_yday = yday;
    // 1970-01-01 was a Thursday; 473 is the 477 leap days through 1969 less 4.
    std::int64_t weekday =
        ((std::int64_t(year) - 1970) % 7 + leap_days_through(year - 1) - 473 + days) % 7;
    result->tm_wday = int(weekday < 0 ? weekday + 7 : weekday);

    int second_of_day = int(seconds);
    result->tm_hour = second_of_day / 3600;
    result->tm_min = second_of_day % 3600 / 60;
    result->tm_sec = second_of_day % 60 + leap_second.hit;

    // A month has 28 to 31 days, so yday / 32 is the month or the one before.
    const std::int16_t* month_starts = days_before_month[leap(year)];
    int month = yday >> 5;
    month += yday >= month_starts[month + 1];
    result->tm_mon = month;
    result->tm_mday = yday - month_starts[month] + 1;
    result->tm_isdst = 0;
    result->tm_utc_offset = offset;
    return result;
}

int type_index_at(const zone_rules& rules, time_t instant) {
    if (!index_in_force(rules)) return type_index_by_search(rules, instant);
    int through = transitions_through(rules, instant);
    return through == 0 ? rules.default_type : rules.transition_types[through - 1];
}

tm* to_local(const zone_rules& rules, time_t instant, tm* result) {
    const local_time_type& type = rules.types[type_index_at(rules, instant)];
    tm* converted = split_instant(instant, type.utc_offset, rules, result);
    result->tm_isdst = type.is_dst;
    result->tm_zone_name = rules.abbrevs + type.abbrev_index;
    return converted;
}

}  // namespace ztime
