// ztime: local time for unsigned 32-bit instants, 1970-01-01 00:00:00 to
// 2106-02-07 06:28:15 UTC, with the POSIX time interface.
//
// Everything lives in namespace ztime, so this header can stand beside
// <ctime> and <cstdlib>: ztime::localtime never calls ::localtime, and
// ztime::time_t is not ::time_t.
//
// Two faces over one engine, which allocates nothing and takes no locks.
// This header includes both, each from the header that holds its contract:
//
// - ztime/types.h: the instant (time_t, FAILURE_INSTANT,
//   instant_from_seconds) and the broken-down time tm, shared by both faces.
// - ztime/posix.h: the POSIX interface (tzset, localtime, mktime, strftime,
//   tzname, putenv, ...): one local zone for the process, chosen from TZ,
//   with process-wide state. Thread-safe as POSIX asks; its header says how.
// - ztime/zone.h: zone values (ztime::zone, its load results and civil
//   lookups): a program holds as many as it likes and converts with them on
//   any thread. They touch no process-wide state.
// - ztime/zone_cache.h: zones by name for a server, each loaded once into a
//   cache of fixed capacity that the caller owns.
// - ztime/batch.h: many instants at once under a zone value.
// - ztime/parse.h: times read from text (a format, ISO 8601, RFC 3339 and
//   RFC 9557) and written the ISO way, one at a time or a column at once.
//
// The embedded zone table (ztime/tzdb.h), C++20's <chrono> (ztime/chrono.h)
// and the C interface (ztime/ztime_c.h) have headers of their own, which
// this one does not include.
//
// ZTIME_VERSION_MAJOR, _MINOR, _PATCH and ZTIME_VERSION_STRING ("MAJOR.MINOR.PATCH")
// name the release (ztime/version.h, included here).
#ifndef ZTIME_ZTIME_H
#define ZTIME_ZTIME_H

#include "ztime/batch.h"
#include "ztime/parse.h"
#include "ztime/posix.h"
#include "ztime/types.h"
#include "ztime/version.h"
#include "ztime/zone.h"
#include "ztime/zone_cache.h"

#endif  // ZTIME_ZTIME_H
