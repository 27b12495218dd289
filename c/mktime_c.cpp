// The C interface's calls into mktime's search, apart from the rest of
// their families: a C program that calls neither links no search (in the
// firmware profile, where %s reaches the search only through a weak
// reference).
#include "c/c_records.h"

using namespace ztime::c_interface;

extern "C" {

ztime_time_t ztime_mktime(ztime_tm* record) {
    if (record == nullptr) return ztime::mktime(nullptr);
    ztime::tm asked = cpp_record(*record);
    ztime::time_t instant = ztime::mktime(&asked);
    copy_out(asked, record);
    return instant;
}

ztime_time_t ztime_zone_to_instant(const ztime_zone* zone, ztime_tm* record) {
    if (!usable(zone) || record == nullptr) {
        errno = EINVAL;
        return ZTIME_FAILURE;
    }
    ztime::tm asked = cpp_record(*record);
    ztime::time_t instant = zone_in(zone)->to_instant(&asked);
    copy_out(asked, record);
    return instant;
}

}  // extern "C"
