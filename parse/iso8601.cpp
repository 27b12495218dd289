// The ISO 8601 family without a zone: the text's date, time and offset,
// and RFC 9557's brackets after them. The readers are strict where the
// forms are: fixed digit counts, no white space, nothing after the end.
#include "parse/scan.h"

namespace ztime {

namespace {

// Records the failure where the given cursor stands and returns false, so a reader can leave with
// one return statement. To blame an earlier place, pass a cursor copied there.
bool stop(text_reading* reading, const text_cursor& text, parse_reason reason) {
    reading->reason = reason;
    reading->position = text.offset();
    return false;
}

// A character that the form has no place for, or the end where it wants
// more.
bool unexpected(text_reading* reading, const text_cursor& text) {
    return stop(reading, text, text.ended() ? parse_reason::text_ended
                                            : parse_reason::unexpected_character);
}

// count digits, or the reason why not.
bool digits(text_reading* reading, text_cursor& text, int count, int* value) {
    // On failure scan_fixed leaves the cursor at the first character that is no digit, or at the
    // end, so the year "20x4" is refused at offset 2.
    if (scan_fixed(text, count, value)) return true;
    return unexpected(reading, text);
}

// How many digits follow the cursor.
int digit_run(const text_cursor& text) {
    // Looks ahead without moving the cursor. The bound is tested before the character because no
    // NUL ends the text.
    int run = 0;
    while (text.at + run < text.end && is_digit(text.at[run])) ++run;
    return run;
}

// YYYY-MM-DD | YYYYMMDD | YYYY-Www-D | YYYYWwwD | YYYY-DDD | YYYYDDD
// (rfc3339: the first only).
bool read_date(text_reading* reading, text_cursor& text, bool rfc3339) {
    int year = 0;
    if (!digits(reading, text, 4, &year)) return false;
    // The character after the year fixes the form of the whole date: "2024-0102" and "202401-02"
    // are both refused.
    const bool extended = text.peek() == '-';
    if (extended) {
        ++text.at;
    } else if (rfc3339) {
        return unexpected(reading, text);
    }
    if (!rfc3339 && text.peek() == 'W') {
        ++text.at;
        int week = 0;
        int weekday = 0;
        // Kept because the week is judged after the weekday has been read, when the cursor is
        // already past it.
        const std::int32_t week_at = text.offset();
        if (!digits(reading, text, 2, &week)) return false;
        if (extended) {
            if (text.peek() != '-') return unexpected(reading, text);
            ++text.at;
        }
        const std::int32_t weekday_at = text.offset();
        if (!digits(reading, text, 1, &weekday)) return false;
        if (weekday < 1 || weekday > 7) {
            reading->reason = parse_reason::weekday_out_of_range;
            reading->position = weekday_at;
            return false;
        }
        // The calendar year can differ from the week's year: 2020-W01-1 is 2019-12-30 and
        // 2020-W53-5 is 2021-01-01.
        std::int64_t date_year = 0;
        int month = 0;
        int mday = 0;
        if (!date_of_week(year, week, weekday, &date_year, &month, &mday)) {
            reading->reason = parse_reason::week_out_of_range;
            reading->position = week_at;
            return false;
        }
        return set_date(reading, date_year, month, mday, week_at, week_at);
    }
    // The length of the digit run tells the forms apart: "2024060" leaves three digits after the
    // year, "20240229" four, and "2024-02-29" two before its '-'.
    const int run = digit_run(text);
    if (!rfc3339 && run == 3) {
        const std::int32_t yday_at = text.offset();
        int yday = 0;
        // The result needs no check, as the run has just been counted as three digits.
        scan_fixed(text, 3, &yday);
        int month = 0;
        int mday = 0;
        if (!date_of_yday(year, yday, &month, &mday)) {
            reading->reason = parse_reason::yday_out_of_range;
            reading->position = yday_at;
            return false;
        }
        return set_date(reading, year, month, mday, yday_at, yday_at);
    }
    int month = 0;
    int mday = 0;
    // set_date judges both fields after they are read, so their starts are remembered: 2024-13-01
    // is refused at offset 5, the month.
    const std::int32_t month_at = text.offset();
    if (!digits(reading, text, 2, &month)) return false;
    if (extended) {
        if (text.peek() != '-') return unexpected(reading, text);
        ++text.at;
    }
    const std::int32_t day_at = text.offset();
    if (!digits(reading, text, 2, &mday)) return false;
    return set_date(reading, year, month, mday, month_at, day_at);
}

// A field of the time within 0..high.
bool time_field(text_reading* reading, text_cursor& text, int high, parse_reason out_of_range,
                int* value) {
    // A copy, so that a value out of range is reported at its first digit and not after it. The
    // hour's limit of 23 also refuses 24:00.
    const text_cursor start = text;
    if (!digits(reading, text, 2, value)) return false;
    if (*value > high) return stop(reading, start, out_of_range);
    return true;
}

// hh[:mm[:ss]] | hh[mm[ss]], then [.,]fraction after the seconds
// (rfc3339: hh:mm:ss, '.' only).
bool read_time_of_day(text_reading* reading, text_cursor& text, bool rfc3339) {
    tm& fields = reading->fields;
    if (!time_field(reading, text, 23, parse_reason::hour_out_of_range, &fields.tm_hour)) {
        return false;
    }
    // Decided afresh for the time, so "20240102T10:20" is taken. Within the time the forms do not
    // mix: "10:2030" stops after the minutes, and read_iso_text refuses the "30" as trailing text.
    const bool extended = text.peek() == ':';
    if (rfc3339 && !extended) return unexpected(reading, text);
    if (extended) {
        ++text.at;
    } else if (!is_digit(text.peek())) {
        // An hour alone is complete. Minutes and seconds keep the zeros of empty_reading, and the
        // caller judges whatever comes next.
        return true;
    }
    if (!time_field(reading, text, 59, parse_reason::minute_out_of_range, &fields.tm_min)) {
        return false;
    }
    if (extended) {
        if (text.peek() != ':') {
            if (rfc3339) return unexpected(reading, text);
            return true;
        }
        ++text.at;
    } else if (!is_digit(text.peek())) {
        return true;
    }
    // Second 60 is taken in any minute, for leap seconds; local_seconds_of counts it as the start
    // of the next minute.
    if (!time_field(reading, text, 60, parse_reason::second_out_of_range, &fields.tm_sec)) {
        return false;
    }
    const char sign = text.peek();
    // A fraction is looked for after seconds alone, so "10:20.5" leaves ".5" behind as trailing
    // text.
    if (sign == '.' || (sign == ',' && !rfc3339)) {
        ++text.at;
        int count = 0;
        std::int32_t nanosecond = 0;
        while (text.at < text.end && is_digit(*text.at)) {
            // A tenth digit is refused, even a zero, and not rounded away. Nine digits reach at
            // most 999999999, which fits 32 bits.
            if (count == 9) return stop(reading, text, parse_reason::fraction_too_long);
            nanosecond = nanosecond * 10 + (*text.at - '0');
            ++count;
            ++text.at;
        }
        if (count == 0) return unexpected(reading, text);
        // Scales to nanoseconds: ".025" has read 25 in three digits, and six more factors of ten
        // make 25000000.
        for (; count < 9; ++count) nanosecond *= 10;
        reading->nanosecond = nanosecond;
    }
    return true;
}

bool is_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_';
}
bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '-' || c == '+'; }

}  // namespace

