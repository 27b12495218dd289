// ztime zone [--from YEAR] [--to YEAR] [--json]: the rule set that zone
// selection built, and each transition seen from both sides.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/cli.h"
#include "cli/json.h"
#include "cli/selection.h"
#include "posix/posix_state.h"
#include "zone/calendar.h"
#include "zone/zone_rules.h"

namespace ztime::cli {

namespace {

constexpr int FIRST_YEAR = 1970;
constexpr int YEAR_PAST_RANGE = 2107;  // January 1 lies past the last instant
// Widened before the addition: in 32-bit unsigned arithmetic 4294967295 + 1 would wrap to 0. The
// result, 4294967296, is an exclusive bound.
constexpr std::int64_t INSTANTS = std::int64_t(4294967295u) + 1;
constexpr int SECONDS_PER_DAY = 86400;

// January 1 00:00:00 UTC of year, for years from 1970 to 2107.
std::int64_t year_start(int year) {
    // Counted in 64 bits because the start of 2107 is 50038 days, or 4323283200 seconds, which is
    // more than 32 bits hold. For 1973 the sum is 365 + 365 + 366 = 1096 days, or 94694400
    // seconds.
    std::int64_t days = 0;
    for (int y = FIRST_YEAR; y < year; ++y) days += year_lengths[leap(y)];
    return days * SECONDS_PER_DAY;
}

// Points into the rule set's own text, so the result lasts only as long as rules is unchanged.
// type_index must be below type_count; it is not checked here.
const char* abbrev_of(const zone_rules& rules, int type_index) {
    return rules.abbrevs + rules.types[type_index].abbrev_index;
}

void print_types(const zone_rules& rules) {
    std::printf("types: %d; before the first transition: type %d (%s)\n", rules.type_count,
                rules.default_type, abbrev_of(rules, rules.default_type));
    std::puts("  type  offset              dst  std  ut  abbreviation");
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        // Both forms of the offset are joined first so that %-18s pads them as one column.
        std::string offset = std::to_string(type.utc_offset) + " (" +
                             iso_offset_text(type.utc_offset) + ")";
        std::printf("  %-4d  %-18s  %-3d  %-3d  %-2d  %s\n", t, offset.c_str(), type.is_dst,
                    type.is_std, type.is_ut, abbrev_of(rules, t));
    }
}

// Steps through the packed names by their ending NULs. For "LMT", "EST" in 8 bytes it prints
// offsets 0 and 4 and stops at 8; these offsets are what a type's abbrev_index refers to. strlen
// relies on the last name having its NUL too.
void print_abbreviations(const zone_rules& rules) {
    std::printf("abbreviations: %d bytes\n", rules.abbrev_length);
    for (int i = 0; i < rules.abbrev_length;) {
        const char* entry = rules.abbrevs + i;
        std::printf("  %-4d  \"%s\"\n", i, entry);
        i += int(std::strlen(entry)) + 1;
    }
}

void print_leaps(const zone_rules& rules) {
    std::printf("leap records: %d\n", rules.leap_count);
    for (int k = 0; k < rules.leap_count; ++k) {
        const leap_record& record = rules.leaps[k];
        tm reading{};
        // localtime_r takes no rule set: the reading follows the zone in force, so rules has to be
        // that zone's, as it is when run_zone calls this.
        bool has_reading = ztime::localtime_r(&record.leap_time, &reading) != nullptr;
        std::printf("  %-10lu  %s  correction %lld\n",
                    static_cast<unsigned long>(record.leap_time),
                    has_reading ? reading_text(reading).c_str() : "(no reading)",
                    static_cast<long long>(record.correction));
    }
}

// One side of a transition: the instant, its UTC reading, its local one.
void print_side(time_t instant, int type_index) {
    // Zeroed so that a failed reading still prints offset 0 and dst 0 rather than indeterminate
    // values.
    tm local{};
    tm utc{};
    bool has_local = ztime::localtime_r(&instant, &local) != nullptr;
    const tm* utc_reading = ztime::gmtime(&instant);
    // Copied because gmtime hands out shared storage that a later call may overwrite.
    if (utc_reading != nullptr) utc = *utc_reading;
    std::printf("  %-10lu  %s UT = %s %s  %d  dst %d  type %d\n",
                static_cast<unsigned long>(instant),
                utc_reading != nullptr ? reading_text(utc).c_str() : "(no reading)",
                has_local ? reading_text(local).c_str() : "(no reading)",
                has_local && local.tm_zone_name != nullptr ? local.tm_zone_name : "",
                local.tm_utc_offset, local.tm_isdst, type_index);
}

// The type in force just before transition k: transitions at the same
// instant give way to the one before them all.
int type_before(const zone_rules& rules, int k) {
    // Relies on ascending times. With times 100, 200, 200 and types 1, 2, 3, the search from k = 2
    // passes the other 200 and returns type 1; from k = 0 the loop doesn't run and the default
    // type is returned.
    for (int j = k - 1; j >= 0; --j) {
        if (rules.transition_times[j] < rules.transition_times[k]) return rules.transition_types[j];
    }
    return rules.default_type;
}

void print_transitions(const zone_rules& rules, const invocation& call) {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    listed_range(call, &lower, &upper);
    // This count covers the whole rule set, even when the years given narrow the list below it.
    std::printf("transitions: %d", rules.transition_count);
    if (call.has_from || call.has_to) {
        // Prints the years as the user gave them, while listed_range clamps them for the
        // comparison.
        std::printf(" (listed: UTC years %s to %s)",
                    call.has_from ? std::to_string(call.from_year).c_str() : "1970",
                    call.has_to ? std::to_string(call.to_year).c_str() : "2106");
    }
    std::puts("");
    for (int k = 0; k < rules.transition_count; ++k) {
        time_t when = rules.transition_times[k];
        // The range is half-open: a transition exactly at lower is listed, one exactly at upper is
        // not.
        if (when < lower || when >= upper) continue;
        // The last second before it, unless it opens the range.
        if (when > 0) print_side(when - 1, type_before(rules, k));
        print_side(when, rules.transition_types[k]);
    }
}

// The same as one JSON object (see ZONE_HELP for its keys).
void print_json(const zone_rules& rules, const invocation& call) {
    json_object element;
    element.text("zone", zone_label(call)).text("source", selection_outcome(call.selection));
    if (const selection_step* file = selected_zone_file(call.selection)) {
        element.text("data", second_block_text(*file));
    } else {
        // An explicit null keeps the key present when the zone came from no file; the text form
        // leaves its "data" line out instead.
        element.null("data");
    }
    element.number("default_type", rules.default_type);
    // The arrays are assembled as text and handed over with raw, which puts them in as JSON rather
    // than as a quoted string.
    std::string types = "[";
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        if (t > 0) types += ", ";
        types += json_object()
                     .number("type", t)
                     .number("utc_offset", type.utc_offset)
                     .boolean("is_dst", type.is_dst != 0)
                     .boolean("is_std", type.is_std != 0)
                     .boolean("is_ut", type.is_ut != 0)
                     .text("abbreviation", abbrev_of(rules, t))
                     .str();
    }
    element.raw("types", types + "]");
    std::string leaps = "[";
    for (int k = 0; k < rules.leap_count; ++k) {
        if (k > 0) leaps += ", ";
        leaps += json_object()
                     .number("instant", rules.leaps[k].leap_time)
                     .number("correction", rules.leaps[k].correction)
                     .str();
    }
    element.raw("leap_records", leaps + "]");
    // The full count, so it can exceed the length of the transitions array when a range is given.
    element.number("transition_count", rules.transition_count);
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    listed_range(call, &lower, &upper);
    std::string transitions = "[";
    for (int k = 0; k < rules.transition_count; ++k) {
        const time_t when = rules.transition_times[k];
        if (when < lower || when >= upper) continue;
        // Tests the text built so far, not k: if transition 0 is out of range and 1 is listed, a
        // test on k would write a comma right after the bracket.
        if (transitions.size() > 1) transitions += ", ";
        transitions +=
            json_object().number("instant", when).number("type", rules.transition_types[k]).str();
    }
    element.raw("transitions", transitions + "]");
    json_element(element.str());
}

}  // namespace

