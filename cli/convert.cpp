// ztime convert [--utc] [--json] [ZONE...] [INSTANT...]: one line of
// readings per instant.
#include <cstdio>

#include "cli/cli.h"
#include "cli/json.h"

namespace ztime::cli {

namespace {

void json_reading(const std::string& zone_name, time_t instant, const tm& reading) {
    json_object element;
    element.text("zone", zone_name).merge(reading_json(instant, reading));
    json_element(element.str());
}

int convert_one(const invocation& call, time_t instant) {
    const tm* reading = reading_of(call, instant);
    if (reading == nullptr) {
        return report_failure(call.subcommand, "%lu: no reading",
                              static_cast<unsigned long>(instant));
    }
    if (call.json) {
        json_reading(zone_label(call), instant, *reading);
    } else {
        print_reading(instant, *reading);
    }
    return STATUS_OK;
}

// Several zones over standard input: the instant, then the six reading
// columns of each zone in the order given (in JSON, an element each).
int convert_columns(const invocation& call, time_t instant) {
    const std::vector<zone>& columns = *call.column_zones;
    std::string line = std::to_string(instant);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const tm reading = columns[i].to_local(instant);
        if (call.json) {
            json_reading(call.zones[i], instant, reading);
            continue;
        }
        char one[READING_LINE_MAX];
        const std::size_t length = reading_line(instant, reading, one);
        // Less the instant that opens it and the newline that ends it.
        const std::string text(one, length - 1);
        line += text.substr(text.find('\t'));
    }
    if (!call.json) std::printf("%s\n", line.c_str());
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
    if (call.column_zones != nullptr) return for_each_instant(call, 0, convert_columns);
    return for_each_instant(call, 0, convert_one, call.json ? nullptr : convert_batch);
}

}  // namespace ztime::cli
