// The dates of a TZ string's rules (Jn, n, Mm.w.d, each with a time of day)
// and the instant a date names in a given year: what a TZ string's
// expansion, the embedded table's regular years and a rule set held with
// its trailing rule all compute the changes of a year from.
#ifndef ZTIME_ZONE_RULE_DATES_H
#define ZTIME_ZONE_RULE_DATES_H

#include <cstdint>

#include "ztime/ztime.h"

namespace ztime {

enum rule_kind { RULE_JULIAN_DAY = 0, RULE_DAY_OF_YEAR = 1, RULE_MONTH_WEEK_DAY = 2 };

struct rule_date {
    int kind;
    int day;          // n of Jn or n; the weekday d of Mm.w.d
    int week;         // w of Mm.w.d, 5 for the last
    int month;        // m of Mm.w.d
    int time_of_day;  // seconds from local midnight, -167 to 167 hours; 7200 when not given
};

// The weekday of the month's first day (month 1-12), 0 Sunday.
int first_weekday_of_month(int year, int month);

// A rule's instant in full width, before it is fitted into the unsigned
// range, for a year that starts at year_start, leap or not, whose rule month
// (for Mm.w.d) begins on first_weekday. offset is the clock's in the POSIX
// sense (seconds west of UTC).
std::int64_t rule_instant_in_year(std::int64_t year_start, int is_leap, const rule_date& rule,
                                  int offset, int first_weekday);

// rule_instant in full width: the true instant, before it is fitted into
// the unsigned range.
std::int64_t rule_instant_wide(std::int64_t year_start, int year, const rule_date& rule,
                               int offset);

time_t rule_instant(time_t year_start, int year, const rule_date& rule, int offset);

}  // namespace ztime

#endif  // ZTIME_ZONE_RULE_DATES_H
