// The instant a TZ string's rule date names in a year: the arithmetic the
// rule's expansion, the embedded table and the held form's trailing rule
// share.
#include "zone/rule_dates.h"

#include "zone/calendar.h"

namespace ztime {

namespace {

constexpr int SECONDS_PER_DAY = 86400;

}  // namespace

// The weekday of the month's first day, 0 Sunday: from the day count for
// the months of years 1 and later. Before year 1 (and for a month outside
// 1-12) it is Zeller's congruence with truncating division, which this
// reader has always taken there and which the day count does not give.
int first_weekday_of_month(int year, int month) {
    if (year >= 1 && month >= 1 && month <= 12) {
        return calendar::weekday_of_civil(year, month - 1, 1);
    }
    int yy0 = month <= 2 ? year - 1 : year;
    int month_term = (26 * ((month + 9) % 12 + 1) - 2) / 10 + 1;  // m1 counts from March
    int yy1 = yy0 / 100;
    int yy2 = yy0 % 100;
    int first_weekday = (month_term + yy2 + yy2 / 4 + yy1 / 4 - 2 * yy1) % 7;
    if (first_weekday < 0) first_weekday += 7;
    return first_weekday;
}

// A rule's instant in full width, before it is fitted into the unsigned
// range, for a year that starts at year_start, leap or not, whose rule month
// (for Mm.w.d) begins on first_weekday.
std::int64_t rule_instant_in_year(std::int64_t year_start, int is_leap, const rule_date& rule,
                                  int offset, int first_weekday) {
    std::int64_t day_start = year_start;
    switch (rule.kind) {
        case RULE_JULIAN_DAY:
            // February 29 is never counted: day 60 is March 1 in every year.
            day_start += std::int64_t(rule.day - 1) * SECONDS_PER_DAY;
            if (is_leap && rule.day >= 60) day_start += SECONDS_PER_DAY;
            break;
        case RULE_DAY_OF_YEAR:
            day_start += std::int64_t(rule.day) * SECONDS_PER_DAY;
            break;
        default: {
            const int* lengths = month_lengths[is_leap];
            // No month before the first, as the sum over months 1 to m - 1.
            if (rule.month > 1) {
                day_start += std::int64_t(days_before_month[is_leap][rule.month - 1]) * SECONDS_PER_DAY;
            }
            int day = rule.day - first_weekday;
            if (day < 0) day += 7;
            // Week 5 means the last such weekday: stop at the month's end.
            for (int w = 1; w < rule.week; ++w) {
                if (day + 7 >= lengths[rule.month - 1]) break;
                day += 7;
            }
            day_start += std::int64_t(day) * SECONDS_PER_DAY;
            break;
        }
    }
    return day_start + rule.time_of_day + offset;
}

// rule_instant in full width: the true instant, before it is fitted into
// the unsigned range.
std::int64_t rule_instant_wide(std::int64_t year_start, int year, const rule_date& rule,
                               int offset) {
    int first_weekday =
        rule.kind == RULE_MONTH_WEEK_DAY ? first_weekday_of_month(year, rule.month) : 0;
    return rule_instant_in_year(year_start, leap(year), rule, offset, first_weekday);
}

time_t rule_instant(time_t year_start, int year, const rule_date& rule, int offset) {
    return time_t(rule_instant_wide(year_start, year, rule, offset));
}

}  // namespace ztime
