// The C interface's zone values: thin wrappers over ztime::zone. A
// ztime_zone's bytes hold a ztime::zone; records are copied between
// struct ztime_tm and ztime::tm, which have the same fields.
#include "c/c_records.h"

using namespace ztime::c_interface;

extern "C" {

// A null pointer is passed over without touching errno, as this call has no result to report
// through. The loads below answer null with null_zone() instead.
void ztime_zone_init(ztime_zone* zone) {
    if (zone != nullptr) fresh_zone(zone);
}

// Every load here takes the same three steps: refuse null, start from a fresh zone, and turn the
// C++ result into the C record. What the zone held before plays no part in the outcome.
ztime_zone_result ztime_zone_load(ztime_zone* zone, const char* tz_value) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load(tz_value));
}

ztime_zone_result ztime_zone_load_file(ztime_zone* zone, const char* name_or_path) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_file(name_or_path));
}

ztime_zone_result ztime_zone_load_tz_string(ztime_zone* zone, const char* text) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_tz_string(text));
}

ztime_zone_result ztime_zone_load_image(ztime_zone* zone, const unsigned char* bytes,
                                        size_t length) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_image(bytes, length));
}

// Differs from ztime_zone_load only in passing directory on to the two-argument load.
ztime_zone_result ztime_zone_load_in(ztime_zone* zone, const char* tz_value,
                                     const char* directory) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load(tz_value, directory));
}

ztime_zone_result ztime_zone_load_file_in(ztime_zone* zone, const char* name_or_path,
                                          const char* directory) {
    if (zone == nullptr) return null_zone();
    return c_result(fresh_zone(zone)->load_file(name_or_path, directory));
}

// The zone is tested with usable() before zone_in, because zone_in takes the bytes as a zone
// without asking. A refused zone gives null with EINVAL.
const char* ztime_zone_name(const ztime_zone* zone) {
    if (!usable(zone)) {
        errno = EINVAL;
        return nullptr;
    }
    return zone_in(zone)->name();
}

size_t ztime_local_zone_name(char* buffer, size_t size) {
    return ztime::local_zone_name(buffer, size);
}

int ztime_zone_lookup(const ztime_zone* zone, const ztime_tm* reading,
                      ztime_civil_lookup* result) {
    if (!usable(zone) || reading == nullptr || result == nullptr) return null_argument();
    ztime::civil_lookup found = zone_in(zone)->lookup(cpp_record(*reading));
    *result = ztime_civil_lookup{ztime_civil_kind(found.kind), found.pre, found.trans, found.post,
                                 c_type(found.before), c_type(found.after)};
    return 0;
}

// Returns 1 with *instant set, 0 when the zone gives no instant under this choice, and -1 with
// EINVAL for bad arguments. For 0 and -1, *instant keeps its old value.
int ztime_zone_choose_instant(const ztime_zone* zone, const ztime_tm* reading,
                              ztime_civil_choice choice, ztime_time_t* instant) {
    if (!usable(zone) || reading == nullptr || instant == nullptr) return null_argument();
    const std::optional<ztime::civil_choice> held = choice_held(choice);
    // A choice outside the enumeration counts as a bad argument, so it gives -1 and not the 0 of a
    // reading without an instant.
    if (!held) return null_argument();
    std::optional<ztime::time_t> found = zone_in(zone)->choose_instant(cpp_record(*reading), *held);
    if (!found) return 0;
    *instant = *found;
    return 1;
}

int ztime_zone_next_transition(const ztime_zone* zone, ztime_time_t instant,
                               ztime_zone_transition* result) {
    if (!usable(zone) || result == nullptr) return null_argument();
    // c_transition writes *result and makes the return value, so this function and the one for the
    // previous transition report alike.
    return c_transition(zone_in(zone)->next_transition(instant), result);
}

int ztime_zone_previous_transition(const ztime_zone* zone, ztime_time_t instant,
                                   ztime_zone_transition* result) {
    if (!usable(zone) || result == nullptr) return null_argument();
    return c_transition(zone_in(zone)->previous_transition(instant), result);
}

ztime_tm* ztime_zone_to_local(const ztime_zone* zone, ztime_time_t instant, ztime_tm* result) {
    if (!usable(zone) || result == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    ztime::tm record{};
    // The conversion fills a local record first, so the caller's *result is left alone when it
    // fails.
    if (zone_in(zone)->to_local(instant, &record) == nullptr) return nullptr;
    return copy_out(record, result);
}

size_t ztime_zone_format(const ztime_zone* zone, char* buffer, size_t size, const char* format,
                         const ztime_tm* record) {
    if (!usable(zone) || record == nullptr) {
        // With size 0 the refusal still returns 0 but leaves errno as it was.
        if (size != 0) errno = EINVAL;
        return 0;
    }
    ztime::tm formatted = cpp_record(*record);
    return zone_in(zone)->format(buffer, size, format, &formatted);
}

size_t ztime_describe(const ztime_zone_result* result, char* buffer, size_t size) {
    // A null result is described as a value-initialised zone_result, so the caller gets a text
    // here too.
    if (result == nullptr) return ztime::describe(ztime::zone_result{}, buffer, size);
    return ztime::describe(cpp_result(*result), buffer, size);
}

}  // extern "C"
