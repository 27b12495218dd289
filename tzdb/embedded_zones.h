// The embedded table's loader, for the POSIX face, the CLI and tests.
#ifndef ZTIME_TZDB_EMBEDDED_ZONES_H
#define ZTIME_TZDB_EMBEDDED_ZONES_H

#include "zone/engine.h"
#include "ztime/tzdb.h"

namespace ztime {

// The zone name (without a leading ':') from the table into rules, as
// load_zone_file_explained loads its file: reason not_found when the table
// lacks the name (rules untouched), else what the image decoder would say
// of the file, with used_embedded set.
zone_load_result load_embedded_rules(const char* name, zone_rules* rules, int want_footer);

}  // namespace ztime

#endif  // ZTIME_TZDB_EMBEDDED_ZONES_H
