// What each fuzz target defines; fuzz_entry.cpp hands them to libFuzzer.
#ifndef ZTIME_FUZZ_FUZZ_ENTRY_H
#define ZTIME_FUZZ_FUZZ_ENTRY_H

#include <cstddef>
#include <cstdint>

namespace ztime::fuzz {

// Once per process, before the first input: fixture zones, the environment.
void initialize();

// One input; a violated property aborts.
void run_one(const std::uint8_t* data, std::size_t size);

}  // namespace ztime::fuzz

#endif  // ZTIME_FUZZ_FUZZ_ENTRY_H
