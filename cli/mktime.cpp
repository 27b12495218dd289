// ztime mktime [ZONE...] YEAR MONTH DAY HOUR MINUTE SECOND [ISDST], or
// ztime mktime [ZONE...] YYYY-MM-DDTHH:MM:SS [ISDST]: the instant of a
// local reading, and the reading mktime brings it to; a reading the zone
// skips or repeats named with both its instants, --choice to take one.
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "cli/json.h"
#include "mktime/mktime.h"
#include "zone/calendar.h"

namespace ztime::cli {

namespace {

constexpr const char* FIELD_NAMES[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND",
                                       "ISDST"};
constexpr std::size_t FIELD_COUNT = sizeof FIELD_NAMES / sizeof FIELD_NAMES[0];
constexpr std::size_t READING_FIELDS = FIELD_COUNT - 1;  // all but ISDST
constexpr std::size_t ISDST_FIELD = FIELD_COUNT - 1;
constexpr std::int64_t LAST_INSTANT = std::int64_t(FAILURE_INSTANT);

const char* const CHOICE_NAMES[] = {"compatible", "earlier", "later", "reject"};

// An ISO 8601 local time is one argument with a '-' after its first
// character, or a ':' or a 'T': no field of the other form has them.
bool looks_like_iso(const char* text) {
    return std::strchr(text + 1, '-') != nullptr || std::strchr(text, ':') != nullptr ||
           std::strchr(text, 'T') != nullptr;
}

// The digits of one field, up to the separator that ends it (or the end of
// the text when separator is '\0'); advances *text past the separator.
bool take_field(const char** text, char separator, int* value) {
    const char* start = *text;
    const char* end = start;
    while (*end >= '0' && *end <= '9') ++end;
    if (end == start || end - start > 9 || *end != separator) return false;
    *value = std::atoi(std::string(start, end).c_str());
    *text = separator == '\0' ? end : end + 1;
    return true;
}

// The shape the tool took before it read ISO 8601 with the library's parser,
// digits unpadded: Y-M-D, then 'T' or ' ' and H:M[:S] (a date alone is
// midnight); kept so that those command lines still read, now only where
// every field lies in its range and the date exists.
bool take_loose_fields(const char* text, int fields[READING_FIELDS]) {
    for (std::size_t i = 0; i < READING_FIELDS; ++i) fields[i] = 0;
    const char* p = text;
    if (!take_field(&p, '-', &fields[0]) || !take_field(&p, '-', &fields[1])) return false;
    bool shaped;
    if (std::strchr(p, 'T') == nullptr && std::strchr(p, ' ') == nullptr) {
        shaped = take_field(&p, '\0', &fields[2]);
    } else {
        const char separator = std::strchr(p, 'T') != nullptr ? 'T' : ' ';
        shaped = take_field(&p, separator, &fields[2]) && take_field(&p, ':', &fields[3]) &&
                 (std::strchr(p, ':') == nullptr
                      ? take_field(&p, '\0', &fields[4])
                      : take_field(&p, ':', &fields[4]) && take_field(&p, '\0', &fields[5]));
    }
    const int month = fields[1];
    return shaped && month >= 1 && month <= 12 && fields[2] >= 1 &&
           fields[2] <= month_lengths[leap(fields[0])][month - 1] && fields[3] <= 23 &&
           fields[4] <= 59 && fields[5] <= 60;
}

// The fields of an ISO 8601 local time, read by the library's parser (or in
// the tool's older loose shape): the date must exist, and a text with an
// offset is an instant, for convert.
int parse_iso(const invocation& call, const char* text, int fields[READING_FIELDS]) {
    // Under UTC the reading's instant may lie outside the range where the
    // zone's does not: only the fields count here.
    static const zone utc;
    const text_reading reading = parse_iso8601(utc, text);
    if (!reading && reading.reason != parse_reason::instant_out_of_range) {
        if (take_loose_fields(text, fields)) return STATUS_OK;
        char why[256];
        describe(reading, why, sizeof why);
        return complain(call.subcommand, "'%s' is not a local time: %s", escaped(text).c_str(),
                        why);
    }
    if (reading.has_offset) {
        return complain(call.subcommand,
                        "'%s' has an offset, so it is an instant, not a local time (ztime "
                        "convert reads it)",
                        escaped(text).c_str());
    }
    const tm& read = reading.fields;
    const int values[READING_FIELDS] = {read.tm_year + 1900, read.tm_mon + 1, read.tm_mday,
                                        read.tm_hour,        read.tm_min,     read.tm_sec};
    for (std::size_t i = 0; i < READING_FIELDS; ++i) fields[i] = values[i];
    return STATUS_OK;
}

int parse_isdst(const invocation& call, const char* text, int* isdst) {
    if (!parse_int(text, isdst)) {
        return complain(call.subcommand, "ISDST '%s' is not a number that fits an int",
                        escaped(text).c_str());
    }
    if (*isdst < -1 || *isdst > 1) {
        return complain(call.subcommand, "ISDST '%d' must be -1, 0 or 1", *isdst);
    }
    return STATUS_OK;
}

// The fields from the arguments, ISDST -1 when not given.
int read_fields(const invocation& call, int fields[FIELD_COUNT]) {
    const std::vector<const char*>& arguments = call.arguments;
    fields[ISDST_FIELD] = -1;
    if (!arguments.empty() && looks_like_iso(arguments[0])) {
        int status = parse_iso(call, arguments[0], fields);
        if (status != STATUS_OK) return status;
        if (arguments.size() > 2) {
            return complain(call.subcommand, "unexpected argument '%s'",
                            escaped(arguments[2]).c_str());
        }
        return arguments.size() == 2 ? parse_isdst(call, arguments[1], &fields[ISDST_FIELD])
                                     : STATUS_OK;
    }
    if (arguments.size() < READING_FIELDS) {
        return complain(call.subcommand, "missing %s", FIELD_NAMES[arguments.size()]);
    }
    if (arguments.size() > FIELD_COUNT) {
        return complain(call.subcommand, "unexpected argument '%s'",
                        escaped(arguments[FIELD_COUNT]).c_str());
    }
    for (std::size_t i = 0; i < READING_FIELDS; ++i) {
        if (!parse_int(arguments[i], &fields[i])) {
            return complain(call.subcommand, "%s '%s' is not a number that fits an int",
                            FIELD_NAMES[i], escaped(arguments[i]).c_str());
        }
    }
    return arguments.size() == FIELD_COUNT
               ? parse_isdst(call, arguments[ISDST_FIELD], &fields[ISDST_FIELD])
               : STATUS_OK;
}

bool in_range(std::int64_t instant) { return instant >= 0 && instant <= LAST_INSTANT; }

// One instant of a gap or a fold: 1711848600 (2024-03-31 03:30:00 CEST).
std::string candidate_text(const invocation& call, std::int64_t instant) {
    if (!in_range(instant)) return std::to_string(instant) + " (outside the range)";
    const tm* reading = reading_of(call, time_t(instant));
    if (reading == nullptr) return std::to_string(instant);
    return std::to_string(instant) + " (" + reading_text(*reading) + " " +
           (reading->tm_zone_name != nullptr ? reading->tm_zone_name : "") + ")";
}

std::string type_text(const zone_type& type) {
    return iso_offset_text(type.utc_offset) + " (" + (type.abbrev != nullptr ? type.abbrev : "") +
           ")";
}

// A skipped or repeated reading: what the zone did there, then both
// instants, earlier first, with the choices that take each. took names what
// the answer was, or is empty when there is none.
void name_gap_or_fold(const invocation& call, const std::string& input, const civil_lookup& found,
                      const std::string& took) {
    const bool gap = found.kind == civil_kind::skipped;
    const std::string label = zone_label(call);
    report_failure(call.subcommand, "%s is %s in %s: the clocks went %s %s to %s at %lld; %s",
                   input.c_str(), gap ? "skipped" : "repeated", escaped(label).c_str(),
                   gap ? "from" : "back from", type_text(found.before).c_str(),
                   type_text(found.after).c_str(), static_cast<long long>(found.trans),
                   took.c_str());
    // In a gap pre (under the offset before) is the later instant.
    const std::int64_t earlier = gap ? found.post : found.pre;
    const std::int64_t later = gap ? found.pre : found.post;
    report_failure(call.subcommand, "candidates: %s, --choice earlier%s; %s, --choice later%s",
                   candidate_text(call, earlier).c_str(), gap ? "" : " or compatible",
                   candidate_text(call, later).c_str(), gap ? " or compatible" : "");
}

void print_json(const invocation& call, const std::string& input, const civil_lookup& found,
                const tm* result, time_t instant, const std::string& reason) {
    json_object element;
    element.text("zone", zone_label(call))
        .text("input", input)
        .text("kind", civil_kind_name(found.kind))
        .text("choice", call.has_choice ? CHOICE_NAMES[int(call.choice)] : "mktime");
    if (result != nullptr) {
        element.raw("result", reading_json(instant, *result).str());
    } else {
        element.null("result");
    }
    std::string candidates = "[";
    if (found.kind != civil_kind::unique) {
        const bool gap = found.kind == civil_kind::skipped;
        for (std::int64_t candidate : {gap ? found.post : found.pre, gap ? found.pre : found.post}) {
            if (candidates.size() > 1) candidates += ", ";
            const tm* reading = in_range(candidate) ? reading_of(call, time_t(candidate)) : nullptr;
            if (reading != nullptr) {
                candidates += reading_json(time_t(candidate), *reading).str();
            } else {
                candidates += json_object().number("instant", candidate).str();
            }
        }
    }
    element.raw("candidates", candidates + "]");
    if (reason.empty()) {
        element.null("reason");
    } else {
        element.text("reason", reason);
    }
    json_element(element.str());
}

}  // namespace

int run_mktime(const invocation& call) {
    int fields[FIELD_COUNT];
    int status = read_fields(call, fields);
    if (status != STATUS_OK) return status;
    // ISDST -1 is either reading, as when it is not given.
    const bool either = fields[ISDST_FIELD] == -1;
    if (call.has_choice && !either) {
        return complain(call.subcommand, "--choice and ISDST both say which instant: give one");
    }
    const int year = fields[0];
    const int month = fields[1];
    // tm_year counts from 1900 and tm_mon from 0.
    if (year < INT_MIN + 1900) return complain(call.subcommand, "YEAR '%d' is too small", year);
    if (month == INT_MIN) return complain(call.subcommand, "MONTH '%d' is too small", month);

    tm record{};
    record.tm_year = year - 1900;
    record.tm_mon = month - 1;
    record.tm_mday = fields[2];
    record.tm_hour = fields[3];
    record.tm_min = fields[4];
    record.tm_sec = fields[5];
    record.tm_isdst = fields[ISDST_FIELD];
    const std::string input = reading_text(record);

    // Every answer of the reading, from the zone mktime reads.
    const zone* local = reading_zone(call);
    const civil_lookup found = local->lookup(record);
    const bool gap_or_fold = found.kind != civil_kind::unique;

    time_t instant = FAILURE_INSTANT;
    const tm* result = nullptr;
    tm normalised = record;
    if (call.has_choice) {
        const std::optional<time_t> chosen = local->choose_instant(record, call.choice);
        const tm* reading = chosen ? reading_of(call, *chosen) : nullptr;
        if (reading != nullptr) {
            instant = *chosen;
            // A copy: the candidates' readings reuse localtime's record.
            normalised = *reading;
            result = &normalised;
        }
    } else {
        instant = ztime::mktime(&normalised);
        if (instant != MKTIME_FAILURE) result = &normalised;
    }

    std::string reason;
    if (result == nullptr) {
        if (gap_or_fold && (call.has_choice || found.kind == civil_kind::skipped)) {
            reason = found.kind == civil_kind::skipped ? "skipped" : "repeated";
            name_gap_or_fold(call, input, found,
                             call.has_choice ? "--choice reject takes neither instant"
                                             : "no instant has it (ISDST -1)");
        } else if (!in_range(found.pre) || !in_range(found.post)) {
            reason = "outside the range";
            report_failure(call.subcommand,
                           "%s in %s lies outside the range of instants, 1970-01-01 00:00:00 to "
                           "2106-02-07 06:28:15 UTC",
                           input.c_str(), escaped(zone_label(call)).c_str());
        } else {
            reason = "no instant";
            report_failure(call.subcommand, "%s in %s: mktime finds no instant for it",
                           input.c_str(), escaped(zone_label(call)).c_str());
        }
    } else if (gap_or_fold && !call.has_choice && either) {
        // mktime's own pick, said: with ISDST -1 it takes the earlier of a fold.
        const bool earlier =
            std::int64_t(instant) == (found.kind == civil_kind::skipped ? found.post : found.pre);
        name_gap_or_fold(call, input, found,
                         std::string("mktime took the ") + (earlier ? "earlier" : "later") +
                             ", " + std::to_string(instant));
    }
    if (call.json) {
        print_json(call, input, found, result, instant, reason);
    } else if (result == nullptr) {
        std::puts("FAIL");
    } else {
        print_reading(instant, *result);
    }
    return result == nullptr ? STATUS_FAILED : STATUS_OK;
}

}  // namespace ztime::cli