// time-zone-part *("/" time-zone-part), each part not "." or "..".
bool is_zone_name(std::string_view name) {
    std::size_t part = 0;
    // Runs one step past the last character so that the final part is checked by the same branch.
    // An empty name, "A//B" and "A/" all give an empty part and are refused.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string_view piece = name.substr(part, i - part);
            if (piece.empty() || piece == "." || piece == ".." || !is_name_start(piece[0])) {
                return false;
            }
            part = i + 1;
        } else if (!is_name_char(name[i])) {
            return false;
        }
    }
    return true;
}

namespace {

bool is_key_start(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }

// key=value: key [a-z_][a-z0-9_-]*, value alphanumeric words joined by '-'.
bool is_tag(std::string_view tag, std::string_view* key, std::string_view* value) {
    const std::size_t equals = tag.find('=');
    if (equals == std::string_view::npos || equals == 0 || !is_key_start(tag[0])) return false;
    for (std::size_t i = 1; i < equals; ++i) {
        const char c = tag[i];
        if (!is_key_start(c) && !is_digit(c) && c != '-') return false;
    }
    *key = tag.substr(0, equals);
    *value = tag.substr(equals + 1);
    // Refusing a leading '-' here is also what keeps the loop below from looking at the character
    // before index 0.
    if (value->empty() || value->front() == '-' || value->back() == '-') return false;
    for (std::size_t i = 0; i < value->size(); ++i) {
        const char c = lower_case((*value)[i]);
        if (!(c >= 'a' && c <= 'z') && !is_digit(c) && !(c == '-' && (*value)[i - 1] != '-')) {
            return false;
        }
    }
    return true;
}

// "[" ["!"] (zone name | offset) "]", then "[" ["!"] key=value "]" ...
bool read_suffix(text_reading* reading, text_cursor& text, iso_suffix* suffix) {
    // True until one bracket has been accepted; a zone may stand in the first bracket alone.
    bool first = true;
    while (text.peek() == '[') {
        const text_cursor open = text;
        ++text.at;
        const bool critical = text.peek() == '!';
        if (critical) ++text.at;
        const char* content = text.at;
        while (text.at < text.end && *text.at != ']' && *text.at != '[') ++text.at;
        if (text.peek() != ']') return unexpected(reading, text);
        const std::string_view inside(content, std::size_t(text.at - content));
        ++text.at;
        std::string_view key;
        std::string_view value;
        if (is_tag(inside, &key, &value)) {
            // A tag has no effect on the reading, so an unknown one is passed over unless '!'
            // marks it critical: "[u-ca=hebrew]" is skipped, "[!u-ca=hebrew]" refused. The
            // comparison minds letter case.
            const bool calendar = key == "u-ca" && (value == "iso8601" || value == "gregorian");
            if (critical && !calendar) return stop(reading, open, parse_reason::bad_suffix);
            first = false;
            continue;
        }
        if (!first) return stop(reading, open, parse_reason::bad_suffix);
        first = false;
        suffix->bracket_position = open.offset();
        if (!inside.empty() && (inside[0] == '+' || inside[0] == '-')) {
            // Shares the text's begin, so a failure's position still counts from the start of the
            // whole text, while its end stops the scan before the ']'.
            text_cursor offset{text.begin, content, content + inside.size()};
            int seconds = 0;
            if (!scan_offset(offset, offset_form::colon, &seconds) || !offset.ended()) {
                return stop(reading, offset, parse_reason::bad_offset);
            }
            suffix->has_bracket_offset = true;
            suffix->bracket_offset = seconds;
        } else if (!is_zone_name(inside)) {
            return stop(reading, open, parse_reason::bad_suffix);
        }
        // Set for an offset bracket too, so has_bracket_offset must be consulted before this is
        // taken for a zone's name.
        reading->zone_name = inside;
        reading->zone_critical = critical;
    }
    return true;
}

}  // namespace

