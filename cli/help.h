// The texts of ztime help and of each subcommand's --help: every option
// each one takes. docs/tool.md is the same manual at length.
#ifndef ZTIME_CLI_HELP_H
#define ZTIME_CLI_HELP_H

namespace ztime::cli {

extern const char GENERAL_HELP[];
extern const char CONVERT_HELP[];
extern const char MKTIME_HELP[];
extern const char FORMAT_HELP[];
extern const char ZONE_HELP[];
extern const char TRANSITIONS_HELP[];
extern const char ZONES_HELP[];
extern const char EXPLAIN_HELP[];
extern const char HELP_HELP[];

}  // namespace ztime::cli

#endif  // ZTIME_CLI_HELP_H
