#include "platform/processor.h"

#include <atomic>
#include <cstdlib>

#include "platform/environment.h"

namespace ztime {

namespace {

// The answer, once known, as vector_path's value. Two threads that ask at
// the same moment find the same answer, so a plain store suffices.
constexpr unsigned char NOT_ASKED = 0xff;
std::atomic<unsigned char> known_path{NOT_ASKED};

#if ZTIME_VECTOR_CODE
bool portable_requested() {
    environment_lock_guard guard;
    const char* value = std::getenv("ZTIME_PORTABLE");
    return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
}
#endif

vector_path ask_processor() {
#if ZTIME_VECTOR_CODE
    if (portable_requested()) return vector_path::portable;
    // The compiler runtime's detection runs as a constructor, which may not
    // have run yet when a batch call comes from another one.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return vector_path::portable;
    // The AVX-512 functions' target takes in AVX2 and what lies below it.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")) {
        return vector_path::avx512;
    }
    return vector_path::avx2;
#else
    return vector_path::portable;
#endif
}

}  // namespace

vector_path allowed_vector_path() {
    unsigned char known = known_path.load(std::memory_order_relaxed);
    if (known == NOT_ASKED) {
        known = static_cast<unsigned char>(ask_processor());
        known_path.store(known, std::memory_order_relaxed);
    }
    return static_cast<vector_path>(known);
}

void forget_vector_path_for_tests() { known_path.store(NOT_ASKED, std::memory_order_relaxed); }

}  // namespace ztime
