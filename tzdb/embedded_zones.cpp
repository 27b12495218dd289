// The embedded table's names, its loader and the POSIX face's opt-in.
#include "tzdb/embedded_zones.h"

#include <cstring>

#include "tzdb/tzdb_entry.h"
#include "tzdb/tzdb_table.h"

namespace ztime {

namespace {

constexpr int NAME_INDEX_STRIDE = 6;

std::size_t read_offset(const unsigned char* p) {
    return std::size_t(p[0]) | std::size_t(p[1]) << 8 | std::size_t(p[2]) << 16;
}

const char* name_at(int index) {
    return tzdb_table::names + read_offset(tzdb_table::name_index + NAME_INDEX_STRIDE * index);
}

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

int lookup_for_files(const char* name, zone_rules* rules, int want_footer,
                     zone_load_result* result) {
    zone_load_result found = load_embedded_rules(name, rules, want_footer);
    if (!found.used_embedded) return 0;
    *result = found;
    return 1;
}

}  // namespace

zone_load_result load_embedded_rules(const char* name, zone_rules* rules, int want_footer) {
    int index = name == nullptr ? -1 : find_name(name);
    if (index < 0) {
        zone_load_result result{};
        result.reason = zone_reason::not_found;
        result.footer = footer_outcome::absent;
        return result;
    }
    const unsigned char* entry =
        tzdb_table::entries +
        read_offset(tzdb_table::name_index + NAME_INDEX_STRIDE * index + 3);
    tzdb_pools pools{tzdb_table::abbrevs, reinterpret_cast<const char*>(tzdb_table::footers)};
    zone_load_result result = load_tzdb_entry(entry, pools, rules, want_footer);
    result.used_embedded = 1;
    return result;
}

void use_embedded_zones() {
    embedded_zone_lookup = lookup_for_files;
    // A zone selected before the table was there may have fallen back.
    local_source = 0;
}

int embedded_zone_count() { return tzdb_table::name_count; }

const char* embedded_zone_name(int index) {
    if (index < 0 || index >= tzdb_table::name_count) return nullptr;
    return name_at(index);
}

int has_embedded_zone(const char* name) {
    return name != nullptr && find_name(name) >= 0 ? 1 : 0;
}

const char* embedded_zones_version() { return tzdb_table::version; }

}  // namespace ztime
