// The embedded table's loader, in the library: a zone of a table (its
// rule set, or a whole zone value) and the POSIX face's opt-in. The table
// is given as a zone_table record, so the loader needs nothing of
// ztime_tzdb; the two calls marked ZTIME_API are what a shared
// libztime_tzdb.so calls in libztime.so, and not part of the public
// interface.
#ifndef ZTIME_TZDB_TABLE_LOADER_H
#define ZTIME_TZDB_TABLE_LOADER_H

#include "reader/load_context.h"
#include "tzdb/zone_table.h"
#include "zone/zone_rules.h"
#include "ztime/export.h"
#include "ztime/zone.h"

namespace ztime {

// The zone name (without a leading ':') from table into rules, as
// load_zone_file loads its file (a footer's TZ string parsed through
// context): reason not_found when the table lacks the name (rules
// untouched), else what the image decoder would say of the file, with
// used_embedded set.
zone_load_result load_table_rules(load_context& context, const zone_table& table,
                                  const char* name, zone_rules* rules, int want_footer);

// load_table_rules as a second zone directory (zone_table_lookup), over
// the table the context names (context.table_zones).
int look_up_table_zone(load_context& context, const char* name, zone_rules* rules,
                       int want_footer, zone_load_result* result);

// load_embedded_zone over table.
ZTIME_API zone_result load_table_zone(zone& value, const zone_table& table, const char* name);

// use_embedded_zones over table (posix/zone_select.cpp): the POSIX face's
// second zone directory from now on.
ZTIME_API void use_zone_table(const zone_table* table);

}  // namespace ztime

#endif  // ZTIME_TZDB_TABLE_LOADER_H
