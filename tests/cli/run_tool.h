// Runs the built ztime tool in a controlled environment and collects what
// it printed.
#ifndef ZTIME_TESTS_CLI_RUN_TOOL_H
#define ZTIME_TESTS_CLI_RUN_TOOL_H

#include <string>
#include <vector>

#include "support/tzif_writer.h"

namespace ztime::testing {

struct tool_run {
    int status;  // the exit status, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// The tool sees exactly the variables given as "NAME=value" (and the
// sanitizers' options), so TZ, TZDIR and ZTDIR are unset unless listed.
tool_run run_ztime(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {},
                   const std::string& input = "");

// The lines of text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);

// The bundled zone data of the source tree.
std::string bundled_zones();

// A small fixture zone: AAA (+01:00, standard) until 1000000000
// (2001-09-09 01:46:40 UTC), BBB (+02:00, daylight) until 1100000000
// (2004-11-09 11:33:20 UTC), then AAA again.
tzif_description two_change_zone();

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_CLI_RUN_TOOL_H
