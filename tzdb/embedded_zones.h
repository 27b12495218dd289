// The embedded table's loader, for the POSIX face, zone values, the CLI and
// tests.
#ifndef ZTIME_TZDB_EMBEDDED_ZONES_H
#define ZTIME_TZDB_EMBEDDED_ZONES_H

#include "reader/load_context.h"
#include "zone/zone_rules.h"
#include "ztime/tzdb.h"

namespace ztime {

// The zone name (without a leading ':') from the table into rules, as
// load_zone_file loads its file (a footer's TZ string parsed through
// context): reason not_found when the table lacks the name (rules
// untouched), else what the image decoder would say of the file, with
// used_embedded set.
zone_load_result load_embedded_rules(load_context& context, const char* name, zone_rules* rules,
                                     int want_footer);

// load_embedded_rules as a second zone directory (zone_table_lookup).
int look_up_embedded_zone(load_context& context, const char* name, zone_rules* rules,
                          int want_footer, zone_load_result* result);

}  // namespace ztime

#endif  // ZTIME_TZDB_EMBEDDED_ZONES_H
