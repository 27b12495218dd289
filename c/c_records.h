// What the C interface's objects share: a ztime_zone as the zone value it
// holds, the C enumerations read as ints, and the copies between the C and
// the C++ records and results. Each family of the C interface is an object
// of its own (zone_c.cpp, posix_c.cpp, batch_c.cpp, parse_c.cpp), so that a
// C program links only the families it calls.
#ifndef ZTIME_C_C_RECORDS_H
#define ZTIME_C_C_RECORDS_H

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

#include "c/zone_mark.h"
#include "ztime/ztime.h"
#include "ztime/ztime_c.h"

namespace ztime::c_interface {


static_assert(sizeof(ztime_zone) == sizeof(ztime::zone), "a ztime_zone holds a ztime::zone");
static_assert(ZTIME_ZONE_SIZE == ztime::ZONE_SIZE, "the C and C++ zone sizes agree");
static_assert(alignof(ztime_zone) >= alignof(ztime::zone), "a ztime_zone is aligned as a zone");
static_assert(int(ZTIME_ZONE_TEXT_REFUSED) == int(ztime::zone_status::text_refused) &&
                  int(ZTIME_ZONE_OFFSET_REFUSED) == int(ztime::zone_status::offset_refused),
              "the C statuses follow the C++ ones");
static_assert(ZTIME_ZONE_PATH_SIZE == ztime::ZONE_PATH_SIZE, "the C and C++ path rooms agree");

inline const ztime::zone* zone_in(const ztime_zone* zone) {
    return std::launder(reinterpret_cast<const ztime::zone*>(zone->private_storage.bytes));
}

// A load starts from a fresh zone, so the storage needs no ztime_zone_init.
inline ztime::zone* fresh_zone(ztime_zone* zone) {
    ztime::zone* value = new (zone->private_storage.bytes) ztime::zone();
    ztime::c_interface::mark_zone(zone);
    return value;
}

// A zone to convert under: one that an initialisation or a load marked.
inline bool usable(const ztime_zone* zone) {
    return zone != nullptr && ztime::c_interface::zone_marked(zone);
}

template <class Result>
inline Result* refuse_null() {
    errno = EINVAL;
    return nullptr;
}

// A C enumeration as the caller's int holds it: C lets it hold any int,
// which a load of the enumeration type in C++ would not allow (its values
// are only those its enumerators need bits for). Every enumeration the C
// interface takes is read through this.
template <class Enumeration>
inline int int_held(const Enumeration& value) {
    static_assert(sizeof(Enumeration) == sizeof(int), "a C enumeration is an int");
    int held;
    std::memcpy(&held, &value, sizeof held);
    return held;
}

inline ztime::zone_status status_held(const ztime_zone_status& status) {
    return ztime::zone_status(int_held(status));
}

// A choice the C++ calls take, or nothing for a value outside the enumeration.
inline std::optional<ztime::civil_choice> choice_held(const ztime_civil_choice& choice) {
    const int held = int_held(choice);
    if (held < int(ZTIME_CHOOSE_COMPATIBLE) || held > int(ZTIME_CHOOSE_REJECT)) return std::nullopt;
    return ztime::civil_choice(held);
}

inline ztime_zone_result c_result(const ztime::zone_result& result) {
    ztime_zone_result copy{ztime_zone_status(result.status), result.position, result.check,
                           ztime_zone_status(result.file_status), result.file_position,
                           result.file_check, {}};
    std::memcpy(copy.path, result.path, sizeof copy.path);
    return copy;
}

inline ztime::zone_result cpp_result(const ztime_zone_result& result) {
    ztime::zone_result copy{status_held(result.status), result.position, result.check,
                            status_held(result.file_status), result.file_position,
                            result.file_check, {}};
    std::memcpy(copy.path, result.path, sizeof copy.path);
    copy.path[sizeof copy.path - 1] = '\0';
    return copy;
}

inline ztime_zone_type c_type(const ztime::zone_type& type) {
    return ztime_zone_type{type.utc_offset, type.is_dst, type.abbrev};
}

inline int null_argument() {
    errno = EINVAL;
    return -1;
}

inline int c_transition(const std::optional<ztime::zone_transition>& found,
                 ztime_zone_transition* result) {
    if (!found) return 0;
    *result = ztime_zone_transition{found->instant, c_type(found->before), c_type(found->after)};
    return 1;
}

inline ztime::tm cpp_record(const ztime_tm& record) {
    return ztime::tm{record.tm_sec,  record.tm_min,   record.tm_hour,
                     record.tm_mday, record.tm_mon,   record.tm_year,
                     record.tm_wday, record.tm_yday,  record.tm_isdst,
                     record.tm_zone_name, record.tm_utc_offset};
}

inline ztime_tm* copy_out(const ztime::tm& from, ztime_tm* to) {
    *to = ztime_tm{from.tm_sec,  from.tm_min,  from.tm_hour,  from.tm_mday,
                   from.tm_mon,  from.tm_year, from.tm_wday,  from.tm_yday,
                   from.tm_isdst, from.tm_zone_name, from.tm_utc_offset};
    return to;
}

inline ztime_zone_result null_zone() {
    errno = EINVAL;
    return ztime_zone_result{ZTIME_ZONE_NOT_FOUND, 0, 0, ZTIME_ZONE_NOT_FOUND, 0, 0, {}};
}

}  // namespace ztime::c_interface

#endif  // ZTIME_C_C_RECORDS_H
