// ztime transitions [--from YEAR] [--to YEAR] [ZONE...]: each change of a
// zone, as zdump -v lists it: the last second before the change and its
// first, each in UT and in local time.
#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "cli/json.h"

namespace ztime::cli {

namespace {

// "Sun Mar 10 06:59:59 2024", asctime's layout without its newline, as
// zdump writes both sides.
std::string zdump_time(const tm& reading) {
    static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", DAYS[reading.tm_wday],
                  MONTHS[reading.tm_mon], reading.tm_mday, reading.tm_hour, reading.tm_min,
                  reading.tm_sec, reading.tm_year + 1900);
    return text;
}

// NAME  Sun Mar 10 06:59:59 2024 UT = Sun Mar 10 01:59:59 2024 EST isdst=0 gmtoff=-18000
void print_side(const std::string& name, const zone& local, time_t instant) {
    static const zone utc;
    const tm universal = utc.to_local(instant);
    const tm reading = local.to_local(instant);
    std::printf("%s  %s UT = %s %s isdst=%d gmtoff=%d\n", name.c_str(),
                zdump_time(universal).c_str(), zdump_time(reading).c_str(),
                reading.tm_zone_name != nullptr ? reading.tm_zone_name : "", reading.tm_isdst,
                reading.tm_utc_offset);
}

json_object side_json(const zone& local, time_t instant) {
    const tm reading = local.to_local(instant);
    std::string text = reading_text(reading);
    text[10] = 'T';
    json_object side;
    side.text("local", text)
        .text("abbreviation", reading.tm_zone_name != nullptr ? reading.tm_zone_name : "")
        .number("utc_offset", reading.tm_utc_offset)
        .boolean("is_dst", reading.tm_isdst > 0);
    return side;
}

}  // namespace

int run_transitions(const invocation& call) {
    const zone* local = reading_zone(call);
    if (local == nullptr) return report_failure(call.subcommand, "no zone value for this zone");
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    listed_range(call, &lower, &upper);
    const std::string name = escaped(zone_label(call));
    // The first change at or after lower: next_transition looks after its instant.
    std::optional<zone_transition> change =
        lower == 0 ? local->next_transition(0) : local->next_transition(time_t(lower - 1));
    for (; change && std::int64_t(change->instant) < upper;
         change = local->next_transition(change->instant)) {
        const time_t when = change->instant;
        if (call.json) {
            std::string universal = reading_text(zone().to_local(when));
            universal[10] = 'T';
            json_object element;
            element.text("zone", zone_label(call))
                .number("instant", when)
                .text("utc", universal + "Z")
                .raw("before", side_json(*local, when - 1).str())
                .raw("after", side_json(*local, when).str());
            json_element(element.str());
            continue;
        }
        print_side(name, *local, when - 1);
        print_side(name, *local, when);
    }
    return STATUS_OK;
}

}  // namespace ztime::cli
