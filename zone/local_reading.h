// An instant to its local reading over a rule set passed in: the type in
// force, the leap seconds, and the calendar fields.
#ifndef ZTIME_ZONE_LOCAL_READING_H
#define ZTIME_ZONE_LOCAL_READING_H

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

int leap_days_through(int year);
tm* split_instant(time_t instant, int offset, const zone_rules& rules,
                  tm* result);

// The type in force at instant: the type of the last transition at or
// before it, else the default type.
int type_index_at(const zone_rules& rules, time_t instant);

// The local reading of instant under rules. tm_isdst and tm_zone_name (into
// rules.abbrevs) are set even when the reading does not fit a tm (null).
tm* to_local(const zone_rules& rules, time_t instant, tm* result);

// to_local with tm_zone_name taken from names, one for each byte offset into
// rules.abbrevs at which an abbreviation may begin, instead of from
// rules.abbrevs itself: for a face that keeps the names it hands out apart
// from a rule set it rewrites.
tm* to_local_named(const zone_rules& rules, time_t instant, tm* result, const char* const* names);

}  // namespace ztime

#endif  // ZTIME_ZONE_LOCAL_READING_H
