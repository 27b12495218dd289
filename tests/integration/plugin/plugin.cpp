// A plugin as a Python module or a database extension is one: a shared
// object opened with dlopen, carrying ztime's libraries and a thread-local
// of its own far larger than the static TLS room glibc keeps for objects
// opened late. Built twice: with the static libraries (position-independent)
// and, in a shared build, over libztime.so and libztime_tzdb.so.
#include <cstdio>
#include <cstring>

#include <ztime/tzdb.h>
#include <ztime/ztime.h>

namespace {

// 128 KB a thread: glibc's surplus for late loads is a few KB.
thread_local char plugin_scratch[128 * 1024] = {'p'};

}  // namespace

// The POSIX face's set-up, once, as a host's loading thread would do it:
// the table as its second zone directory, and the local zone.
extern "C" __attribute__((visibility("default"))) void plugin_setup() {
    ztime::use_embedded_zones();
    ztime::putenv(const_cast<char*>("TZ=Asia/Tokyo"));
    ztime::tzset();
}

// Both faces and the table, on the calling thread: what a host's worker
// thread asks of a plugin. Writes one line into text.
extern "C" __attribute__((visibility("default"))) int plugin_run(char* text, int size) {
    plugin_scratch[1] = plugin_scratch[0];
    ztime::zone paris;
    if (!ztime::load_embedded_zone(paris, "Europe/Paris")) return -1;
    ztime::tm reading;
    paris.to_local(1700000000, &reading);
    ztime::time_t instant = 1700000000;
    ztime::tm local;
    if (ztime::localtime_r(&instant, &local) == nullptr) return -1;
    char formatted[64];
    ztime::strftime(formatted, sizeof formatted, "%Y-%m-%d %H:%M %Z", &local);
    std::snprintf(text, std::size_t(size), "%s %02d:%02d; %s; %c", reading.tm_zone_name,
                  reading.tm_hour, reading.tm_min, formatted, plugin_scratch[1]);
    return 0;
}
