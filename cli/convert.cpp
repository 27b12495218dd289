// ztime convert [--utc] [INSTANT...]: one line of readings per instant.
#include "cli/cli.h"

namespace ztime::cli {

namespace {

int convert_one(const invocation& call, time_t instant) {
    const tm* reading = reading_of(call, instant);
    if (reading == nullptr) {
        return report_failure(call.subcommand, "%lu: no reading",
                              static_cast<unsigned long>(instant));
    }
    print_reading(instant, *reading);
    return STATUS_OK;
}

}  // namespace

int run_convert(const invocation& call) { return for_each_instant(call, 0, convert_one); }

}  // namespace ztime::cli
