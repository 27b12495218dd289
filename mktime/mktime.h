// mktime's search: a broken-down time back to its instant over a rule set
// passed in, by bisecting the instant range with the local conversion.
#ifndef ZTIME_MKTIME_MKTIME_H
#define ZTIME_MKTIME_MKTIME_H

#include "format/format.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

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
// Nonzero when a carry leaves the int range, or the year its int: 1 when
// it ran past INT_MAX, -1 below INT_MIN.
int normalize_for_search(tm* wanted, int carry_seconds, int* set_aside);

// One pass of the search, and the search (a pass that sets the seconds
// aside, then one that carries them). Both write the caller's record only
// when they find the instant.
time_t search_instant_pass(const instant_search& search, tm* record, int* success,
                           int carry_seconds);
time_t search_instant(const instant_search& search, tm* record, int* success);

// mktime's answer under the search's rules for a non-null record: the
// daylight flag clamped, the search, and the retry between types. The
// answers are the literal algorithm's (support/literal_mktime.h holds the
// tests to them); the cost is bounded for every rule set a reader builds:
// under 1 ms on the development machine, by the argument at the top of
// retry_between_types.cpp.
time_t make_instant(const instant_search& search, tm* record);

// make_instant under the zone_rules that rules points to, writing no names:
// the reader of %s for formatting under a rule set (format_output).
ZTIME_SECONDS_READER time_t make_instant_in(const void* rules, tm* record);

}  // namespace ztime

#endif  // ZTIME_MKTIME_MKTIME_H
