// Where the embedded table under test reads as the zone files: from 1
// January of ZTIME_TZDB_SINCE, 00:00:00 UTC, on (instant 0 for today's
// whole-range table); before it, as the type in force then.
#ifndef ZTIME_TESTS_TZDB_TABLE_SINCE_H
#define ZTIME_TESTS_TZDB_TABLE_SINCE_H

#include "zone/calendar.h"
#include "ztime/ztime.h"

namespace ztime::testing {

inline time_t table_since() {
    return time_t(calendar::days_from_civil(ZTIME_TZDB_SINCE, 0, 1) * 86400);
}

// mktime and the civil lookup of a reading near the trimmed start may find
// an instant before it, where the file had other offsets: they are
// compared for readings of instants this far past it, more than the widest
// spread of a zone's offsets.
constexpr time_t SEARCH_MARGIN = 3 * 86400;

// The first instant whose readings' searches are compared.
inline time_t searched_since() { return table_since() == 0 ? 0 : table_since() + SEARCH_MARGIN; }

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_TZDB_TABLE_SINCE_H
