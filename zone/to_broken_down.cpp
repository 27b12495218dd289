// Instants to broken-down time under a rule set: split_instant and the
// transition search.
#include <climits>

#include "zone/calendar.h"
#include "zone/hot_inline.h"
#include "zone/leap_seconds.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

namespace {

constexpr int SECONDS_PER_DAY = 86400;
// Whole days that bring any instant plus any int offset to 0 or later.
constexpr int OFFSET_SHIFT_DAYS = 24856;

// floor(numerator / denominator) for a positive denominator.
std::int64_t floor_divide(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    return numerator % denominator < 0 ? quotient - 1 : quotient;
}

// find_leap_second, inlined into split_instant: a call there costs the
// reading of every rule set a saved register, leap records or not.
ZTIME_HOT_INLINE leap_second_state leap_second_at(time_t instant,
                                                                      const zone_rules& rules) {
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

leap_second_state find_leap_second(time_t instant, const zone_rules& rules) {
    return leap_second_at(instant, rules);
}

int leap_days_through(int year) {
    if (year < 0) return -(leap_days_through(-(year + 1)) + 1);
    return year / 4 - year / 100 + year / 400;
}

ZTIME_HOT_ALIGN tm* split_instant(time_t instant, int offset, const zone_rules& rules, tm* result) {
    leap_second_state leap_second{0, 0};
    if (rules.leap_count > 0) leap_second = leap_second_at(instant, rules);

    std::int64_t days;
    std::uint32_t second_of_day;
    if (leap_second.correction == 0) {
        // The local count lies within -2^31 .. 2^33: moved on by whole days
        // to be positive, one unsigned division splits it.
        std::uint64_t shifted = std::uint64_t(std::int64_t(instant) + offset +
                                              std::int64_t(OFFSET_SHIFT_DAYS) * SECONDS_PER_DAY);
        days = std::int64_t(shifted / SECONDS_PER_DAY) - OFFSET_SHIFT_DAYS;
        second_of_day = std::uint32_t(shifted % SECONDS_PER_DAY);
    } else {
        // A correction may be any 64-bit count: the instant's own day first.
        std::int64_t seconds =
            std::int64_t(instant % SECONDS_PER_DAY) + offset - leap_second.correction;
        std::int64_t day_shift = floor_divide(seconds, SECONDS_PER_DAY);
        days = std::int64_t(instant / SECONDS_PER_DAY) + day_shift;
        second_of_day = std::uint32_t(seconds - day_shift * SECONDS_PER_DAY);
    }

    calendar::civil_date date = calendar::civil_from_days(days);
    // tm_year counts from 1900 in an int.
    if (date.year < std::int64_t(INT_MIN) + 1900 || date.year > INT_MAX) return nullptr;
    result->tm_year = int(date.year - 1900);
    result->tm_yday = date.yday;
    result->tm_wday = date.wday;

    std::uint32_t hour = second_of_day / 3600;
    std::uint32_t second_of_hour = second_of_day - hour * 3600;
    std::uint32_t minute = second_of_hour / 60;
    result->tm_hour = int(hour);
    result->tm_min = int(minute);
    result->tm_sec = int(second_of_hour - minute * 60) + leap_second.hit;

    result->tm_mon = date.month;
    result->tm_mday = date.mday;
    result->tm_isdst = 0;
    result->tm_utc_offset = offset;
    return result;
}

ZTIME_HOT_ALIGN int type_index_at(const zone_rules& rules, time_t instant) {
    if (!index_in_force(rules)) return type_index_by_search(rules, instant);
    int through = transitions_through(rules, instant);
    return through == 0 ? rules.default_type : rules.transition_types[through - 1];
}

ZTIME_HOT_ALIGN tm* to_local(const zone_rules& rules, time_t instant, tm* result) {
    const local_time_type& type = rules.types[type_index_at(rules, instant)];
    tm* converted = split_instant(instant, type.utc_offset, rules, result);
    result->tm_isdst = type.is_dst;
    result->tm_zone_name = rules.abbrevs + type.abbrev_index;
    return converted;
}

ZTIME_HOT_ALIGN tm* to_local_named(const zone_rules& rules, time_t instant, tm* result,
                                   const char* const* names) {
    const local_time_type& type = rules.types[type_index_at(rules, instant)];
    tm* converted = split_instant(instant, type.utc_offset, rules, result);
    result->tm_isdst = type.is_dst;
    result->tm_zone_name = names[type.abbrev_index];
    return converted;
}

}  // namespace ztime
