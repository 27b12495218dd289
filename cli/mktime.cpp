// ztime mktime YEAR MONTH DAY HOUR MINUTE SECOND [ISDST], or
// ztime mktime YYYY-MM-DDTHH:MM:SS [ISDST]: the instant of a local reading,
// and the reading mktime brings it to.
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "mktime/mktime.h"

namespace ztime::cli {

namespace {

constexpr const char* FIELD_NAMES[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND",
                                       "ISDST"};
constexpr std::size_t FIELD_COUNT = sizeof FIELD_NAMES / sizeof FIELD_NAMES[0];
constexpr std::size_t READING_FIELDS = FIELD_COUNT - 1;  // all but ISDST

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

// YYYY-MM-DD, then 'T' or ' ' and HH:MM[:SS] (a date alone is midnight).
bool parse_iso(const char* text, int fields[READING_FIELDS]) {
    for (std::size_t i = 0; i < READING_FIELDS; ++i) fields[i] = 0;
    const char* p = text;
    if (!take_field(&p, '-', &fields[0]) || !take_field(&p, '-', &fields[1])) return false;
    if (std::strchr(p, 'T') == nullptr && std::strchr(p, ' ') == nullptr) {
        return take_field(&p, '\0', &fields[2]);
    }
    char separator = std::strchr(p, 'T') != nullptr ? 'T' : ' ';
    if (!take_field(&p, separator, &fields[2]) || !take_field(&p, ':', &fields[3])) return false;
    if (std::strchr(p, ':') == nullptr) return take_field(&p, '\0', &fields[4]);
    return take_field(&p, ':', &fields[4]) && take_field(&p, '\0', &fields[5]);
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
    fields[FIELD_COUNT - 1] = -1;
    if (!arguments.empty() && looks_like_iso(arguments[0])) {
        if (!parse_iso(arguments[0], fields)) {
            return complain(call.subcommand,
                            "'%s' is not a local time (YYYY-MM-DDTHH:MM:SS, or the fields "
                            "YEAR MONTH DAY HOUR MINUTE SECOND)",
                            escaped(arguments[0]).c_str());
        }
        if (arguments.size() > 2) {
            return complain(call.subcommand, "unexpected argument '%s'",
                            escaped(arguments[2]).c_str());
        }
        return arguments.size() == 2 ? parse_isdst(call, arguments[1], &fields[FIELD_COUNT - 1])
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
    if (arguments.size() == FIELD_COUNT) {
        return parse_isdst(call, arguments[FIELD_COUNT - 1], &fields[FIELD_COUNT - 1]);
    }
    return STATUS_OK;
}

}  // namespace

int run_mktime(const invocation& call) {
    int fields[FIELD_COUNT];
    int status = read_fields(call, fields);
    if (status != STATUS_OK) return status;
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
    record.tm_isdst = fields[6];
    time_t instant = ztime::mktime(&record);
    if (instant == MKTIME_FAILURE) {
        std::puts("FAIL");
        return STATUS_FAILED;
    }
    print_reading(instant, record);
    return STATUS_OK;
}

}  // namespace ztime::cli
