// The convert columns, the one-line complaints on standard error, and the
// zone the readings come from. (Instants in, from the arguments and
// standard input: input.cpp.)
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <unistd.h>

#include "cli/cli.h"
#include "parse/scan.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "values/zone_value.h"
#include "zone/zone_rules.h"

namespace ztime::cli {

namespace {

// Shared end of complain, report_failure and tell. It returns the status it was given, so a caller
// can print and return in one statement. With a null subcommand the line opens "ztime: ", with
// "convert" it opens "ztime convert: ".
int say(int status, const char* subcommand, const char* format, std::va_list arguments) {
    // Standard output is buffered and standard error is not, so without this flush the complaint
    // could appear ahead of readings printed before it.
    std::fflush(stdout);
    std::fprintf(stderr, "ztime%s%s: ", subcommand != nullptr ? " " : "",
                 subcommand != nullptr ? subcommand : "");
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    return status;
}

// Declared apart from its body to carry the format attribute, which makes the compiler check the
// arguments against the format string.
int tell(int status, const char* subcommand, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int tell(int status, const char* subcommand, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    say(status, subcommand, format, arguments);
    va_end(arguments);
    return status;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

int complain(const char* subcommand, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int status = say(STATUS_USAGE, subcommand, format, arguments);
    va_end(arguments);
    return status;
}

int report_failure(const char* subcommand, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int status = say(STATUS_FAILED, subcommand, format, arguments);
    va_end(arguments);
    return status;
}

// A failure names the variable but not the value, and comes back as STATUS_FAILED for the caller
// to return.
int set_variable(const char* subcommand, const char* name, const char* value) {
    std::string setting = std::string(name) + "=" + value;
    if (ztime::putenv(setting.c_str()) != 0) {
        return report_failure(subcommand, "cannot set %s", name);
    }
    return STATUS_OK;
}

// Takes the whole text or nothing: on false, *value is left as it was.
bool parse_int(const char* text, int* value) {
    // strtol would skip leading blanks; an argument with them is no number.
    if (*text == '\0' || is_blank(*text)) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    // "12x" stops at the x and "-" stops at its first character, so both leave *end non-zero. The
    // INT bounds matter where long is wider than int; where it is not, ERANGE catches the
    // overflow.
    if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    *value = int(parsed);
    return true;
}

// The rules are copied into one static zone, so each successful call overwrites what an earlier
// pointer shows. Null comes back only with --utc, and convert_batch then reads its instants one at
// a time through convert_one.
const zone* reading_zone(const invocation& call) {
    static zone readings;
    if (!call.utc) {
        // localtime's selection, then its rule set.
        time_t first = 0;
        // Called for its effect on local_rules, not for the reading, so it has to come before the
        // copy.
        ztime::localtime(&first);
        rules_of(readings) = local_rules;
        return &readings;
    }
    time_t first = 0;
    ztime::gmtime(&first);
    // gmtime splits with offset 0 and names the first abbreviation; a zone
    // value reads the same from a rule set of that one type.
    const local_time_type& type = utc_rules.types[0];
    if (utc_rules.transition_count != 0 || utc_rules.type_count != 1 || type.utc_offset != 0 ||
        type.is_dst != 0 || type.abbrev_index != 0) {
        return nullptr;
    }
    rules_of(readings) = utc_rules;
    return &readings;
}

namespace {

// Decimal, with a '-' before a negative value, at least width digits
// (zeros before them): printf's %0*d.
char* put_int(char* at, long long value, int width) {
    // A 64-bit magnitude has at most 20 digits; the sign and the fill go straight to the output,
    // not in here.
    char digits[24];
    int count = 0;
    // Negated as unsigned, because the lowest long long has no positive counterpart and negating
    // it as signed would overflow.
    unsigned long long magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // The digits come out lowest first and are copied backwards below. The body runs once even for
    // 0, which gives "0". With width 2, 7 has a count of 1, gets one zero and becomes "07".
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *at++ = '-';
    for (int fill = count; fill < width; ++fill) *at++ = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
}

}  // namespace

// Writes no terminating NUL: the returned length is the only end mark, which lets convert_batch
// pack lines end to end. The line needs room for READING_LINE_MAX bytes. convert_columns cuts at
// the first tab and drops the last byte, so the opening instant and closing newline must stay
// where they are.
std::size_t reading_line(time_t instant, const tm& reading, char* line) {
    char* at = put_int(line, instant, 0);
    *at++ = '\t';
    // The long long constant widens the sum, so a tm_year near INT_MAX does not overflow; 124
    // gives 2024.
    at = put_int(at, reading.tm_year + 1900LL, 4);
    *at++ = '-';
    at = put_int(at, reading.tm_mon + 1LL, 2);
    *at++ = '-';
    at = put_int(at, reading.tm_mday, 2);
    *at++ = ' ';
    at = put_int(at, reading.tm_hour, 2);
    *at++ = ':';
    at = put_int(at, reading.tm_min, 2);
    *at++ = ':';
    at = put_int(at, reading.tm_sec, 2);
    *at++ = '\t';
    // An abbreviation is at most MAX_ABBREV_CHARS bytes, which the room holds.
    if (reading.tm_zone_name != nullptr) {
        for (const char* name = reading.tm_zone_name; *name != '\0'; ++name) *at++ = *name;
    }
    // These go out as the record holds them, with nothing added, unlike the year and the month.
    for (int value : {reading.tm_utc_offset, reading.tm_isdst, reading.tm_wday, reading.tm_yday}) {
        *at++ = '\t';
        at = put_int(at, value, 0);
    }
    *at++ = '\n';
    return std::size_t(at - line);
}

void print_reading(time_t instant, const tm& reading) {
    char line[READING_LINE_MAX];
    std::fwrite(line, 1, reading_line(instant, reading, line), stdout);
}

// A TZ that is set is shown as given, whether or not it selected a zone; an empty one is UTC.
std::string zone_label(const invocation& call) {
    if (call.utc) return "UTC";
    const char* value = ztime::getenv("TZ");
    if (value != nullptr) return *value == '\0' ? "UTC" : value;
    char name[ZONE_NAME_SIZE];
    const std::size_t length = ztime::local_zone_name(name, sizeof name);
    // A length of 0, or one that leaves no room for the terminator, falls back to the plain word
    // "localtime".
    return length > 0 && length < sizeof name ? name : "localtime";
}

const tm* reading_of(const invocation& call, time_t instant) {
    return call.utc ? ztime::gmtime(&instant) : ztime::localtime(&instant);
}

// The backslash itself is doubled, so a real newline, shown as \n, differs from a backslash
// followed by an n, shown as \\n.
std::string escaped(const std::string& text) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a byte such as 0xc3 is negative and would index outside
        // HEX_DIGITS; as unsigned it becomes \xc3.
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                shown += "\\\\";
                continue;
            case '\n':
                shown += "\\n";
                continue;
            case '\t':
                shown += "\\t";
                continue;
            case '\r':
                shown += "\\r";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte >= 0x7f) {
            shown += "\\x";
            shown += HEX_DIGITS[byte >> 4];
            shown += HEX_DIGITS[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string reading_text(const tm& reading) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", reading.tm_year + 1900,
                  reading.tm_mon + 1, reading.tm_mday, reading.tm_hour, reading.tm_min,
                  reading.tm_sec);
    return text;
}

namespace {

// The text between single quotes, as a POSIX shell reads it back.
std::string shell_quoted(const char* text) {
    std::string quoted = "'";
    for (const char* p = text; *p != '\0'; ++p) {
        // No escape works inside single quotes, so the quote is closed, an escaped one added and a
        // new one opened: it's becomes 'it'\''s'.
        if (*p == '\'') {
            quoted += "'\\''";
        } else {
            // Bytes above ASCII fail this test whether char is signed or not, and like control
            // characters are shown as '?'.
            quoted += (*p >= ' ' && *p <= '~') ? *p : '?';
        }
    }
    return quoted + "'";
}

}  // namespace

// On false, rule is not written.
bool iso_offset_rule(const char* value, char* rule) {
    int seconds = 0;
    std::int32_t position = 0;
    if (!scan_offset_value(value, &seconds, &position)) return false;
    fixed_offset_rule(seconds, rule);
    return true;
}

namespace {

// UTC+08:00, UTC-03:30
std::string utc_offset_text(int seconds) {
    char text[16];
    // For -12600 the magnitude is 12600: 3 hours, and 210 minutes modulo 60 is 30, so UTC-03:30.
    // Dividing the negative value would put signs inside the fields.
    const int magnitude = seconds < 0 ? -seconds : seconds;
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60);
    return text;
}

}  // namespace

void warn_iso_offset(const char* subcommand, const char* value) {
    int seconds = 0;
    std::int32_t position = 0;
    // An offset of 0 reads the same both ways.
    if (value == nullptr || !scan_offset_value(value, &seconds, &position) || seconds == 0) return;
    // The value is loaded into a zone of its own to learn what it means as a TZ; default_type is
    // asked only once the load has succeeded.
    zone posix_reading;
    const std::string reading =
        posix_reading.load(value) ? "it reads as " + utc_offset_text(posix_reading.type(
                                                          posix_reading.default_type())
                                                          .utc_offset)
                                  : "it selects no zone";
    // Only a warning: the returned status is dropped, so the exit status does not change.
    tell(STATUS_OK, subcommand,
         "warning: TZ %s looks like an ISO 8601 offset, but TZ is read the POSIX way, hours "
         "west: %s (for %s give --offset %s)",
         shell_quoted(value).c_str(), reading.c_str(), utc_offset_text(seconds).c_str(),
         shell_quoted(value).c_str());
}

// An unset or empty TZ asks for no named zone, so it does not count as a fallback. Only the
// top-level steps are searched, not the inner ones.
bool fell_back_to_utc(const std::vector<selection_step>& steps) {
    const char* value = ztime::getenv("TZ");
    if (value == nullptr || *value == '\0') return false;
    for (const selection_step& step : steps) {
        if (step.kind == zone_event_kind::utc_fallback) return true;
    }
    return false;
}


int check_fallback(const invocation& call, const std::vector<selection_step>& steps) {
    if (!fell_back_to_utc(steps)) return STATUS_OK;
    // Not null here, since fell_back_to_utc has just found the variable set and not empty.
    const char* value = ztime::getenv("TZ");
    // The options that decide where zones are found are repeated, so that the suggested command
    // searches the same places: ztime explain --zonedir '/z' 'Mars/Base'.
    std::string command = "ztime explain";
    if (call.zone_dir_option != nullptr) {
        command += " --zonedir " + shell_quoted(call.zone_dir_option);
    }
    if (call.embedded_zones) command += " --tzdb embedded";
    command += " " + shell_quoted(value);
    // With --strict the fallback is an error that ends in STATUS_NO_ZONE; otherwise the same words
    // follow "warning: " and the status stays STATUS_OK.
    int status = tell(call.strict ? STATUS_NO_ZONE : STATUS_OK, call.subcommand,
                      "%sTZ %s selects no zone, so UTC is used (see why: %s)",
                      call.strict ? "" : "warning: ", shell_quoted(value).c_str(),
                      command.c_str());
    std::string hint = did_you_mean(suggestions_for(call, value));
    // Passed through "%s" because the hint is data, and a '%' in it would otherwise be read as a
    // conversion.
    if (!hint.empty()) tell(status, call.subcommand, "%s", hint.c_str());
    return status;
}

}  // namespace ztime::cli
