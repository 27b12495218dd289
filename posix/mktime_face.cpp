// The POSIX mktime over the process's local rule set, and the face's
// reader of %s. Apart from the conversions: a program that never calls
// mktime links no search (in the firmware profile, strftime reaches %s
// only through a weak reference to posix_instant_of, below).
#include <cerrno>

#include "mktime/mktime.h"
#include "posix/kept_names.h"
#include "posix/posix_state.h"
#include "zone/hot_inline.h"

namespace ztime {

namespace {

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

}  // namespace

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

time_t posix_instant_of(const void*, tm* record) { return mktime(record); }

}  // namespace ztime

// A name to link this object by, for a program of the firmware profile that
// formats %s without calling mktime: -Wl,-u,ztime_link_seconds.
extern "C" void ztime_link_seconds(void) {}