// Each step moves the one cursor on and the first failure returns at once, leaving fields partly
// filled; look at the reason before using them.
text_reading read_iso_text(std::string_view value, bool rfc3339, iso_suffix* suffix) {
    if (value.size() > PARSE_TEXT_MAX) return refused(parse_reason::text_too_long, 0);
    text_reading reading = empty_reading();
    text_cursor text{value.data(), value.data(), value.data() + value.size()};
    if (!read_date(&reading, text, rfc3339)) return reading;
    const char separator = text.peek();
    // A space counts as the separator when something follows it; a lone space after the date is
    // refused as an unexpected character.
    const bool has_time =
        separator == 'T' || separator == 't' || (separator == ' ' && text.end - text.at > 1);
    if (!has_time) {
        // A date alone is midnight, for ISO 8601 only.
        if (rfc3339 || !text.ended()) unexpected(&reading, text);
        return reading;
    }
    ++text.at;
    if (!read_time_of_day(&reading, text, rfc3339)) return reading;
    if (text.peek() == 'Z' || text.peek() == 'z' || text.peek() == '+' || text.peek() == '-') {
        int offset = 0;
        // scan_offset gives no reason, so it is worked out from where the cursor stopped: "+08:"
        // ran out of text, "+25:00" is a bad offset at the "25".
        if (!scan_offset(text, rfc3339 ? offset_form::colon : offset_form::any, &offset)) {
            stop(&reading, text, text.ended() ? parse_reason::text_ended : parse_reason::bad_offset);
            return reading;
        }
        reading.has_offset = true;
        reading.fields.tm_utc_offset = offset;
    } else if (rfc3339) {
        stop(&reading, text, parse_reason::missing_offset);
        return reading;
    }
    // With a null suffix a '[' stays unread and is refused just below as trailing text.
    if (suffix != nullptr && !read_suffix(&reading, text, suffix)) return reading;
    if (!text.ended()) {
        // Called for the position; the reason it sets is replaced on the next line.
        unexpected(&reading, text);
        reading.reason = parse_reason::trailing_text;
        return reading;
    }
    if (reading.has_offset) {
        // Comes last, once the whole text is accepted. The range can still refuse it, at position
        // 0: 1970-01-01T00:00:00+01:00 would be instant -3600.
        set_instant_from_offset(&reading, local_seconds_of(reading.fields),
                                reading.fields.tm_utc_offset, 0);
    }
    return reading;
}

}  // namespace ztime
