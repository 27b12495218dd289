// The environment as the engine uses it: the host's variables, a change
// counter that makes an unchanged environment cheap to detect, and the run
// number against which the zone directory is cached.
#ifndef ZTIME_PLATFORM_ENVIRONMENT_H
#define ZTIME_PLATFORM_ENVIRONMENT_H

#include <atomic>

namespace ztime {

// What the zone directory's rule reads of the environment (the core's one
// question to it): TZDIR and ZTDIR, each null when unset.
struct zone_directory_variables {
    const char* tzdir;
    const char* ztdir;
};
zone_directory_variables read_zone_directory_variables();

// Moves at the first change request of the process and at every request
// that really changes a variable; tzset only compares it for equality.
// Atomic, so that threads that convert may compare it while another thread
// changes the environment.
extern std::atomic<int> env_change_count;

// The lock that serialises the process's changes to the environment
// (ztime::putenv) with the zone selection that reads it: the host's
// getenv is not safe beside its own setenv. A spinning lock that takes no
// heap and no system call while it is free; nothing that holds it takes it
// again.
void lock_environment();
void unlock_environment();

struct environment_lock_guard {
    environment_lock_guard() { lock_environment(); }
    ~environment_lock_guard() { unlock_environment(); }
    environment_lock_guard(const environment_lock_guard&) = delete;
    environment_lock_guard& operator=(const environment_lock_guard&) = delete;
};

// Lets another thread run while a spinning wait goes on.
void yield_processor();

// Fixed for the life of the process, so the zone directory is built once.
extern int run_number;

// Starts a new "run": the next relative zone load builds the zone directory
// again from TZDIR and ZTDIR. For tests and tools only.
void start_new_run();

}  // namespace ztime

#endif  // ZTIME_PLATFORM_ENVIRONMENT_H
