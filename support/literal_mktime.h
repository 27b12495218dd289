// mktime's search as first written: a bisection over every instant, each
// probe a full local conversion whose type comes from a binary search, the
// daylight hunt over every pair of types, and the retry between types over
// every pair of listed types, each pair a whole search. The engine finds the
// same instants (and leaves tzname the same) with a few lookups; this is
// what the tests hold it to, at the literal's cost: seconds for a call on a
// rule set of 256 types. The normalisation of the fields is the engine's.
#ifndef ZTIME_TESTS_SUPPORT_LITERAL_MKTIME_H
#define ZTIME_TESTS_SUPPORT_LITERAL_MKTIME_H

#include "mktime/mktime.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace ztime::testing {

// make_instant's answer for record under rules, found by the literal
// bisection. Each probe writes published_names[is_dst] as localtime writes
// tzname, unless published_names is null.
ztime::time_t literal_make_instant(const ztime::zone_rules& rules, char** published_names,
                                   ztime::tm* record);

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_LITERAL_MKTIME_H
