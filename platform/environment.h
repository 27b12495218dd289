// The environment as the engine uses it: the host's variables, a change
// counter that makes an unchanged environment cheap to detect, and the run
// number against which the zone directory is cached.
#ifndef ZTIME_PLATFORM_ENVIRONMENT_H
#define ZTIME_PLATFORM_ENVIRONMENT_H

namespace ztime {

// Moves at the first change request of the process and at every request
// that really changes a variable; tzset only compares it for equality.
extern int env_change_count;

// Fixed for the life of the process, so the zone directory is built once.
extern int run_number;

// Starts a new "run": the next relative zone load builds the zone directory
// again from TZDIR and ZTDIR. For tests and tools only.
void start_new_run();

}  // namespace ztime

#endif  // ZTIME_PLATFORM_ENVIRONMENT_H
