// ztime convert [--utc] [INSTANT...]: one line of readings per instant.
#include <cstdio>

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

// Many lines of standard input: the readings in one batch call.
int convert_batch(const invocation& call, const time_t* instants, std::size_t count) {
    const zone* readings = reading_zone(call);
    static tm records[INPUT_BATCH];
    if (readings == nullptr || batch_to_local(*readings, instants, count, records) != 0) {
        int status = STATUS_OK;
        for (std::size_t i = 0; i < count; ++i) {
            int one = convert_one(call, instants[i]);
            status = one > status ? one : status;
        }
        return status;
    }
    // The lines go out in one write.
    static char out[INPUT_BATCH * READING_LINE_MAX];
    std::size_t out_length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        out_length += reading_line(instants[i], records[i], out + out_length);
    }
    std::fwrite(out, 1, out_length, stdout);
    return STATUS_OK;
}

}  // namespace

int run_convert(const invocation& call) {
    return for_each_instant(call, 0, convert_one, convert_batch);
}

}  // namespace ztime::cli
