// A public header alone, first in its translation unit, under the strict
// conversion warnings a user's build may have, and the inline code in it
// used; then beside the host's <ctime> and <cstdlib>, whose names it must
// neither take nor need. The build compiles this file once for each header,
// named in ZTIME_HEADER, and once with every header together.
#ifdef ZTIME_HEADER
#include ZTIME_HEADER
#else
#include "ztime/batch.h"
#include "ztime/chrono.h"
#include "ztime/posix.h"
#include "ztime/types.h"
#include "ztime/tzdb.h"
#include "ztime/zone.h"
#include "ztime/ztime.h"
#include "ztime/ztime_c.h"
#endif

#include <cstdlib>
#include <ctime>

namespace {

#ifdef ZTIME_TYPES_H
[[maybe_unused]] unsigned use_the_instant() {
    std::optional<ztime::time_t> instant = ztime::instant_from_seconds(5000000000);
    return instant ? 1u : 0u;
}
#endif

#ifdef ZTIME_ZONE_H
[[maybe_unused]] bool use_the_result(const ztime::zone_result& result) {
    return static_cast<bool>(result);
}
#endif

#ifdef ZTIME_TZDB_H
[[maybe_unused]] std::size_t use_the_names() {
    std::size_t names = 0;
    for (const char* name : ztime::embedded_zone_names()) names += name != nullptr ? 1u : 0u;
    return names + ztime::embedded_zone_names().size();
}
#endif

#if defined(ZTIME_CHRONO_H) && __cplusplus >= 202002L
[[maybe_unused]] bool use_chrono(const ztime::zone& zone) {
    std::optional<ztime::chrono_reading> reading =
        ztime::local_reading(zone, std::chrono::sys_seconds(std::chrono::seconds(86400)));
    std::optional<std::chrono::sys_seconds> back = ztime::to_sys_seconds(
        zone, std::chrono::local_seconds(std::chrono::seconds(3600)),
        ztime::civil_choice::compatible);
    return reading && back;
}
#endif

}  // namespace
