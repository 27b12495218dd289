// The POSIX conversions over the process's local and UTC rule sets:
// localtime, localtime_r, gmtime, gmtime_r, mktime, and their static
// results.
#include <cerrno>

#include "mktime/mktime.h"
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

// The map of the kept names of the rule set a conversion reads.
const kept_name_map& names_of(bool in_force) { return in_force ? local_names : spare_names; }

// The names a search gave tzname, one call's worth: written to tzname once
// the search is done, each entry the last the search wrote (as kept), so
// that a thread's probes never land in tzname one by one. A record the
// search rewrote gets its kept name too.
struct search_names {
    char* entries[2] = {nullptr, nullptr};

    void publish(const zone_rules& rules, bool in_force, tm* record) const {
        const kept_name_map& map = names_of(in_force);
        if (names_inside(rules, record->tm_zone_name)) {
            record->tm_zone_name = kept_name(map, rules, record->tm_zone_name);
        }
        if (!in_force) return;
        for (int is_dst = 0; is_dst < 2; ++is_dst) {
            if (entries[is_dst] != nullptr) {
                publish_zone_name(is_dst, kept_name(map, rules, entries[is_dst]));
            }
        }
    }
};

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

time_t find_instant_pass(tm* record, int* success, int carry_seconds) {
    return read_local_rules([=](const zone_rules& rules, bool in_force) {
        search_names names;
        time_t found =
            search_instant_pass(instant_search{rules, names.entries}, record, success, carry_seconds);
        names.publish(rules, in_force, record);
        return found;
    });
}

time_t find_instant(tm* record, int* success) {
    return read_local_rules([=](const zone_rules& rules, bool in_force) {
        search_names names;
        time_t found = search_instant(instant_search{rules, names.entries}, record, success);
        names.publish(rules, in_force, record);
        return found;
    });
}

ZTIME_HOT_ALIGN time_t mktime(tm* record) {
    tzset_if_changed();
    if (record == nullptr) {
        errno = EINVAL;
        return MKTIME_FAILURE;
    }
    return read_local_rules([record](const zone_rules& rules, bool in_force) {
        search_names names;
        time_t found = make_instant(instant_search{rules, names.entries}, record);
        names.publish(rules, in_force, record);
        return found;
    });
}

}  // namespace ztime
