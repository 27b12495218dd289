// A plugin that uses zone values only (as the Python module does): it must
// carry no thread-local at all.
#include <ztime/ztime.h>

extern "C" __attribute__((visibility("default"))) int plugin_hour(unsigned instant) {
    ztime::zone zone;
    if (!zone.load_tz_string("CET-1CEST,M3.5.0,M10.5.0/3")) return -1;
    ztime::local_fields fields[1];
    ztime::time_t instants[1] = {instant};
    ztime::batch_to_local_fields(zone, instants, 1, fields);
    return fields[0].hour;
}
