// The POSIX conversions over the process's local and UTC rule sets:
// localtime, localtime_r, gmtime, mktime, and their static results.
#include <cerrno>

#include "posix/posix_state.h"

namespace ztime {

tm localtime_result;
tm gmtime_result;
int utc_rules_loaded = 0;

namespace {

// Every local reading rewrites the tzname entry of the type it finds.
const instant_search local_search{local_rules, tzname};

tm* refuse_null() {
    errno = EINVAL;
    return nullptr;
}

}  // namespace

tm* local_to_broken_down(const time_t* instant, tm* result) {
    tm* converted = to_local(local_rules, *instant, result);
    tzname[result->tm_isdst] = const_cast<char*>(result->tm_zone_name);
    return converted;
}

tm* utc_to_broken_down(const time_t* instant, tm* result) {
    if (!utc_rules_loaded) {
        // Tried once: a failed load is not tried again.
        utc_rules_loaded = 1;
        load_utc_rules(&utc_rules);
    }
    tm* converted = split_instant(*instant, 0, utc_rules, result);
    result->tm_zone_name = utc_rules.abbrevs;
    return converted;
}

// A null argument is refused before anything is selected or written: the
// static results and tzname stay as they were.
tm* localtime(const time_t* instant) {
    if (instant == nullptr) return refuse_null();
    tzset_if_changed();
    return localtime_r(instant, &localtime_result);
}

tm* localtime_r(const time_t* instant, tm* result) {
    if (instant == nullptr || result == nullptr) return refuse_null();
    return local_to_broken_down(instant, result);
}

tm* gmtime(const time_t* instant) {
    if (instant == nullptr) return refuse_null();
    return utc_to_broken_down(instant, &gmtime_result);
}

time_t find_instant_pass(tm* record, int* success, int carry_seconds) {
    return find_instant_pass(local_search, record, success, carry_seconds);
}

time_t find_instant(tm* record, int* success) { return find_instant(local_search, record, success); }

time_t mktime(tm* record) {
    tzset_if_changed();
    if (record == nullptr) {
        errno = EINVAL;
        return MKTIME_FAILURE;
    }
    return make_instant(local_search, record);
}

}  // namespace ztime
