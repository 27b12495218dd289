/* A TZ string, tzset, localtime_r and strftime, through the C interface. */
#include <stdio.h>

#include "stack_paint.h"
#include "ztime/ztime_c.h"

static int body(void) {
    const ztime_time_t instant = 1710054000;
    struct ztime_tm reading;
    char text[64];
    ztime_putenv("TZ=EST5EDT,M3.2.0,M11.1.0");
    ztime_tzset();
    ztime_localtime_r(&instant, &reading);
    ztime_strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &reading);
    return puts(text) < 0;
}

FIRMWARE_MAIN(body)
