// Which of the batch engine's vector code this process runs: the processor
// is asked once, and its answer kept.
#ifndef ZTIME_PLATFORM_PROCESSOR_H
#define ZTIME_PLATFORM_PROCESSOR_H

// Set where this build carries the AVX2 and AVX-512 code: x86-64 under GCC
// or clang, unless the build option ZTIME_PORTABLE compiles it out. Every
// other build (armhf, s390x, WebAssembly, -m32) has the portable loops only.
#if defined(__x86_64__) && defined(__GNUC__) && !(defined(ZTIME_PORTABLE) && ZTIME_PORTABLE)
#define ZTIME_VECTOR_CODE 1
// The mark of each path's functions, which allowed_vector_path answers
// for. On the functions, never a file's flags: see batch/block_loops.h.
#define ZTIME_TARGET_AVX2 __attribute__((target("avx2")))
#define ZTIME_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))
#endif

namespace ztime {

// Each path's processor runs every narrower one too.
enum class vector_path : unsigned char {
    portable,  // the loops as written: any processor, any build
    avx2,
    avx512,  // AVX-512 F, BW, VL and DQ with AVX2: what the sixteen-lane code is compiled for
};

// The widest path the batch calls may take in this process: portable in a
// build without vector code, or when the environment variable
// ZTIME_PORTABLE holds a value other than "" and "0" at the first call
// (for users who must compare, and the tests); else the processor's. The
// first call asks the processor and reads ZTIME_PORTABLE under the
// environment lock (so it must not be called with that lock held); every
// later call is one load, on any thread, with no lock. A batch call reads
// it once and passes the answer down.
vector_path allowed_vector_path();

// The next allowed_vector_path asks again, and reads ZTIME_PORTABLE again.
// For tests only, which force a path through the environment; calls that
// run on other threads meanwhile may take either answer.
void forget_vector_path_for_tests();

}  // namespace ztime

#endif  // ZTIME_PLATFORM_PROCESSOR_H
