// The mark every initialisation and load of the C interface leaves in a
// ztime_zone, and the conversions look for: a zone that was never
// initialised or loaded (static zeros, stack garbage) lacks it and is
// refused instead of read. It lives in the last bytes of the storage, which
// the zone value inside leaves unused.
#ifndef ZTIME_C_ZONE_MARK_H
#define ZTIME_C_ZONE_MARK_H

#include <cstddef>
#include <cstring>

#include "values/zone_value.h"
#include "ztime/ztime_c.h"

namespace ztime::c_interface {

constexpr std::size_t ZONE_MARK_SIZE = 8;
constexpr unsigned char ZONE_MARK[ZONE_MARK_SIZE] = {'z', 't', 'i', 'm', 'e', 0x5a, 0x4e, 0x01};
constexpr std::size_t ZONE_MARK_AT = ZTIME_ZONE_SIZE - ZONE_MARK_SIZE;
// The zone value keeps its rule set at the start and its name after it;
// both end before the mark.
static_assert(sizeof(zone_value_layout) <= ZONE_MARK_AT, "the mark lies past the zone's data");

inline void mark_zone(ztime_zone* zone) {
    std::memcpy(zone->private_storage.bytes + ZONE_MARK_AT, ZONE_MARK, ZONE_MARK_SIZE);
}

inline bool zone_marked(const ztime_zone* zone) {
    return std::memcmp(zone->private_storage.bytes + ZONE_MARK_AT, ZONE_MARK, ZONE_MARK_SIZE) == 0;
}

}  // namespace ztime::c_interface

#endif  // ZTIME_C_ZONE_MARK_H
