// The host C library's loop over lines of instants, the peer of `ztime
// format` and `ztime convert` in scripts/bench-tool: fgets, strtoll, then
// localtime_r and strftime (format FORMAT) or printf of the seven convert
// columns (convert), under the TZ in force.
// Usage: ztime-host-lines format FORMAT | ztime-host-lines convert
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    const bool convert = argc == 2 && std::strcmp(argv[1], "convert") == 0;
    if (!convert && !(argc == 3 && std::strcmp(argv[1], "format") == 0)) {
        std::fprintf(stderr, "usage: %s format FORMAT | %s convert\n", argv[0], argv[0]);
        return 2;
    }
    char line[128];
    char text[1024];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const std::time_t instant = std::time_t(std::strtoll(line, nullptr, 10));
        struct std::tm reading;
        localtime_r(&instant, &reading);
        if (convert) {
            std::printf("%lld\t%04d-%02d-%02d %02d:%02d:%02d\t%s\t%ld\t%d\t%d\t%d\n",
                        static_cast<long long>(instant), reading.tm_year + 1900,
                        reading.tm_mon + 1, reading.tm_mday, reading.tm_hour, reading.tm_min,
                        reading.tm_sec, reading.tm_zone, reading.tm_gmtoff, reading.tm_isdst,
                        reading.tm_wday, reading.tm_yday);
        } else {
            std::strftime(text, sizeof text, argv[2], &reading);
            std::fputs(text, stdout);
            std::fputc('\n', stdout);
        }
    }
    return 0;
}
