// The embedded table's part of the C interface.
#include <cerrno>
#include <new>

#include "c/zone_mark.h"
#include "ztime/tzdb.h"
#include "ztime/ztime_c.h"

extern "C" {

// The zone needs no earlier initialisation. It is rebuilt and marked before the name is looked up,
// so a failed load still replaces the former value and leaves a usable zone.
ztime_zone_result ztime_zone_load_embedded(ztime_zone* zone, const char* name) {
    if (zone == nullptr) {
        errno = EINVAL;
        return ztime_zone_result{ZTIME_ZONE_NOT_FOUND, 0, 0, ZTIME_ZONE_NOT_FOUND, 0, 0, {}};
    }
    ztime::zone* value = new (zone->private_storage.bytes) ztime::zone();
    ztime::c_interface::mark_zone(zone);
    ztime::zone_result result = ztime::load_embedded_zone(*value, name);
    // Only the two statuses, the position and the check come from the load; the file position,
    // file check and path are returned as zero and empty.
    return ztime_zone_result{ztime_zone_status(result.status), result.position, result.check,
                             ztime_zone_status(result.file_status), 0, 0, {}};
}

void ztime_use_embedded_zones(void) { ztime::use_embedded_zones(); }

int ztime_embedded_zone_count(void) { return ztime::embedded_zone_count(); }

const char* ztime_embedded_zone_name(int index) { return ztime::embedded_zone_name(index); }

const char* ztime_embedded_zone_version(void) { return ztime::embedded_zone_version(); }

// Gives the same answer as ztime_embedded_zone_version, under a second name.
const char* ztime_embedded_zones_version(void) { return ztime::embedded_zone_version(); }

}  // extern "C"
