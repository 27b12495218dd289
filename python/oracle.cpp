// The module's C++ oracle: ztime's one-at-a-time answers for the Python
// tests (tests/python/test_cpp_agreement.py). Reads lines from standard
// input: "zone NAME" loads a zone (embedded table when no file has it);
// "local INSTANT" prints the reading of zone::to_local and zone::format
// ("%Y-%m-%d %H:%M:%S %Z"); "back Y M D h m s" prints the instants of
// choose_instant under compatible, earlier and later ("-" for none).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ztime/tzdb.h>
#include <ztime/ztime.h>

int main() {
    static ztime::zone zone;
    char line[512];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        if (std::strncmp(line, "zone ", 5) == 0) {
            if (!zone.load_file(line + 5) && !ztime::load_embedded_zone(zone, line + 5)) {
                std::printf("refused\n");
            } else {
                std::printf("zone\n");
            }
        } else if (std::strncmp(line, "local ", 6) == 0) {
            unsigned long long value = std::strtoull(line + 6, nullptr, 10);
            ztime::tm reading = zone.to_local(ztime::time_t(value));
            char text[128];
            zone.format(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &reading);
            std::printf("%d %d %d %d %d %d %d %d %d %d|%s\n", reading.tm_year + 1900,
                        reading.tm_mon + 1, reading.tm_mday, reading.tm_hour, reading.tm_min,
                        reading.tm_sec, reading.tm_wday, reading.tm_yday, reading.tm_isdst > 0,
                        reading.tm_utc_offset, text);
        } else if (std::strncmp(line, "back ", 5) == 0) {
            ztime::tm reading{};
            std::sscanf(line + 5, "%d %d %d %d %d %d", &reading.tm_year, &reading.tm_mon,
                        &reading.tm_mday, &reading.tm_hour, &reading.tm_min, &reading.tm_sec);
            reading.tm_year -= 1900;
            reading.tm_mon -= 1;
            const ztime::civil_choice choices[] = {ztime::civil_choice::compatible,
                                                   ztime::civil_choice::earlier,
                                                   ztime::civil_choice::later};
            for (ztime::civil_choice choice : choices) {
                auto found = zone.choose_instant(reading, choice);
                if (found) {
                    std::printf("%lu ", static_cast<unsigned long>(*found));
                } else {
                    std::printf("- ");
                }
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
