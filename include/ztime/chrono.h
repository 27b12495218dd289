// ztime with <chrono> (C++20): a zone value converts a
// std::chrono::sys_seconds to its local reading, as calendar fields and an
// offset, and a local reading back with a choice. Include it only in C++20
// code; under an earlier standard it declares nothing.
#ifndef ZTIME_CHRONO_H
#define ZTIME_CHRONO_H

#include "ztime/ztime.h"

// The calendar types (year_month_day, hh_mm_ss, local_seconds) are all it
// needs, not chrono's own time zones.
#if __cplusplus >= 202002L
#include <chrono>
#include <optional>

namespace ztime {

// The instant of a sys_seconds, or nothing outside 1970..2106.
inline std::optional<time_t> to_instant(std::chrono::sys_seconds point) noexcept {
    return instant_from_seconds(std::int64_t(point.time_since_epoch().count()));
}

inline std::chrono::sys_seconds to_sys_seconds(time_t instant) noexcept {
    return std::chrono::sys_seconds(std::chrono::seconds(std::int64_t(instant)));
}

// A local reading in chrono's terms. abbrev points into the zone value.
struct chrono_reading {
    std::chrono::local_seconds local;  // the wall clock, as a count
    std::chrono::year_month_day date;
    std::chrono::hh_mm_ss<std::chrono::seconds> time_of_day;
    std::chrono::seconds offset;  // east of UTC
    bool is_dst;
    const char* abbrev;
};

// The local reading of point under zone, or nothing outside 1970..2106.
// Leap seconds, which chrono's sys_seconds does not count, are not counted.
inline std::optional<chrono_reading> local_reading(const zone& zone,
                                                   std::chrono::sys_seconds point) noexcept {
    std::optional<time_t> instant = to_instant(point);
    if (!instant) return std::nullopt;
    tm fields = zone.to_local(*instant);
    const std::chrono::seconds offset(fields.tm_utc_offset);
    const std::chrono::local_seconds local(point.time_since_epoch() + offset);
    const std::chrono::local_days day = std::chrono::floor<std::chrono::days>(local);
    return chrono_reading{local,
                          std::chrono::year_month_day(day),
                          std::chrono::hh_mm_ss<std::chrono::seconds>(local - day),
                          offset,
                          fields.tm_isdst > 0,
                          fields.tm_zone_name};
}

// The sys_seconds of a local wall-clock count as choice takes it, or
// nothing when the choice rejects it or it lies outside 1970..2106.
inline std::optional<std::chrono::sys_seconds> to_sys_seconds(const zone& zone,
                                                              std::chrono::local_seconds local,
                                                              civil_choice choice) noexcept {
    const std::int64_t count = std::int64_t(local.time_since_epoch().count());
    // Days and the seconds in them, whole days floored (the quotient moved
    // down after the division, which cannot overflow as count - 86399 can
    // near the type's least value), so the day count fits tm_mday for every
    // local time the range can read.
    const std::int64_t days = count / 86400 - (count % 86400 < 0 ? 1 : 0);
    if (days < -1000000 || days > 1000000) return std::nullopt;
    tm fields{};
    fields.tm_year = 70;
    fields.tm_mday = 1 + int(days);
    fields.tm_sec = int(count - days * 86400);
    std::optional<time_t> instant = zone.choose_instant(fields, choice);
    if (!instant) return std::nullopt;
    return to_sys_seconds(*instant);
}

}  // namespace ztime

#endif

#endif  // ZTIME_CHRONO_H
