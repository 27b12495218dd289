// Every public header, and the inline code in them used, under the strict
// conversion warnings a user's build may have.
#include "ztime/chrono.h"
#include "ztime/tzdb.h"
#include "ztime/ztime.h"
#include "ztime/ztime_c.h"

namespace {

[[maybe_unused]] std::size_t use_the_inline_parts(const ztime::zone& zone) {
    std::size_t names = 0;
    for (const char* name : ztime::embedded_zone_names()) names += name != nullptr ? 1u : 0u;
    std::optional<ztime::time_t> instant = ztime::instant_from_seconds(5000000000);
#if __cplusplus >= 202002L
    std::optional<ztime::chrono_reading> reading =
        ztime::local_reading(zone, std::chrono::sys_seconds(std::chrono::seconds(86400)));
    std::optional<std::chrono::sys_seconds> back = ztime::to_sys_seconds(
        zone, std::chrono::local_seconds(std::chrono::seconds(3600)),
        ztime::civil_choice::compatible);
    names += reading && back ? 1u : 0u;
#else
    (void)zone;
#endif
    return names + (instant ? 1u : 0u) + ztime::embedded_zone_names().size();
}

}  // namespace
