/*
 * Passes libFuzzer's two C entry points on to the target's initialize and run_one.
 */
#include "fuzz_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ztime::fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ztime::fuzz::run_one(data, size);
    return 0;
}
