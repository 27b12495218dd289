// The calendar's tables, which the TZ-string rules, the local conversion and
// mktime's reading share.
#include "zone/calendar.h"

namespace ztime {

const int year_lengths[2] = {365, 366};
const int month_lengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
// month_lengths summed, so that a rule (expanded twice a year at every
// zone switch) and mktime's reading find a month's first day at once.
const int days_before_month[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

}  // namespace ztime
