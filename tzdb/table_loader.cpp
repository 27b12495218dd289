// A zone of an embedded table into a rule set or a zone value.
#include "tzdb/table_loader.h"

#include "reader/reason_text.h"
#include "reader/zone_file.h"
#include "tzdb/tzdb_entry.h"
#include "values/zone_value.h"

namespace ztime {

zone_load_result load_table_rules(load_context& context, const zone_table& table,
                                  const char* name, zone_rules* rules, int want_footer) {
    int index = name == nullptr ? -1 : find_table_name(table, name);
    if (index < 0) {
        zone_load_result result{};
        result.reason = zone_reason::not_found;
        result.footer = footer_outcome::absent;
        return result;
    }
    const unsigned char* entry = table.entries + table_index_offset(table, index, 1);
    tzdb_pools pools{table.abbrevs, reinterpret_cast<const char*>(table.footers)};
    zone_load_result result = load_tzdb_entry(context, entry, pools, rules, want_footer);
    result.used_embedded = 1;
    // The table keeps the reader's records from 1970 on; an entry at
    // instant 0 is the one the reader moved there from before 1970.
    rules->start_moved = rules->transition_count > 0 && rules->transition_times[0] == 0;
    return result;
}

int look_up_table_zone(load_context& context, const char* name, zone_rules* rules,
                       int want_footer, zone_load_result* result) {
    if (context.table_zones == nullptr) return 0;
    zone_load_result found = load_table_rules(context, *context.table_zones, name, rules,
                                              want_footer);
    if (!found.used_embedded) return 0;
    *result = found;
    return 1;
}

zone_result load_table_zone(zone& value, const zone_table& table, const char* name) {
    zone_directory_text directory;
    find_value_directory(&directory, nullptr);
    // A footer's TZ string may want "posixrules": its file, else the table.
    load_storage storage;
    const load_buffers buffers = storage.buffers();
    load_context context =
        make_load_context(&directory, &buffers, nullptr, nullptr, look_up_table_zone);
    context.table_zones = &table;
    zone_rules* rules = &rules_of(value);
    if (name != nullptr && name[0] == ':') ++name;
    zone_load_result load = load_table_rules(context, table, name, rules, 1);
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

}  // namespace ztime
