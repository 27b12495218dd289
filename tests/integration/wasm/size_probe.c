/* The smallest useful program on the embedded table, for its size: it loads
 * one zone from the table, converts an instant, formats the reading and asks
 * for the instant back. It prints with fputs, not printf, so that its size
 * is the engine's and the table's rather than the C library's formatter's.
 * Built against tables of one, ten and every zone by scripts/run-wasm, which
 * reports the .wasm sizes. Usage: ztime-size-probe [ZONE] */
#include <stdio.h>

#include "ztime/ztime_c.h"

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "Europe/Paris";
    static ztime_zone zone;
    struct ztime_tm record;
    char text[80];
    const ztime_time_t instant = 1751371200; /* 2025-07-01 12:00:00 UTC */
    if (ztime_zone_load_embedded(&zone, name).status != ZTIME_ZONE_OK) {
        fputs("not in the table\n", stdout);
        return 1;
    }
    ztime_zone_to_local(&zone, instant, &record);
    ztime_zone_format(&zone, text, sizeof text, "%Y-%m-%d %H:%M:%S %Z (%z) %s", &record);
    fputs(text, stdout);
    fputs(ztime_zone_to_instant(&zone, &record) == instant ? " and back\n" : " differs\n", stdout);
    return ztime_zone_to_instant(&zone, &record) == instant ? 0 : 1;
}
