// The parsers' shared pieces: a cursor over a text that is not
// NUL-terminated, the scanners of numbers and offsets, and the last step of
// every read, which checks the date and fills the reading's derived fields.
// Each scan_* reads one grammar element and returns true with the cursor
// after it, or false with the cursor where it stopped; none reads past the
// end.
#ifndef ZTIME_PARSE_SCAN_H
#define ZTIME_PARSE_SCAN_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ztime/parse.h"

namespace ztime {

struct text_cursor {
    const char* begin;
    const char* at;
    const char* end;

    bool ended() const { return at == end; }
    char peek() const { return at < end ? *at : '\0'; }
    std::int32_t offset() const { return std::int32_t(at - begin); }
};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
// White space as C's isspace takes it in the "C" locale.
inline bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char lower_case(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// 1 to max_digits digits.
inline bool scan_number(text_cursor& text, int max_digits, std::int64_t* value) {
    std::int64_t number = 0;
    int digits = 0;
    while (digits < max_digits && text.at < text.end && is_digit(*text.at)) {
        number = number * 10 + (*text.at - '0');
        ++text.at;
        ++digits;
    }
    *value = number;
    return digits > 0;
}

// Exactly count digits.
inline bool scan_fixed(text_cursor& text, int count, int* value) {
    if (text.end - text.at < count) {
        // Stop at the first character that is no digit, or at the end.
        while (text.at < text.end && is_digit(*text.at)) ++text.at;
        return false;
    }
    int number = 0;
    for (int i = 0; i < count; ++i) {
        if (!is_digit(text.at[i])) {
            text.at += i;
            return false;
        }
        number = number * 10 + (text.at[i] - '0');
    }
    text.at += count;
    *value = number;
    return true;
}

// Which offsets a reader takes.
enum class offset_form {
    any,    // %z, %:z, %Ez, ISO 8601: Z, +hh, +hhmm, +hh:mm
    colon,  // RFC 3339 and RFC 9557's bracket: Z, +hh:mm
};

// An offset east of UTC in seconds, hours 0-23 and minutes 0-59; 'z' is
// taken for 'Z'. On failure the cursor is where the offset went wrong.
bool scan_offset(text_cursor& text, offset_form form, int* seconds);

// Fills reading->fields' date from the year, month (1-12) and day, with its
// weekday and day of the year; false with the reason for a date that does
// not exist, at the month's or the day's position.
bool set_date(text_reading* reading, std::int64_t year, int month, int mday,
              std::int32_t month_at, std::int32_t day_at);

// The month and day of day_of_year (1-366) of year; false when the year
// has no such day.
bool date_of_yday(std::int64_t year, int day_of_year, int* month, int* mday);

// The date of ISO week week (1-53), weekday 1-7 from Monday, of the
// week-based year; false when that year has no such week.
bool date_of_week(std::int64_t year, int week, int weekday, std::int64_t* date_year, int* month,
                  int* mday);

// A refused reading: reason at position.
inline text_reading refused(parse_reason reason, std::int32_t position) {
    text_reading reading{};
    reading.reason = reason;
    reading.position = position;
    return reading;
}

// A reading whose fields are 1970-01-01 00:00:00 and nothing else known.
text_reading empty_reading();

// Seconds from 1970 of the reading's civil fields (second 60 the next
// minute's first).
std::int64_t local_seconds_of(const tm& fields);

// The instant of local seconds under offset, into reading; false with
// instant_out_of_range outside the range.
bool set_instant_from_offset(text_reading* reading, std::int64_t local_seconds, int offset,
                             std::int32_t position);

// The ISO 8601 readers without a zone: the reading, its offset when it has
// one (has_instant then), and for RFC 9557 the bracket's name or offset
// and its flag. rfc3339 keeps to RFC 3339's form; suffix reads RFC 9557's
// brackets after it, with *bracket_offset set (has_bracket_offset) for an
// offset bracket.
struct iso_suffix {
    bool has_bracket_offset;
    int bracket_offset;
    std::int32_t bracket_position;  // the '[' of the zone's bracket
};
text_reading read_iso_text(std::string_view text, bool rfc3339, iso_suffix* suffix);

// RFC 9557's time-zone-name: parts of letters, digits, ". _ - +" joined by
// '/', each beginning with a letter, '.' or '_', and none "." or "..".
bool is_zone_name(std::string_view name);

// The reading of a format and a text, without a zone: see read_time.
text_reading read_formatted(std::string_view format, std::string_view text);

// The fixed offset of an ISO offset value for zone::load_offset: "Z",
// "+08", "+08:00", "-0330", "UTC", "UTC+3", "UTC-03:30", "GMT+3"; false with
// the character where it went wrong.
bool scan_offset_value(std::string_view text, int* seconds, std::int32_t* position);

// The TZ string of a fixed offset seconds east, as zone::load_offset and
// the tool's --offset load it: "<+08>-08:00", "<-0330>03:30", "<UTC>00:00",
// the abbreviation the zone files give such an offset in brackets. rule
// holds FIXED_OFFSET_RULE_SIZE bytes.
constexpr std::size_t FIXED_OFFSET_RULE_SIZE = 24;
void fixed_offset_rule(int seconds, char* rule);

}  // namespace ztime

#endif  // ZTIME_PARSE_SCAN_H
