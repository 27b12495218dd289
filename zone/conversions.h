// Conversions both ways over a rule set passed in: an instant to its local
// reading, and a reading back to its instant (mktime's search).
#ifndef ZTIME_ZONE_CONVERSIONS_H
#define ZTIME_ZONE_CONVERSIONS_H

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// ---- Instant to broken-down time ------------------------------------------

int leap_days_through(int year);
tm* split_instant(time_t instant, int offset, const zone_rules& rules,
                  tm* result);

// The type in force at instant: the type of the last transition at or
// before it, else the default type.
int type_index_at(const zone_rules& rules, time_t instant);

// The local reading of instant under rules. tm_isdst and tm_zone_name (into
// rules.abbrevs) are set even when the reading does not fit a tm (null).
tm* to_local(const zone_rules& rules, time_t instant, tm* result);

// ---- Broken-down time to instant ------------------------------------------

constexpr time_t MKTIME_FAILURE = FAILURE_INSTANT;

int normalize_with_carry(int* larger, int* smaller, int base);
int compare_broken_down(const tm& first, const tm& second);

// A search for the instant of a reading under rules. published_names is
// the POSIX face's tzname, which every local reading the search makes
// rewrites as localtime does; null for a zone value, which writes nothing.
struct instant_search {
    const zone_rules& rules;
    char** published_names;
};

// The wanted reading's fields carried into range for the search (the
// seconds into the minutes too when carry_seconds is set), and its seconds
// outside 0..59 set aside in *set_aside, to be added to the instant found.
// Nonzero when a carry leaves the int range, or the year its int.
int normalize_for_search(tm* wanted, int carry_seconds, int* set_aside);

// Both write the caller's record only when they find the instant.
time_t find_instant_pass(const instant_search& search, tm* record, int* success,
                         int carry_seconds);
time_t find_instant(const instant_search& search, tm* record, int* success);

// mktime's answer under the search's rules for a non-null record: the
// daylight flag clamped, the search (find), and the retry between types.
using instant_finder = time_t (*)(const instant_search& search, tm* record, int* success);
time_t make_instant_by(const instant_search& search, tm* record, instant_finder find);

// make_instant_by with find_instant.
time_t make_instant(const instant_search& search, tm* record);

}  // namespace ztime

#endif  // ZTIME_ZONE_CONVERSIONS_H
