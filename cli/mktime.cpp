// ztime mktime YEAR MONTH DAY HOUR MINUTE SECOND ISDST: the instant of a
// local reading, and the reading mktime brings it to.
#include <climits>
#include <cstdio>

#include "cli/cli.h"

namespace ztime::cli {

namespace {

constexpr const char* FIELD_NAMES[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND",
                                       "ISDST"};
constexpr std::size_t FIELD_COUNT = sizeof FIELD_NAMES / sizeof FIELD_NAMES[0];

}  // namespace

int run_mktime(const invocation& call) {
    if (call.arguments.size() < FIELD_COUNT) {
        return complain(call.subcommand, "missing %s", FIELD_NAMES[call.arguments.size()]);
    }
    if (call.arguments.size() > FIELD_COUNT) {
        return complain(call.subcommand, "unexpected argument '%s'",
                        call.arguments[FIELD_COUNT]);
    }
    int fields[FIELD_COUNT];
    for (std::size_t i = 0; i < FIELD_COUNT; ++i) {
        if (!parse_int(call.arguments[i], &fields[i])) {
            return complain(call.subcommand, "%s '%s' is not a number that fits an int",
                            FIELD_NAMES[i], call.arguments[i]);
        }
    }
    const int year = fields[0];
    const int month = fields[1];
    const int isdst = fields[6];
    // tm_year counts from 1900 and tm_mon from 0.
    if (year < INT_MIN + 1900) return complain(call.subcommand, "YEAR '%d' is too small", year);
    if (month == INT_MIN) return complain(call.subcommand, "MONTH '%d' is too small", month);
    if (isdst < -1 || isdst > 1) {
        return complain(call.subcommand, "ISDST '%d' must be -1, 0 or 1", isdst);
    }

    tm record{};
    record.tm_year = year - 1900;
    record.tm_mon = month - 1;
    record.tm_mday = fields[2];
    record.tm_hour = fields[3];
    record.tm_min = fields[4];
    record.tm_sec = fields[5];
    record.tm_isdst = isdst;
    time_t instant = ztime::mktime(&record);
    if (instant == MKTIME_FAILURE) {
        std::puts("FAIL");
        return STATUS_FAILED;
    }
    print_reading(instant, record);
    return STATUS_OK;
}

}  // namespace ztime::cli
