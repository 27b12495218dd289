// Zone values: a zone of the embedded table loaded by name, an instant
// converted and formatted.
#include <cstdio>

#include "stack_paint.h"
#include "ztime/tzdb.h"
#include "ztime/ztime.h"

static int body() {
    static ztime::zone local;
    ztime::load_embedded_zone(local, "America/New_York");
    const ztime::tm reading = local.to_local(1710054000);
    char text[64];
    local.format(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &reading);
    return std::puts(text) < 0;
}

FIRMWARE_MAIN(body)
