// A TZ string, tzset, localtime_r and strftime.
#include <cstdio>

#include "stack_paint.h"
#include "ztime/ztime.h"

static int body() {
    ztime::putenv("TZ=EST5EDT,M3.2.0,M11.1.0");
    ztime::tzset();
    // 2024-03-10 07:00:00 UTC, the second at which M3.2.0 starts daylight time, so the line reads
    // 2024-03-10 03:00:00 EDT.
    const ztime::time_t instant = 1710054000;
    ztime::tm reading;
    ztime::localtime_r(&instant, &reading);
    char text[64];
    ztime::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &reading);
    return std::puts(text) < 0;
}

FIRMWARE_MAIN(body)
