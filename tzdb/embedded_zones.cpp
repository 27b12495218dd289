// The embedded table's names, its loader, the loader of a zone value and
// the POSIX face's opt-in.
#include "tzdb/embedded_zones.h"

#include <cstring>

#include "posix/posix_state.h"
#include "tzdb/tzdb_entry.h"
#include "values/zone_value.h"
#include "reader/reason_text.h"
#include "tzdb/tzdb_table.h"

namespace ztime {

namespace {

// Offset 0 (the name's) or 1 (its entry's) of the name at index.
std::size_t index_offset(int index, int which) {
    const int width = tzdb_table::offset_bytes;
    const unsigned char* p = tzdb_table::name_index + (2 * index + which) * width;
    std::size_t value = 0;
    for (int k = width; k-- > 0;) value = value << 8 | p[k];
    return value;
}

const char* name_at(int index) { return tzdb_table::names + index_offset(index, 0); }

// The index of name, or -1: a binary search over the names in byte order.
int find_name(const char* name) {
    int low = 0;
    int high = tzdb_table::name_count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        int order = std::strcmp(name_at(middle), name);
        if (order == 0) return middle;
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return -1;
}

}  // namespace

zone_load_result load_embedded_rules(load_context& context, const char* name, zone_rules* rules,
                                     int want_footer) {
    int index = name == nullptr ? -1 : find_name(name);
    if (index < 0) {
        zone_load_result result{};
        result.reason = zone_reason::not_found;
        result.footer = footer_outcome::absent;
        return result;
    }
    const unsigned char* entry = tzdb_table::entries + index_offset(index, 1);
    tzdb_pools pools{tzdb_table::abbrevs, reinterpret_cast<const char*>(tzdb_table::footers)};
    zone_load_result result = load_tzdb_entry(context, entry, pools, rules, want_footer);
    result.used_embedded = 1;
    // The table keeps the reader's records from 1970 on; an entry at
    // instant 0 is the one the reader moved there from before 1970.
    rules->start_moved = rules->transition_count > 0 && rules->transition_times[0] == 0;
    return result;
}

int look_up_embedded_zone(load_context& context, const char* name, zone_rules* rules,
                          int want_footer, zone_load_result* result) {
    zone_load_result found = load_embedded_rules(context, name, rules, want_footer);
    if (!found.used_embedded) return 0;
    *result = found;
    return 1;
}

zone_result load_embedded_zone(zone& value, const char* name) {
    zone_directory_text directory;
    find_value_directory(&directory, nullptr);
    // A footer's TZ string may want "posixrules": its file, else the table.
    load_context context = make_load_context(&directory, nullptr, nullptr, look_up_embedded_zone);
    zone_rules* rules = &rules_of(value);
    if (name != nullptr && name[0] == ':') ++name;
    zone_load_result load = load_embedded_rules(context, name, rules, 1);
    zone_result result{};
    if (load.reason == zone_reason::not_found) {
        result.status = zone_status::not_found;
        result.check = CHECK_EMBEDDED;  // no file was looked for: say so
    } else if (load.reason != zone_reason::loaded) {
        result.status = zone_status::image_refused;
        result.check = int(load.reason);
    }
    result.file_status = result.status;
    // As every load of a zone value: UTC when it fails.
    if (result.status != zone_status::ok) read_utc_rules(context, rules);
    set_zone_name(value, result.status == zone_status::ok ? name : "UTC");
    return result;
}

namespace {

// A string_view name as a C string, or the empty name (which the table
// lacks) for one longer than a path, as no name in the table is, or one
// holding a NUL.
struct name_text {
    char text[ZONE_PATH_SIZE];
    explicit name_text(std::string_view name) {
        bool fits = name.size() < sizeof text &&
                    (name.empty() || std::memchr(name.data(), '\0', name.size()) == nullptr);
        if (!fits) name = {};
        if (!name.empty()) std::memcpy(text, name.data(), name.size());
        text[name.size()] = '\0';
    }
};

}  // namespace

zone_result load_embedded_zone(zone& value, std::string_view name) {
    return load_embedded_zone(value, name_text(name).text);
}

void use_embedded_zones() {
    embedded_zone_lookup = look_up_embedded_zone;
    // A zone selected before the table was there may have fallen back.
    local_source = 0;
}

int embedded_zone_count() { return tzdb_table::name_count; }

const char* embedded_zone_name(int index) {
    if (index < 0 || index >= tzdb_table::name_count) return nullptr;
    return name_at(index);
}

int embedded_zone_exists(const char* name) {
    return name != nullptr && find_name(name) >= 0 ? 1 : 0;
}

int embedded_zone_exists(std::string_view name) {
    return embedded_zone_exists(name_text(name).text);
}

const char* embedded_zone_version() { return tzdb_table::version; }

int has_embedded_zone(const char* name) { return embedded_zone_exists(name); }

int has_embedded_zone(std::string_view name) { return embedded_zone_exists(name); }

const char* embedded_zones_version() { return embedded_zone_version(); }

}  // namespace ztime
