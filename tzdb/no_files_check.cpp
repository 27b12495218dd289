// The check of the build without a file system (ZTIME_NO_FILES): a handful
// of zones read from the embedded table alone, both ways and formatted,
// including a reading that only a footer's rules give. Prints one line and
// exits 0, or names each reading that differs and exits 1.
#include <cstdio>
#include <cstring>

#include "ztime/tzdb.h"
#include "ztime/ztime.h"

namespace {

struct row {
    const char* tz;
    ztime::time_t instant;
    const char* reading;  // strftime "%Y-%m-%d %H:%M:%S %Z %z"
};

constexpr ztime::time_t JANUARY_2025 = 1736942400;  // 2025-01-15 12:00:00 UTC
constexpr ztime::time_t JULY_2025 = 1751371200;     // 2025-07-01 12:00:00 UTC
constexpr ztime::time_t JULY_2090 = 3802939200;     // 2090-07-05 12:00:00 UTC

const row ROWS[] = {
    {"Europe/Paris", JANUARY_2025, "2025-01-15 13:00:00 CET +0100"},
    {"Europe/Paris", JULY_2090, "2090-07-05 14:00:00 CEST +0200"},
    {"America/New_York", JULY_2025, "2025-07-01 08:00:00 EDT -0400"},
    {"America/New_York", JULY_2090, "2090-07-05 08:00:00 EDT -0400"},
    {"Asia/Kolkata", JULY_2025, "2025-07-01 17:30:00 IST +0530"},
    {"Australia/Sydney", JANUARY_2025, "2025-01-15 23:00:00 AEDT +1100"},
    {"Australia/Sydney", JULY_2025, "2025-07-01 22:00:00 AEST +1000"},
    {"America/Sao_Paulo", JANUARY_2025, "2025-01-15 09:00:00 -03 -0300"},
    {"Pacific/Chatham", JANUARY_2025, "2025-01-16 01:45:00 +1345 +1345"},
    {":Asia/Tokyo", JULY_2025, "2025-07-01 21:00:00 JST +0900"},
    {"Africa/Casablanca", JULY_2025, "2025-07-01 13:00:00 +01 +0100"},
    {"Europe/London", JULY_2090, "2090-07-05 13:00:00 BST +0100"},
    {"UTC", JULY_2025, "2025-07-01 12:00:00 UTC +0000"},
    // Not in the table: UTC, as for a missing zone file.
    {"Europe/Nowhere", JULY_2025, "2025-07-01 12:00:00 GMT +0000"},
};

char assignment[64];

}  // namespace

int main() {
    ztime::use_embedded_zones();
    int failures = 0;
    for (const row& r : ROWS) {
        std::snprintf(assignment, sizeof assignment, "TZ=%s", r.tz);
        ztime::putenv(assignment);
        ztime::tm record;
        char reading[64] = "";
        if (ztime::localtime_r(&r.instant, &record) != nullptr) {
            ztime::tzset();
            ztime::localtime_r(&r.instant, &record);
            ztime::strftime(reading, sizeof reading, "%Y-%m-%d %H:%M:%S %Z %z", &record);
        }
        ztime::tm asked = record;
        ztime::time_t back = ztime::mktime(&asked);
        if (std::strcmp(reading, r.reading) != 0 || back != r.instant) {
            std::printf("no-files check: %s at %lu reads \"%s\" (want \"%s\"), mktime %lu\n", r.tz,
                        static_cast<unsigned long>(r.instant), reading, r.reading,
                        static_cast<unsigned long>(back));
            ++failures;
        }
    }
    if (failures != 0) return 1;
    std::printf("no-files check: %zu readings from the embedded table alone (tzdata %s, %d zones)\n",
                sizeof ROWS / sizeof ROWS[0], ztime::embedded_zone_version(),
                ztime::embedded_zone_count());
    return 0;
}
