// A function forced inline into its few hot callers, for speed. A build that
// optimises for size (-Os, -Oz: the WebAssembly build) leaves the choice to
// the compiler, which keeps one copy.
#ifndef ZTIME_ZONE_HOT_INLINE_H
#define ZTIME_ZONE_HOT_INLINE_H

#if defined(__OPTIMIZE_SIZE__)
#define ZTIME_HOT_INLINE inline
#else
#define ZTIME_HOT_INLINE __attribute__((always_inline)) inline
#endif

// The conversions' functions start on a cache line where the build
// optimises for speed, so that their speed does not move with the code
// linked before them: shifted by 32 bytes, localtime ran up to 9 % slower
// with the same instructions.
#if defined(__OPTIMIZE__) && !defined(__OPTIMIZE_SIZE__)
#define ZTIME_HOT_ALIGN __attribute__((aligned(64)))
#else
#define ZTIME_HOT_ALIGN
#endif

#endif  // ZTIME_ZONE_HOT_INLINE_H
