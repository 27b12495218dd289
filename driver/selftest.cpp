// The self-check: nine instants of 2013 around the daylight-saving changes
// of New York and Los Angeles, converted and formatted by the engine and
// compared with the text they must give.
#include <cstdio>
#include <cstring>

#include "ztime/ztime.h"

namespace {

char new_york_setting[] = "TZ=:America/New_York";
char los_angeles_setting[] = "TZ=:America/Los_Angeles";

constexpr std::size_t TEXT_LIMIT = 80;
constexpr char FORMAT[] = "%Y-%m-%d %H:%M:%S %Z";

struct check {
    ztime::time_t instant;
    const char* expected;
};

// The last second before and the first after each spring change, and the
// two readings of 01:00 in the autumn, told apart only by the abbreviation.
constexpr check new_york_checks[] = {
    {1357016400, "2013-01-01 00:00:00 EST"}, {1362898799, "2013-03-10 01:59:59 EST"},
    {1362898800, "2013-03-10 03:00:00 EDT"}, {1372780800, "2013-07-02 12:00:00 EDT"},
    {1383454800, "2013-11-03 01:00:00 EDT"}, {1383458400, "2013-11-03 01:00:00 EST"},
    {1388552399, "2013-12-31 23:59:59 EST"},
};
constexpr check los_angeles_checks[] = {
    {1362909599, "2013-03-10 01:59:59 PST"},
    {1362909600, "2013-03-10 03:00:00 PDT"},
};

void check_instant(int* failed, ztime::time_t instant, const char* expected) {
    char text[TEXT_LIMIT];
    ztime::time_t copy = instant;
    if (ztime::strftime(text, TEXT_LIMIT, FORMAT, ztime::localtime(&copy)) == 0) {
        std::puts("strftime failed   FAIL");
        *failed = 1;
        return;
    }
    std::printf("time_t %ld  expected %s\n", static_cast<long>(instant), expected);
    std::printf("                        got %s", text);
    if (std::strcmp(expected, text) != 0) {
        *failed = 1;
        std::printf("   FAIL");
    }
    std::putchar('\n');
}

// Sets the zone and runs its checks; 0 when the zone could not be set.
template <std::size_t N>
bool run_checks(int* failed, const char* setting, const check (&checks)[N]) {
    if (ztime::putenv(setting) != 0) {
        std::puts("putenv failed   FAIL");
        *failed = 1;
        return false;
    }
    ztime::tzset();
    for (const check& row : checks) check_instant(failed, row.instant, row.expected);
    return true;
}

}  // namespace

int main() {
    int failed = 0;
    if (run_checks(&failed, new_york_setting, new_york_checks)) {
        run_checks(&failed, los_angeles_setting, los_angeles_checks);
    }
    std::printf("Test %s\n", failed ? "FAILED" : "passed");
    // The exit status says what the last line says, so a script can act on it.
    return failed ? 1 : 0;
}
