// The embedded table's names and the public calls over it; loading goes
// through the library's loader, given the table.
#include "tzdb/embedded_zones.h"

#include <cstring>

#include "tzdb/tzdb_table.h"

namespace ztime {

const zone_table& embedded_table() {
    static const zone_table table{tzdb_table::version,    tzdb_table::name_count,
                                  tzdb_table::offset_bytes, tzdb_table::name_index,
                                  tzdb_table::names,      tzdb_table::entries,
                                  tzdb_table::abbrevs,    tzdb_table::footers};
    return table;
}

zone_result load_embedded_zone(zone& value, const char* name) {
    return load_table_zone(value, embedded_table(), name);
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

void use_embedded_zones() { use_zone_table(&embedded_table()); }

int embedded_zone_count() { return tzdb_table::name_count; }

const char* embedded_zone_name(int index) {
    if (index < 0 || index >= tzdb_table::name_count) return nullptr;
    return table_name_at(embedded_table(), index);
}

int embedded_zone_exists(const char* name) {
    return name != nullptr && find_table_name(embedded_table(), name) >= 0 ? 1 : 0;
}

int embedded_zone_exists(std::string_view name) {
    return embedded_zone_exists(name_text(name).text);
}

const char* embedded_zone_version() { return tzdb_table::version; }

int has_embedded_zone(const char* name) { return embedded_zone_exists(name); }

int has_embedded_zone(std::string_view name) { return embedded_zone_exists(name); }

const char* embedded_zones_version() { return embedded_zone_version(); }

}  // namespace ztime
