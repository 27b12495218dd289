/* Zone values through the C interface: a zone of the embedded table loaded
 * by name, an instant converted and formatted. */
#include <stdio.h>

#include "stack_paint.h"
#include "ztime/ztime_c.h"

static int body(void) {
    static ztime_zone local;
    struct ztime_tm reading;
    char text[64];
    ztime_zone_load_embedded(&local, "America/New_York");
    ztime_zone_to_local(&local, 1710054000, &reading);
    ztime_zone_format(&local, text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &reading);
    return puts(text) < 0;
}

FIRMWARE_MAIN(body)
