/* The same with mktime, the zone from the embedded table. */
#include <stdio.h>

#include "stack_paint.h"
#include "ztime/ztime_c.h"

static int body(void) {
    const ztime_time_t instant = 1710054000;
    struct ztime_tm reading;
    char text[64];
    ztime_use_embedded_zones();
    ztime_putenv("TZ=America/New_York");
    ztime_tzset();
    ztime_localtime_r(&instant, &reading);
    reading.tm_isdst = -1;
    ztime_mktime(&reading);
    ztime_strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &reading);
    return puts(text) < 0;
}

FIRMWARE_MAIN(body)
