// The same with mktime, the zone from the embedded table.
#include <cstdio>

#include "stack_paint.h"
#include "ztime/tzdb.h"
#include "ztime/ztime.h"

static int body() {
    ztime::use_embedded_zones();
    ztime::putenv("TZ=America/New_York");
    ztime::tzset();
    const ztime::time_t instant = 1710054000;
    ztime::tm reading;
    ztime::localtime_r(&instant, &reading);
    // A negative tm_isdst makes mktime work out from the zone whether daylight time holds, instead
    // of taking the flag localtime_r wrote.
    reading.tm_isdst = -1;
    ztime::mktime(&reading);
    char text[64];
    ztime::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &reading);
    return std::puts(text) < 0;
}

FIRMWARE_MAIN(body)
