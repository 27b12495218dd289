// tzset: which zone is local time, and the abbreviations it publishes; the
// zone directory of the run, and the loads through it. Every selection runs
// under the environment lock; the check that localtime and mktime make
// before it reads atomics only.
#include <cstring>

#include "platform/environment.h"
#include "posix/kept_names.h"
#include "posix/posix_state.h"
#include "reader/abbreviations.h"
#include "reader/kept_posixrules.h"
#include "reader/tz_rule.h"
#include "reader/zone_directory.h"
#include "reader/zone_file.h"
#include "tzdb/table_loader.h"

namespace ztime {

zone_rules utc_rules;
char placeholder_abbrev[4] = "   ";
char* tzname[2] = {placeholder_abbrev, placeholder_abbrev};
char tz_value_cache[TZ_CACHE_SIZE];
std::atomic<int> local_source{0};
std::atomic<int> env_change_seen{0};
zone_event_sink zone_events = nullptr;
zone_table_lookup embedded_zone_lookup = nullptr;
const zone_table* embedded_zones = nullptr;

namespace {

// The zone directory of the current run: built at the first relative load
// of each run, and again while it is empty (an empty TZDIR makes it so,
// and the environment is then looked at again). Without TZDIR and ZTDIR it
// is the system's, as for zone values: "./" gave a program that named a
// zone but no directory UTC, silently, and read zone names relative to
// wherever it ran.
struct zone_directory_cache {
    zone_directory_text directory;
    int run;  // 0 matches no run, so the first load builds it
};
zone_directory_cache zone_dir;

// "posixrules" as the process's TZ strings last read it: its leap records
// and the file's identity, checked with one stat at each use.
kept_posixrules process_posixrules;

// The files and the footer step of the process's loads, which all run under
// the environment lock: kept here rather than on the caller's stack, so
// that tzset needs a small one (25,472 bytes of static storage).
load_storage process_load_storage;
const load_buffers process_load_buffers{process_load_storage.image,
                                        &process_load_storage.footer_rules};

const zone_directory_text& run_zone_directory() {
    if (zone_dir.run != run_number || zone_dir.directory.length == 0) {
        zone_dir.run = run_number;
        find_zone_directory(&zone_dir.directory, nullptr, true);
    }
    return zone_dir.directory;
}


void report(zone_event_kind kind, const char* text) {
    if (zone_events == nullptr) return;
    zone_event event{};
    event.kind = kind;
    event.text = text;
    zone_events(event);
}

void fall_back_to_utc(const char* value) {
    report(zone_event_kind::utc_fallback, value);
    load_utc_rules(&local_rules);
}

// Builds local_rules from value (null: the default zone), with the threads
// that convert meanwhile moved to a copy of the zone before.
void build_local_rules(const char* value, std::size_t length) {
    const bool moved = begin_rebuild();
    if (value == nullptr) {
        select_default_zone();
    } else {
        if (length == 0) {
            report(zone_event_kind::empty_value, value);
            build_empty_value_utc(&local_rules);
        } else if (load_zone_file(value, &local_rules, 1) != 0) {
            // A value that begins with ':' names a zone file, never a TZ string.
            if (value[0] == ':' || parse_tz_rule(value, &local_rules, 0) != 0) {
                fall_back_to_utc(value);
            }
        }
        publish_zone_names();
    }
    end_rebuild(moved);
}

// Steps 2 on of zone selection; use_shortcut adds the counter comparison.
// Under the environment lock.
void select_zone(bool use_shortcut) {
    if (use_shortcut && zone_is_current()) return;
    env_change_seen.store(env_change_count.load(std::memory_order_relaxed),
                          std::memory_order_relaxed);
    const char* value = ztime::getenv("TZ");

    if (local_source == 0 && value == nullptr) {
        report(zone_event_kind::default_zone, nullptr);
        build_local_rules(nullptr, 0);
        local_source.store(1, std::memory_order_release);
        return;
    }
    if (local_source == 1) {
        // With TZ removed the zone in force stays, whatever it was built from.
        if (value == nullptr) {
            report(zone_event_kind::unchanged_unset, nullptr);
            return;
        }
        // Byte for byte: on a file system that tells letter case apart,
        // ":america/new_york" and ":America/New_York" are different zones.
        if (std::strcmp(value, tz_value_cache) == 0) {
            report(zone_event_kind::cached, value);
            return;
        }
    }

    std::size_t length = std::strlen(value);
    const bool cached = length < TZ_CACHE_SIZE;
    // Too long to cache: every selection rebuilds from it.
    if (cached) std::memcpy(tz_value_cache, value, length + 1);
    build_local_rules(value, length);
    // Published after the rules: a thread that finds the zone current
    // converts under what this selection built.
    local_source.store(cached ? 1 : 0, std::memory_order_release);
}

}  // namespace

void tzset() {
    environment_lock_guard guard;
    select_zone(false);
}

void select_changed_zone() {
    environment_lock_guard guard;
    select_zone(true);
}

void select_default_zone() {
    if (load_zone_file(nullptr, &local_rules, 1) != 0) fall_back_to_utc(nullptr);
    publish_zone_names();
}

void load_utc_rules(zone_rules* rules) {
    load_context context = process_load_context();
    read_utc_rules(context, rules);
}

const char* zone_directory() { return run_zone_directory().text; }

load_context process_load_context() {
    load_context context =
        make_load_context(nullptr, &process_load_buffers, run_zone_directory, zone_events,
                          embedded_zone_lookup);
    context.table_zones = embedded_zones;
    context.kept = &process_posixrules;
    return context;
}

void use_zone_table(const zone_table* table) {
    embedded_zones = table;
    embedded_zone_lookup = look_up_table_zone;
    // A zone selected before the table was there may have fallen back.
    local_source = 0;
}

zone_load_result load_zone_file_explained(const char* name, zone_rules* rules, int want_footer) {
    load_context context = process_load_context();
    return read_zone_file(context, name, rules, want_footer);
}

int load_zone_file(const char* name, zone_rules* rules, int want_footer) {
    return load_zone_file_explained(name, rules, want_footer).reason == zone_reason::loaded ? 0
                                                                                             : -1;
}

zone_load_result load_zone_image(const unsigned char* image, std::size_t length,
                                   zone_rules* rules, int want_footer) {
    load_context context = process_load_context();
    return decode_zone_image(context, image, length, rules, want_footer);
}

tz_parse_result parse_tz_rule_explained(const char* text, zone_rules* rules, int last_ditch) {
    load_context context = process_load_context();
    return parse_tz_string(context, text, rules, last_ditch);
}

int parse_tz_rule(const char* text, zone_rules* rules, int last_ditch) {
    return parse_tz_rule_explained(text, rules, last_ditch).reason == tz_reason::accepted ? 0 : -1;
}

void publish_zone_names() {
    zone_rules& rules = local_rules;
    // Every name a conversion under these rules hands out is kept first,
    // before any thread can convert under them.
    keep_names(rules, &local_names);
    // Each entry names the type of its kind that the last transition to
    // that kind brings in; a kind no transition brings in takes the last
    // type of that kind; a kind no type has, the placeholder. Looked for
    // from the end, so the search stops once both are named.
    char* names[2] = {nullptr, nullptr};
    auto name_from = [&](const local_time_type& type) {
        char*& entry = names[type.is_dst != 0];
        if (entry == nullptr) {
            entry = const_cast<char*>(kept_name(local_names, rules, rules.abbrevs + type.abbrev_index));
        }
    };
    for (int k = rules.transition_count - 1; k >= 0 && !(names[0] && names[1]); --k) {
        name_from(rules.types[rules.transition_types[k]]);
    }
    for (int t = rules.type_count - 1; t >= 0 && !(names[0] && names[1]); --t) {
        name_from(rules.types[t]);
    }
    publish_zone_name(0, names[0] != nullptr ? names[0] : placeholder_abbrev);
    publish_zone_name(1, names[1] != nullptr ? names[1] : placeholder_abbrev);
}

}  // namespace ztime
