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

#endif  // ZTIME_ZONE_HOT_INLINE_H
