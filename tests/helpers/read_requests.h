// How many read requests the process has made so far, from the kernel's
// count in /proc/self/io: what a test needs to see that a load read no file.
#ifndef ZTIME_TESTS_HELPERS_READ_REQUESTS_H
#define ZTIME_TESTS_HELPERS_READ_REQUESTS_H

#include <cstdio>

namespace ztime::testing {

// The "syscr" line (read requests of every kind), or -1 where the host has
// no such count. Reading it takes requests of its own, counted after the
// value is taken: a test compares two readings with a small allowance.
inline long read_requests() {
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (io == nullptr) return -1;
    long requests = -1;
    char line[128];
    while (std::fgets(line, sizeof line, io) != nullptr) {
        if (std::sscanf(line, "syscr: %ld", &requests) == 1) break;
    }
    std::fclose(io);
    return requests;
}

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_HELPERS_READ_REQUESTS_H
