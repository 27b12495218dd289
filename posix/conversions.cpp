// The POSIX conversions over the process's local and UTC rule sets:
// localtime, localtime_r, gmtime, gmtime_r, and their static results
// (mktime lives in mktime_face.cpp, so that a program without it links no
// search).
#include <cerrno>

#include "platform/environment.h"
#include "posix/kept_names.h"
#include "posix/posix_state.h"
#include "zone/hot_inline.h"
#include "zone/local_reading.h"

namespace ztime {

tm localtime_result;
tm gmtime_result;
std::atomic<int> utc_rules_loaded{0};

namespace {

tm* refuse_null() {
    errno = EINVAL;
    return nullptr;
}

void load_utc_rules_once() {
    environment_lock_guard guard;
    // Tried once: a failed load is not tried again.
    if (utc_rules_loaded.load(std::memory_order_relaxed)) return;
    load_utc_rules(&utc_rules);
    utc_rules_loaded.store(1, std::memory_order_release);
}

}  // namespace

ZTIME_HOT_ALIGN tm* local_to_broken_down(const time_t* instant, tm* result) {
    return read_local_rules([instant, result](const zone_rules& rules, bool in_force) {
        tm* converted = to_local_named(rules, *instant, result, names_of(in_force).at);
        if (in_force) publish_zone_name(result->tm_isdst, result->tm_zone_name);
        return converted;
    });
}

ZTIME_HOT_ALIGN tm* utc_to_broken_down(const time_t* instant, tm* result) {
    if (!utc_rules_loaded.load(std::memory_order_acquire)) load_utc_rules_once();
    tm* converted = split_instant(*instant, 0, utc_rules, result);
    result->tm_zone_name = utc_rules.abbrevs;
    return converted;
}

// A null argument is refused before anything is selected or written: the
// static results and tzname stay as they were.
ZTIME_HOT_ALIGN tm* localtime(const time_t* instant) {
    if (instant == nullptr) return refuse_null();
    tzset_if_changed();
    return localtime_r(instant, &localtime_result);
}

ZTIME_HOT_ALIGN tm* localtime_r(const time_t* instant, tm* result) {
    if (instant == nullptr || result == nullptr) return refuse_null();
    return local_to_broken_down(instant, result);
}

ZTIME_HOT_ALIGN tm* gmtime(const time_t* instant) {
    if (instant == nullptr) return refuse_null();
    return utc_to_broken_down(instant, &gmtime_result);
}

ZTIME_HOT_ALIGN tm* gmtime_r(const time_t* instant, tm* result) {
    if (instant == nullptr || result == nullptr) return refuse_null();
    return utc_to_broken_down(instant, result);
}

}  // namespace ztime
