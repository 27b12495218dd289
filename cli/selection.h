// The road tzset takes, recorded through the engine's zone_events sink and
// put back into the order a reader follows: each step before the steps it
// held (a load before its footer's parse, a parse before its "posixrules"
// load), where the engine reports them when they end, inner steps first.
#ifndef ZTIME_CLI_SELECTION_H
#define ZTIME_CLI_SELECTION_H

#include <string>
#include <vector>

#include "reader/load_context.h"

namespace ztime::cli {

struct selection_step {
    zone_event_kind kind;
    bool has_text;
    std::string text;  // copied: the engine's text may live on its stack
    zone_load_result load;
    tz_parse_result parse;
    std::vector<selection_step> inner;
};

// Calls tzset with the sink installed and returns tzset's own steps.
std::vector<selection_step> select_zone_recorded();

// What tzset ended with, in a few words: "zone file PATH", "TZ string
// "TEXT"", "UTC (fall-back), built in", ...; the path and the text escaped
// as the tool echoes them.
std::string selection_outcome(const std::vector<selection_step>& steps);

// The step that loaded the zone file in force, or null when the zone came
// from no file (a TZ string, the built-in UTC, an unchanged zone).
const selection_step* selected_zone_file(const std::vector<selection_step>& steps);

// Which data block a loaded file gave: "version-2 data used", "version 1
// only", or "version-2 data refused at byte N: <the check>; version-1 data
// used", in the words ztime explain uses for the reader's checks.
std::string second_block_text(const selection_step& step);

// NAME when path begins "/dev/env/NAME", else the empty text.
std::string env_path_variable(const std::string& path);

// The path the file layer opens: "/dev/env/NAME" replaced by NAME's value
// (nothing when unset).
std::string resolved_path(const std::string& path);

// A path as the engine gives it, with "/dev/env/NAME" resolved as the file
// layer resolves it when opening: "/dev/env/ZTDIR/etc/localtime
// (/srv/zt/etc/localtime)".
std::string shown_path(const std::string& path);

}  // namespace ztime::cli

#endif  // ZTIME_CLI_SELECTION_H
