// This build's embedded table, for the POSIX face, zone values, the CLI and
// tests; the loader it goes through is the library's (tzdb/table_loader.h).
#ifndef ZTIME_TZDB_EMBEDDED_ZONES_H
#define ZTIME_TZDB_EMBEDDED_ZONES_H

#include "reader/load_context.h"
#include "tzdb/table_loader.h"
#include "tzdb/zone_table.h"
#include "zone/zone_rules.h"
#include "ztime/tzdb.h"

namespace ztime {

// The table that make_tzdb generated for this build.
const zone_table& embedded_table();

// The zone name (without a leading ':') from the table into rules, as
// load_zone_file loads its file (a footer's TZ string parsed through
// context): reason not_found when the table lacks the name (rules
// untouched), else what the image decoder would say of the file, with
// used_embedded set. Inline: it reaches the loader's internals, which only
// a program linked with the static library has.
inline zone_load_result load_embedded_rules(load_context& context, const char* name,
                                            zone_rules* rules, int want_footer) {
    return load_table_rules(context, embedded_table(), name, rules, want_footer);
}

}  // namespace ztime

#endif  // ZTIME_TZDB_EMBEDDED_ZONES_H
