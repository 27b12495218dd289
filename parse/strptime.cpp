// A format and a text to a reading, as C's strptime reads them: the
// format's conversions, white space that matches any run of white space,
// every other character itself. The fields are gathered first and the date
// made from them at the end, so that %j, %C and %p may come in any order.
#include <cstring>

#include "format/format.h"
#include "parse/scan.h"

namespace ztime {

namespace {

// Walks a format and a text side by side, moving one cursor through the text as the pieces of the
// format match. read_formatted sets up the reading, the gathered values and a format_walk that
// points at both, then runs walk_format, which hands conversions to convert; composites such as %T
// come back into walk_format. Minutes, seconds, offset and abbreviation go straight into the
// reading, while year, month, day and hour wait for finish. The first failure records its reason
// and position and ends the walk. An instant is worked out from an offset last, because it needs
// the finished fields.
constexpr char COMPOSITE_T[] = "%H:%M:%S";
constexpr char COMPOSITE_F[] = "%Y-%m-%d";
constexpr char COMPOSITE_R[] = "%H:%M";
constexpr char COMPOSITE_D[] = "%m/%d/%y";

// What the conversions found, before the date is made.
struct gathered {
    // The defaults stand for whatever the format leaves out: with only %H:%M the date is
    // 1970-01-01.
    std::int64_t year = 1970;
    bool has_year = false;
    // -1 means not seen, since 0 is a real value: %C and %y both accept 00.
    std::int64_t century = -1;
    std::int64_t year_in_century = -1;
    int month = 1;
    bool has_month = false;
    int mday = 1;
    bool has_mday = false;
    int yday = 0;  // 1-366, 0: none
    // Offsets into the text, kept because finish refuses a date only after the cursor has moved on
    // to the end.
    std::int32_t yday_at = 0;
    std::int32_t month_at = 0;  // where the month, and the day, began
    std::int32_t mday_at = 0;
    int hour = 0;
    int pm = -1;  // %p: 0 AM, 1 PM
    bool twelve_hour = false;
    std::int64_t epoch = -1;  // %s
    std::int32_t epoch_at = 0;
};

struct format_walk {
    text_cursor text;
    // Borrowed from read_formatted's frame, as found is, so a walk must not outlive that call.
    text_reading* reading;
    gathered* found;
    const char* format_begin;  // the caller's format, for its positions
};

// The position is wherever the cursor stands, so a caller that has read past the fault moves the
// cursor back first. The result is false so that a caller can refuse in one statement.
bool fail(format_walk& walk, parse_reason reason) {
    walk.reading->reason = reason;
    walk.reading->position = walk.text.offset();
    return false;
}

void skip_white(text_cursor& text) {
    while (text.at < text.end && is_white(*text.at)) ++text.at;
}

// A number of 1 to max_digits digits within low..high.
bool read_field(format_walk& walk, int max_digits, std::int64_t low, std::int64_t high,
                parse_reason out_of_range, std::int64_t* value) {
    const char* first = walk.text.at;
    if (!scan_number(walk.text, max_digits, value)) {
        return fail(walk, walk.text.ended() ? parse_reason::text_ended
                                            : parse_reason::missing_number);
    }
    if (*value < low || *value > high) {
        // A 13 for %m has already been scanned; going back makes the refusal point at the 1, not
        // behind the 3.
        walk.text.at = first;
        return fail(walk, out_of_range);
    }
    return true;
}

// The longest of table's names (or their abbreviations) that the text
// begins with, letter case ignored: its index, or -1.
int read_name(text_cursor& text, const char* const* names, const char* const* abbrevs,
              int count) {
    int found = -1;
    std::size_t longest = 0;
    const std::size_t left = std::size_t(text.end - text.at);
    for (int i = 0; i < count; ++i) {
        for (const char* name : {names[i], abbrevs[i]}) {
            const std::size_t length = std::strlen(name);
            // Nothing longer than the text that is left gets compared, which keeps text.at[k] in
            // bounds. Only a strictly longer name replaces a match: for "March" the full name
            // matches with 5 letters and "Mar" with 3 is passed over, so no "ch" is left behind.
            if (length > left || length <= longest) continue;
            std::size_t k = 0;
            while (k < length && lower_case(text.at[k]) == lower_case(name[k])) ++k;
            if (k == length) {
                found = i;
                longest = length;
            }
        }
    }
    // longest is still 0 when nothing matched, so the cursor stays where the name should begin and
    // the refusal points there.
    text.at += longest;
    return found;
}

// Declared ahead because convert calls it for the composites while it calls convert.
bool walk_format(format_walk& walk, std::string_view format, bool nested);

bool convert(format_walk& walk, char conversion, const char* directive) {
    text_reading& reading = *walk.reading;
    gathered& found = *walk.found;
    text_cursor& text = walk.text;
    std::int64_t value = 0;
    switch (conversion) {
        case 'Y':
            // At most four digits are taken, so "%Y%m%d" splits 20240305 into 2024, 03 and 05.
            if (!read_field(walk, 4, 0, 9999, parse_reason::missing_number, &value)) return false;
            found.year = value;
            found.has_year = true;
            // A full year cancels an earlier %C or %y, which finish would otherwise prefer; one
            // that comes later in the format still takes precedence.
            found.century = -1;
            found.year_in_century = -1;
            return true;
        case 'C':
            if (!read_field(walk, 2, 0, 99, parse_reason::missing_number, &value)) return false;
            found.century = value;
            return true;
        case 'y':
            if (!read_field(walk, 2, 0, 99, parse_reason::missing_number, &value)) return false;
            found.year_in_century = value;
            return true;
        case 'm':
            found.month_at = text.offset();
            if (!read_field(walk, 2, 1, 12, parse_reason::month_out_of_range, &value)) return false;
            found.month = int(value);
            found.has_month = true;
            return true;
        case 'e':
            // A day may be padded, as in " 5". The blank is skipped before mday_at is taken, so
            // that the position is the digit's.
            skip_white(text);
            [[fallthrough]];
        case 'd':
            found.mday_at = text.offset();
            if (!read_field(walk, 2, 1, 31, parse_reason::day_out_of_range, &value)) return false;
            found.mday = int(value);
            found.has_mday = true;
            return true;
        case 'j':
            found.yday_at = text.offset();
            if (!read_field(walk, 3, 1, 366, parse_reason::yday_out_of_range, &value)) return false;
            found.yday = int(value);
            return true;
        case 'H':
            if (!read_field(walk, 2, 0, 23, parse_reason::hour_out_of_range, &value)) return false;
            found.hour = int(value);
            found.twelve_hour = false;
            return true;
        case 'I':
            if (!read_field(walk, 2, 1, 12, parse_reason::hour_out_of_range, &value)) return false;
            // 12 becomes 0 so that finish need only add 12 for PM: 12 AM gives 0, 12 PM gives 12
            // and 3 PM gives 15.
            found.hour = int(value % 12);
            found.twelve_hour = true;
            return true;
        case 'M':
            if (!read_field(walk, 2, 0, 59, parse_reason::minute_out_of_range, &value)) return false;
            reading.fields.tm_min = int(value);
            return true;
        case 'S':
            // The upper bound is 60, not 59, to let a leap second such as 23:59:60 through.
            if (!read_field(walk, 2, 0, 60, parse_reason::second_out_of_range, &value)) return false;
            reading.fields.tm_sec = int(value);
            return true;
        case 's':
            found.epoch_at = text.offset();
            // The bound is the largest unsigned 32-bit number. Ten digits can also spell
            // 4294967296, so the digit limit alone would not do.
            if (!read_field(walk, 10, 0, 4294967295, parse_reason::instant_out_of_range, &value)) {
                return false;
            }
            found.epoch = value;
            return true;
        case 'b':
        case 'B':
        case 'h': {
            found.month_at = text.offset();
            const int month = read_name(text, month_names, month_abbrevs, 12);
            if (month < 0) {
                return fail(walk, text.ended() ? parse_reason::text_ended
                                               : parse_reason::unknown_month_name);
            }
            found.month = month + 1;
            found.has_month = true;
            return true;
        }
        case 'a':
        case 'A':
            // The name must be one of the table's, but its index is not kept: the date comes from
            // the other conversions.
            if (read_name(text, weekday_names, weekday_abbrevs, 7) < 0) {
                return fail(walk, text.ended() ? parse_reason::text_ended
                                               : parse_reason::unknown_weekday_name);
            }
            return true;
        case 'p': {
            const char first = lower_case(text.peek());
            // The length is tested before text.at[1] is read, so a text that ends in a lone "p" is
            // refused without reading past its end.
            const bool two = text.end - text.at >= 2 && lower_case(text.at[1]) == 'm';
            if (!two || (first != 'a' && first != 'p')) {
                return fail(walk, text.ended() ? parse_reason::text_ended
                                               : parse_reason::unknown_meridian);
            }
            found.pm = first == 'p' ? 1 : 0;
            text.at += 2;
            return true;
        }
        case 'z': {
            int offset = 0;
            const char* first = text.at;
            if (!scan_offset(text, offset_form::any, &offset)) {
                // Only a text that stops before the offset begins counts as ended; once
                // scan_offset has moved the cursor, a failure is bad_offset even at the end.
                if (text.at == first && text.ended()) return fail(walk, parse_reason::text_ended);
                return fail(walk, parse_reason::bad_offset);
            }
            reading.fields.tm_utc_offset = offset;
            reading.has_offset = true;
            return true;
        }
        case 'Z': {
            // Letters, or a sign and digits ("+0530", as the zone files write
            // the offsets that have no name).
            const char* first = text.at;
            if (text.peek() == '+' || text.peek() == '-') {
                ++text.at;
                while (text.at < text.end && is_digit(*text.at)) ++text.at;
                if (text.at == first + 1) {
                    text.at = first;
                    return fail(walk, parse_reason::unknown_abbreviation);
                }
            } else {
                while (text.at < text.end && lower_case(*text.at) >= 'a' &&
                       lower_case(*text.at) <= 'z') {
                    ++text.at;
                }
                if (text.at == first) {
                    return fail(walk, text.ended() ? parse_reason::text_ended
                                                   : parse_reason::unknown_abbreviation);
                }
            }
            // The view points into the caller's text, so that text must outlive the reading. A
            // form such as "+0530" is kept as a name only and sets no offset.
            reading.abbreviation = std::string_view(first, std::size_t(text.at - first));
            return true;
        }
        case 'n':
        case 't':
            skip_white(text);
            return true;
        case '%':
            if (text.peek() != '%') {
                reading.expected = '%';
                return fail(walk, text.ended() ? parse_reason::text_ended
                                               : parse_reason::literal_mismatch);
            }
            ++text.at;
            return true;
        // The composites hold plain conversions only, so the recursion goes one level deep.
        case 'T': return walk_format(walk, COMPOSITE_T, true);
        case 'F': return walk_format(walk, COMPOSITE_F, true);
        case 'R': return walk_format(walk, COMPOSITE_R, true);
        case 'D': return walk_format(walk, COMPOSITE_D, true);
        default:
            // This position counts in the format, so it is set here and not by fail, which would
            // give an offset into the text.
            walk.reading->reason = parse_reason::unknown_conversion;
            walk.reading->position = std::int32_t(directive - walk.format_begin);
            return false;
    }
}

// Flags shape padding and letter case when a time is written. Here they are passed over, so %-d
// and %_d read as %d.
bool is_flag(char c) { return c == '_' || c == '-' || c == '0' || c == '^' || c == '#'; }

bool walk_format(format_walk& walk, std::string_view format, bool nested) {
    const char* p = format.data();
    const char* const end = p + format.size();
    while (p < end) {
        const char c = *p;
        if (is_white(c)) {
            skip_white(walk.text);
            ++p;
            continue;
        }
        if (c != '%') {
            // The test for the end stands beside the comparison so that nothing peek returns there
            // can pass for a match and move the cursor beyond the text.
            if (walk.text.peek() != c || walk.text.ended()) {
                walk.reading->expected = c;
                return fail(walk, walk.text.ended() ? parse_reason::text_ended
                                                    : parse_reason::literal_mismatch);
            }
            ++walk.text.at;
            ++p;
            continue;
        }
        // Inside a composite p points into another array, where its distance from format_begin
        // means nothing; format_begin itself stands in, which gives position 0.
        const char* directive = nested ? walk.format_begin : p;
        ++p;
        while (p < end && is_flag(*p)) ++p;
        // %Ez and %:z read as %z does, as cctz reads them.
        if (p < end && (*p == 'E' || *p == 'O')) {
            ++p;
        } else if (p + 1 < end && *p == ':' && p[1] == 'z') {
            ++p;
        }
        // A format that ends in "%", "%-" or "%E" has no conversion character left to read at p.
        if (p == end) {
            walk.reading->reason = parse_reason::unknown_conversion;
            walk.reading->position = std::int32_t(directive - walk.format_begin);
            return false;
        }
        if (!convert(walk, *p, directive)) return false;
        ++p;
    }
    return true;
}

// The date and hour from what was gathered, into the reading.
bool finish(format_walk& walk) {
    gathered& found = *walk.found;
    text_reading& reading = *walk.reading;
    if (found.epoch >= 0) {
        reading.has_instant = true;
        reading.instant = time_t(found.epoch);
    }
    std::int64_t year = found.year;
    // %C 19 with %y 85 gives 1985. %y alone splits at 69: 68 gives 2068 and 69 gives 1969. %C
    // alone gives the first year of its hundred, 20 becoming 2000.
    if (found.year_in_century >= 0) {
        if (found.century >= 0) {
            year = found.century * 100 + found.year_in_century;
        } else {
            year = found.year_in_century + (found.year_in_century < 69 ? 2000 : 1900);
        }
    } else if (found.century >= 0) {
        year = found.century * 100;
    }
    int month = found.month;
    int mday = found.mday;
    // One month or day conversion is enough for %j to be ignored. The lookup needs the settled
    // year: day 60 is 29 February in 2024 but 1 March in 2023.
    if (found.yday != 0 && !found.has_month && !found.has_mday) {
        if (!date_of_yday(year, found.yday, &month, &mday)) {
            reading.reason = parse_reason::yday_out_of_range;
            reading.position = found.yday_at;
            return false;
        }
    }
    // A day of the year stands for the month and day: a refusal is its own.
    const bool by_yday = found.yday != 0 && !found.has_month && !found.has_mday;
    if (!set_date(&reading, year, month, mday, by_yday ? found.yday_at : found.month_at,
                  by_yday ? found.yday_at : found.mday_at)) {
        return false;
    }
    reading.fields.tm_hour = found.hour + (found.pm == 1 ? 12 : 0);
    return true;
}

}  // namespace

text_reading read_formatted(std::string_view format, std::string_view text) {
    // Checked before the walk begins; the bound also keeps the offsets within std::int32_t.
    if (format.size() > PARSE_TEXT_MAX || text.size() > PARSE_TEXT_MAX) {
        return refused(parse_reason::text_too_long, 0);
    }
    text_reading reading = empty_reading();
    gathered found;
    format_walk walk{{text.data(), text.data(), text.data() + text.size()}, &reading, &found,
                     format.data()};
    skip_white(walk.text);
    if (!walk_format(walk, format, false)) {
        // %Z may have matched before a later part failed, so its view is dropped from the refused
        // reading.
        reading.abbreviation = {};
        return reading;
    }
    skip_white(walk.text);
    if (!walk.text.ended()) {
        fail(walk, parse_reason::trailing_text);
        reading.abbreviation = {};
        return reading;
    }
    if (!finish(walk)) return reading;
    // %s already names the instant, so an offset does not replace it. Otherwise the local seconds
    // come from the fields that finish has just completed, which is why this step follows it.
    if (reading.has_offset && !reading.has_instant) {
        set_instant_from_offset(&reading, local_seconds_of(reading.fields),
                                reading.fields.tm_utc_offset, 0);
    }
    return reading;
}

}  // namespace ztime