// Gives the listing commands one shared meaning of --from and --to: lower is included, upper is
// not. Years 2000 to 2000 give 946684800 up to 978307200, all of that year. A first year later
// than the last leaves lower at or above upper, so nothing is listed.
void listed_range(const invocation& call, std::int64_t* lower, std::int64_t* upper) {
    *lower = 0;
    *upper = INSTANTS;  // past the last listed instant
    // A year past the range becomes 2107, whose start lies beyond the last instant, so the list
    // comes out empty; a year before 1970 starts at 0.
    if (call.has_from) *lower = year_start(std::clamp(call.from_year, FIRST_YEAR, YEAR_PAST_RANGE));
    // The clamp comes before the + 1, so a huge year can't overflow. A year before 1970 becomes
    // 1969, and upper is then the start of 1970, which is 0: nothing is listed.
    if (call.has_to) {
        *upper = year_start(std::clamp(call.to_year, FIRST_YEAR - 1, YEAR_PAST_RANGE - 1) + 1);
    }
}

int run_zone(const invocation& call) {
    // main selected the zone, with the sink installed, before this runs.
    const std::vector<selection_step>& steps = call.selection;
    // A reference to the live rule set, not a copy, so no other zone may be selected until
    // printing is done.
    const zone_rules& rules = local_rules;
    if (call.json) {
        print_json(rules, call);
        return STATUS_OK;
    }
    std::printf("source: %s\n", selection_outcome(steps).c_str());
    if (const selection_step* file = selected_zone_file(steps)) {
        std::printf("data: %s\n", second_block_text(*file).c_str());
    }
    print_types(rules);
    print_abbreviations(rules);
    print_leaps(rules);
    print_transitions(rules, call);
    return STATUS_OK;
}

}  // namespace ztime::cli
