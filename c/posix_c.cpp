// The C interface's POSIX functions: thin wrappers over the POSIX face,
// with static C records for localtime and gmtime.
#include "c/c_records.h"

using namespace ztime::c_interface;

namespace {

// Each function has its own record, so a call to ztime_gmtime does not overwrite what
// ztime_localtime returned. The next call to the same function does, from whichever thread it
// comes.
ztime_tm localtime_copy;
ztime_tm gmtime_copy;

}  // namespace

extern "C" {

void ztime_tzset(void) { ztime::tzset(); }

// The C++ functions refuse a null pointer with EINVAL; so do these.
ztime_tm* ztime_localtime(const ztime_time_t* instant) {
    if (instant == nullptr) return refuse_null<ztime_tm>();
    const ztime::tm* record = ztime::localtime(instant);
    // When the C++ call fails, the static record keeps its earlier contents and only the null
    // return tells.
    return record != nullptr ? copy_out(*record, &localtime_copy) : nullptr;
}

ztime_tm* ztime_localtime_r(const ztime_time_t* instant, ztime_tm* result) {
    if (instant == nullptr || result == nullptr) return refuse_null<ztime_tm>();
    // The conversion goes to a local record first, so the caller's result is unchanged on failure.
    ztime::tm record{};
    if (ztime::localtime_r(instant, &record) == nullptr) return nullptr;
    return copy_out(record, result);
}

ztime_tm* ztime_gmtime(const ztime_time_t* instant) {
    if (instant == nullptr) return refuse_null<ztime_tm>();
    const ztime::tm* record = ztime::gmtime(instant);
    return record != nullptr ? copy_out(*record, &gmtime_copy) : nullptr;
}

ztime_tm* ztime_gmtime_r(const ztime_time_t* instant, ztime_tm* result) {
    if (instant == nullptr || result == nullptr) return refuse_null<ztime_tm>();
    ztime::tm record{};
    if (ztime::gmtime_r(instant, &record) == nullptr) return nullptr;
    return copy_out(record, result);
}

size_t ztime_strftime(char* buffer, size_t size, const char* format, const ztime_tm* record) {
    // A null record cannot be copied, so it is passed on for the C++ function to answer.
    if (record == nullptr) return ztime::strftime(buffer, size, format, nullptr);
    ztime::tm formatted = cpp_record(*record);
    return ztime::strftime(buffer, size, format, &formatted);
}

char* ztime_asctime(const ztime_tm* record) {
    if (record == nullptr) return ztime::asctime(nullptr);
    ztime::tm shown = cpp_record(*record);
    return ztime::asctime(&shown);
}

// No size goes with the buffer, so the caller must provide room for the whole text.
char* ztime_asctime_r(const ztime_tm* record, char* buffer) {
    if (record == nullptr || buffer == nullptr) return refuse_null<char>();
    ztime::tm shown = cpp_record(*record);
    return ztime::asctime_r(&shown, buffer);
}

// Instants have the same type on both sides, so the pointer passes on without a copy.
char* ztime_ctime(const ztime_time_t* instant) { return ztime::ctime(instant); }

char* ztime_ctime_r(const ztime_time_t* instant, char* buffer) { return ztime::ctime_r(instant, buffer); }

const char* ztime_tzname(int is_dst) {
    // Any non-zero is_dst, -1 included, picks entry 1. The acquire load lets a reader see the
    // characters written before a release store of the pointer.
    return __atomic_load_n(&ztime::tzname[is_dst != 0 ? 1 : 0], __ATOMIC_ACQUIRE);
}

int ztime_putenv(const char* text) { return ztime::putenv(text); }

const char* ztime_getenv(const char* name) { return ztime::getenv(name); }

}  // extern "C"
