// Compiled into a program that links ztime::tzdb when this build of ztime
// has no embedded table: it stops the build with the option that brings it.
#if ZTIME_TZDB_MISSING == 2
#error "ztime::tzdb is not built: its zone directory ZTIME_TZDB_DIR does not exist; configure ztime with -DZTIME_TZDB_DIR=<a zone directory> (and -DZTIME_BUILD_TZDB=ON)"
#else
#error "ztime::tzdb is not built: configure ztime with -DZTIME_BUILD_TZDB=ON"
#endif
