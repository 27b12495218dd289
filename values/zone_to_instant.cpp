// zone::to_instant, mktime's search under the zone's rules: apart from the
// other members, so that a program that never calls it links no search (in
// the firmware profile, zone::format reaches %s only through a weak
// reference to the search).
#include <cerrno>

#include "mktime/mktime.h"
#include "values/zone_value.h"

namespace ztime {

time_t zone::to_instant(tm* record) const {
    if (record == nullptr) {
        errno = EINVAL;
        return MKTIME_FAILURE;
    }
    return make_instant(instant_search{rules_of(*this), nullptr}, record);
}

}  // namespace ztime
