// ztime's instant and broken-down time, which the POSIX interface
// (ztime/posix.h) and the zone values (ztime/zone.h) share. Instants are
// unsigned 32-bit counts, 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC.
//
// Everything lives in namespace ztime, so this header can stand beside
// <ctime>: ztime::time_t is not ::time_t, nor ztime::tm ::tm.
#ifndef ZTIME_TYPES_H
#define ZTIME_TYPES_H

#include <cstdint>
#include <optional>

namespace ztime {

// Seconds since 1970-01-01 00:00:00 UTC. Every value is an instant; there are
// none before 1970. mktime uses 4294967295 (the bits of -1) as its failure
// value, which is also the valid instant 2106-02-07 06:28:15 UTC.
using time_t = std::uint32_t;

// The failure value of mktime and zone::to_instant, as a name.
constexpr time_t FAILURE_INSTANT = 4294967295u;

// A signed count of seconds since 1970 (a std::time_t, a chrono count) as
// an instant, or nothing when it lies outside 1970..2106 instead of the
// wrapped value that a plain conversion gives (5000000000 is no 1992).
constexpr std::optional<time_t> instant_from_seconds(std::int64_t seconds) noexcept {
    if (seconds < 0 || seconds > std::int64_t(FAILURE_INSTANT)) return std::nullopt;
    return time_t(seconds);
}

// A broken-down time: the nine standard fields in their standard order, then
// the zone abbreviation in force and the offset east of UTC in seconds.
// tm_year counts from 1900; tm_sec is 60 (or 61) only on an inserted leap
// second. tm_zone_name: for the POSIX functions, a name in the process's
// pool of kept abbreviations, whose bytes never change (<ztime/posix.h>);
// for a zone value's conversions, text inside the value itself.
struct tm {
    int tm_sec;
    int tm_min;
    int tm_hour;
    int tm_mday;
    int tm_mon;
    int tm_year;
    int tm_wday;
    int tm_yday;
    int tm_isdst;
    const char* tm_zone_name;
    int tm_utc_offset;
};

}  // namespace ztime

#endif  // ZTIME_TYPES_H
