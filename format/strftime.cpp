// strftime: the directive loop, numbers, names and ISO 8601 weeks.
#include "format/format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zone/hot_inline.h"

namespace ztime {

char date_format[16] = "%m/%d/%y";
char time_format[16] = "%H:%M:%S";

namespace {

constexpr char COMPOSITE_C[] = "%a %b %e %H:%M:%S %Y";
constexpr char COMPOSITE_D[] = "%m/%d/%y";
constexpr char COMPOSITE_F[] = "%Y-%m-%d";
constexpr char COMPOSITE_R_12[] = "%I:%M:%S %p";
constexpr char COMPOSITE_R_24[] = "%H:%M";
constexpr char COMPOSITE_T[] = "%H:%M:%S";
constexpr char AM[] = "am";
constexpr char PM[] = "pm";
constexpr char PLUS[] = "+";
constexpr char MINUS[] = "-";
constexpr char NEWLINE[] = "\n";
constexpr char TAB[] = "\t";

constexpr char NO_FILL = '\0';

enum class case_mapping { as_is, upper, lower };

char to_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Every character takes one byte of room; the text fails as soon as no
// byte is left for the terminator, even on its last character.
int put_mapped(format_output& out, const char* text, case_mapping mapping) {
    char* cursor = out.cursor;
    std::size_t room = out.room;
    if (room == 0) return 0;
    int ok = 1;
    for (; *text != '\0'; ++text) {
        char c = *text;
        if (mapping == case_mapping::upper) c = to_upper(c);
        if (mapping == case_mapping::lower) c = to_lower(c);
        *cursor++ = c;
        if (--room == 0) {
            ok = 0;
            break;
        }
    }
    out.cursor = cursor;
    out.room = room;
    return ok;
}

int put_text(format_output& out, const char* text, int upper_case) {
    return put_mapped(out, text, upper_case ? case_mapping::upper : case_mapping::as_is);
}

// "00" to "99".
struct digit_pair_table {
    char text[100][2];
    constexpr digit_pair_table() : text{} {
        for (int n = 0; n < 100; ++n) {
            text[n][0] = char('0' + n / 10);
            text[n][1] = char('0' + n % 10);
        }
    }
};
constexpr digit_pair_table digit_pairs;

// A field of a date or a time filled to its width, with room to spare:
// the bytes the general path below writes (the scratch included),
// without loops whose length changes with the value (a day below 10 has one
// digit, 10 and up two). Returns 0, having written nothing, for any other
// field. Returns the count of characters written at cursor.
// Inlined into the directive loop, where it runs for most directives.
ZTIME_HOT_INLINE int put_short_number(char* cursor, std::size_t room,
                                                           char* scratch,
                                                           std::int64_t value, int width,
                                                           char fill) {
    char* end = scratch + NUMBER_SCRATCH_SIZE - 1;
    if (width == 2 && (fill == '0' || fill == ' ') && value >= 0 && value < 100 && room > 2) {
        char text[2];
        std::memcpy(text, digit_pairs.text[value], 2);
        // A space for the leading '0' of the blank fill, by arithmetic: a
        // branch on the value would be guessed wrong for one day in three.
        int blank = int(value < 10) & int(fill == ' ');
        text[0] = char(text[0] - blank * ('0' - ' '));
        std::memcpy(end - 2, text, 2);
        end[0] = '\0';
        std::memcpy(cursor, text, 2);
        return 2;
    }
    if (width == 4 && fill == '0' && value >= 0 && value < 10000 && room > 4) {
        char text[4];
        std::memcpy(text, digit_pairs.text[value / 100], 2);
        std::memcpy(text + 2, digit_pairs.text[value % 100], 2);
        std::memcpy(end - 4, text, 4);
        end[0] = '\0';
        std::memcpy(cursor, text, 4);
        return 4;
    }
    return 0;
}

// Built from the last digit backwards in the scratch; a negative number
// is '-' and its digits, the sign before zeros and after spaces as printf
// puts it.
int put_number(format_output& out, std::int64_t value, int width, char fill) {
    if (int written = put_short_number(out.cursor, out.room, out.scratch, value, width, fill)) {
        out.cursor += written;
        out.room -= std::size_t(written);
        return 1;
    }
    char* end = out.scratch + NUMBER_SCRATCH_SIZE - 1;
    char* first = end;
    *end = '\0';
    bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    if (magnitude <= UINT32_MAX) {
        // The fields of a broken-down time: 32-bit division is the cheaper.
        std::uint32_t small = std::uint32_t(magnitude);
        do {
            *--first = char('0' + small % 10);
            small /= 10;
        } while (small != 0);
    } else {
        do {
            *--first = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    int used = int(end - first) + (negative ? 1 : 0);
    if (fill == '0') {
        for (; used < width; ++used) *--first = '0';
    }
    if (negative) *--first = '-';
    if (fill == ' ') {
        for (; used < width; ++used) *--first = ' ';
    }
    return put_mapped(out, first, case_mapping::as_is);
}

int leap_year(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

// A plain character may take the last byte: the shortage then shows at the
// next output or at the end.
int copy_plain(format_output& out, char c) {
    char* cursor = out.cursor;
    std::size_t room = out.room;
    if (room == 0) return 0;
    *cursor = c;
    out.cursor = cursor + 1;
    out.room = room - 1;
    return 1;
}

struct directive_state {
    char fill;
    bool alternate;  // the '#' flag
    bool upper;
};

int emit_name(format_output& out, const char* const* table, int index, int count,
              const directive_state& state) {
    if (unsigned(index) >= unsigned(count)) return 0;
    return put_text(out, table[index], state.upper || state.alternate);
}

int emit_field(format_output& out, std::int64_t value, int width, const directive_state& state) {
    return put_number(out, value, width, state.fill);
}

// tm_hour mod 12, with 0 printed as 12.
std::int64_t twelve_hour(const tm* record) {
    std::int64_t hour = record->tm_hour % 12;
    return hour == 0 ? 12 : hour;
}

int emit_offset(format_output& out, const tm* record, const directive_state& state) {
    std::int64_t offset = record->tm_utc_offset;
    if (!put_text(out, offset < 0 ? MINUS : PLUS, 0)) return 0;
    std::int64_t magnitude = offset < 0 ? -offset : offset;
    // Seconds of the offset are dropped.
    return emit_field(out, magnitude / 3600 * 100 + magnitude / 60 % 60, 4, state);
}

// %:z: +hh:mm, the seconds dropped as %z drops them.
int emit_colon_offset(format_output& out, const tm* record, const directive_state& state) {
    std::int64_t offset = record->tm_utc_offset;
    if (!put_text(out, offset < 0 ? MINUS : PLUS, 0)) return 0;
    std::int64_t magnitude = offset < 0 ? -offset : offset;
    if (!emit_field(out, magnitude / 3600, 2, state)) return 0;
    if (!put_text(out, ":", 0)) return 0;
    return emit_field(out, magnitude / 60 % 60, 2, state);
}

int emit_seconds_since_epoch(format_output& out, const tm* record) {
    if (out.read_instant == nullptr) return 0;
    tm copy = *record;
    time_t instant = out.read_instant(out.reader_context, &copy);
    if (instant == FAILURE_INSTANT) return 0;
    return put_number(out, instant, 0, NO_FILL);
}

int emit_zone_name(format_output& out, const tm* record, const directive_state& state) {
    if (record->tm_zone_name == nullptr) return 0;
    if (state.alternate) return put_mapped(out, record->tm_zone_name, case_mapping::lower);
    return put_mapped(out, record->tm_zone_name,
                      state.upper ? case_mapping::upper : case_mapping::as_is);
}

std::size_t expand(format_output& out, const char* format, const tm* record, int upper_case);

// The flags: _ - 0 ^ #
constexpr bool is_flag(char c) { return c == '_' || c == '-' || c == '0' || c == '^' || c == '#'; }

// The conversions that print one field of the record, plus a constant, at
// a width with the directive's fill: the directive loop prints them itself.
// Each is described in one word, so the loop finds all it needs with one
// load: the field's byte offset in the record (bits 0-7), the width (8-15)
// and the constant (16-31). 0: not such a conversion.
constexpr std::uint32_t plain_field(std::size_t offset, int width, int plus) {
    return std::uint32_t(offset) | std::uint32_t(width) << 8 | std::uint32_t(plus) << 16;
}

constexpr std::uint32_t plain_field_of(unsigned char conversion) {
    switch (conversion) {
        case 'd': return plain_field(offsetof(tm, tm_mday), 2, 0);
        case 'H': return plain_field(offsetof(tm, tm_hour), 2, 0);
        case 'j': return plain_field(offsetof(tm, tm_yday), 3, 1);
        case 'm': return plain_field(offsetof(tm, tm_mon), 2, 1);
        case 'M': return plain_field(offsetof(tm, tm_min), 2, 0);
        case 'S': return plain_field(offsetof(tm, tm_sec), 2, 0);
        case 'w': return plain_field(offsetof(tm, tm_wday), 1, 0);
        case 'Y': return plain_field(offsetof(tm, tm_year), 4, 1900);
        default: return 0;
    }
}

// Indexed by the conversion character.
struct plain_field_table {
    std::uint32_t field[256];
    constexpr plain_field_table() : field{} {
        for (int c = 0; c < 256; ++c) field[c] = plain_field_of(static_cast<unsigned char>(c));
    }
};
constexpr plain_field_table plain_fields;

// The value a plain field's conversion prints, and its width.
std::int64_t plain_value(const tm* record, std::uint32_t field) {
    int value;
    std::memcpy(&value, reinterpret_cast<const char*>(record) + (field & 0xff), sizeof value);
    return std::int64_t(value) + (field >> 16);
}

int plain_width(std::uint32_t field) { return int(field >> 8 & 0xff); }

// One conversion; returns 0 when it fails.
int convert(format_output& out, char conversion, const tm* record, const directive_state& state) {
    std::int64_t year = std::int64_t(record->tm_year) + 1900;
    switch (conversion) {
        case 'a': return emit_name(out, weekday_abbrevs, record->tm_wday, 7, state);
        case 'A': return emit_name(out, weekday_names, record->tm_wday, 7, state);
        case 'b':
        case 'h': return emit_name(out, month_abbrevs, record->tm_mon, 12, state);
        case 'B': return emit_name(out, month_names, record->tm_mon, 12, state);
        case 'c': return expand(out, COMPOSITE_C, record, state.upper) != 0;
        case 'C': return emit_field(out, year / 100, 2, state);
        case 'd': return emit_field(out, record->tm_mday, 2, state);
        case 'D': return expand(out, COMPOSITE_D, record, state.upper) != 0;
        case 'e': return put_number(out, record->tm_mday, 2, ' ');
        case 'F': return expand(out, COMPOSITE_F, record, state.upper) != 0;
        case 'g': return emit_field(out, iso_week_of(record).year % 100, 2, state);
        case 'G': return emit_field(out, iso_week_of(record).year, 4, state);
        case 'H': return emit_field(out, record->tm_hour, 2, state);
        case 'I': return emit_field(out, twelve_hour(record), 2, state);
        case 'j': return emit_field(out, std::int64_t(record->tm_yday) + 1, 3, state);
        case 'k': return put_number(out, record->tm_hour, 2, ' ');
        case 'l': return put_number(out, twelve_hour(record), 2, ' ');
        case 'm': return emit_field(out, std::int64_t(record->tm_mon) + 1, 2, state);
        case 'M': return emit_field(out, record->tm_min, 2, state);
        case 'n': return put_text(out, NEWLINE, state.upper);
        // %p is upper case unless '#' asks for lower; %P keeps the setting.
        case 'p': return put_text(out, record->tm_hour <= 11 ? AM : PM, !state.alternate);
        case 'P': return put_text(out, record->tm_hour <= 11 ? AM : PM, state.upper);
        case 'r': return expand(out, COMPOSITE_R_12, record, state.upper) != 0;
        case 'R': return expand(out, COMPOSITE_R_24, record, state.upper) != 0;
        case 's': return emit_seconds_since_epoch(out, record);
        case 'S': return emit_field(out, record->tm_sec, 2, state);
        case 't': return put_text(out, TAB, state.upper);
        case 'T': return expand(out, COMPOSITE_T, record, state.upper) != 0;
        case 'u': return emit_field(out, record->tm_wday == 0 ? 7 : record->tm_wday, 1, state);
        case 'U':
            return emit_field(out, (std::int64_t(record->tm_yday) + 7 - record->tm_wday) / 7, 2,
                              state);
        case 'V': return emit_field(out, iso_week_of(record).week, 2, state);
        case 'w': return emit_field(out, record->tm_wday, 1, state);
        case 'W': {
            std::int64_t monday_based = record->tm_wday == 0 ? 6 : std::int64_t(record->tm_wday) - 1;
            return emit_field(out, (std::int64_t(record->tm_yday) + 7 - monday_based) / 7, 2,
                              state);
        }
        case 'x': return expand(out, date_format, record, state.upper) != 0;
        case 'X': return expand(out, time_format, record, state.upper) != 0;
        case 'y': return emit_field(out, year % 100, 2, state);
        case 'Y': return emit_field(out, year, 4, state);
        case 'z': return emit_offset(out, record, state);
        case 'Z': return emit_zone_name(out, record, state);
        default: return copy_plain(out, conversion);
    }
}

// The directive loop; returns the room left after the last character, or 0.
// It keeps the cursor and the room in locals and hands them to out only
// around a conversion it does not print itself, and before it returns: a
// character stored through the cursor might otherwise be taken to alter
// out itself, and both would be read again from memory after every
// character.
std::size_t expand(format_output& out, const char* format, const tm* record, int upper_case) {
    char* cursor = out.cursor;
    std::size_t room = out.room;
    std::size_t result = 0;
    for (const char* p = format;; ++p) {
        if (*p == '\0') {
            result = room;
            break;
        }
        if (*p != '%') {
            if (room == 0) break;
            *cursor++ = *p;
            --room;
            continue;
        }
        // A directive without flags or modifier that prints a field: no
        // flag, modifier or NUL has a plain field, so the character after
        // the '%' tells. Whatever the short path does not take is read
        // again below from the '%' on.
        if (std::uint32_t field = plain_fields.field[static_cast<unsigned char>(p[1])]) {
            int written = put_short_number(cursor, room, out.scratch, plain_value(record, field),
                                           plain_width(field), '0');
            if (written != 0) {
                cursor += written;
                room -= std::size_t(written);
                ++p;
                continue;
            }
        }
        directive_state state{'0', false, upper_case != 0};
        ++p;
        // Most directives have no flag: one test passes over the loop below.
        while (is_flag(*p)) {
            if (*p == '_') {
                state.fill = ' ';
            } else if (*p == '-') {
                state.fill = NO_FILL;
            } else if (*p == '0') {
                state.fill = '0';
            } else if (*p == '^') {
                state.upper = true;
            } else {
                state.alternate = true;
            }
            ++p;
        }
        if (*p == 'E' || *p == 'O') ++p;
        if (*p == '\0') {
            // The format ends inside the directive: the character before
            // the end prints as itself.
            if (room == 0) break;
            *cursor++ = p[-1];
            --room;
            result = room;
            break;
        }
        if (std::uint32_t field = plain_fields.field[static_cast<unsigned char>(*p)]) {
            int written = put_short_number(cursor, room, out.scratch, plain_value(record, field),
                                           plain_width(field), state.fill);
            if (written != 0) {
                cursor += written;
                room -= std::size_t(written);
                continue;
            }
        }
        if (*p == 'Z' && !state.alternate && !state.upper && record->tm_zone_name != nullptr) {
            // As put_mapped copies it: the name fails when it takes the
            // last byte.
            if (room == 0) break;
            const char* name = record->tm_zone_name;
            for (; *name != '\0' && room != 0; ++name) {
                *cursor++ = *name;
                --room;
            }
            if (room == 0) break;
            continue;
        }
        out.cursor = cursor;
        out.room = room;
        int converted;
        if (*p == ':' && p[1] == 'z' && out.colon_offsets) {
            // Tested only here, on the path of the conversions the loop does
            // not print itself: the plain fields pay nothing for it.
            ++p;
            converted = emit_colon_offset(out, record, state);
        } else {
            converted = convert(out, *p, record, state);
        }
        cursor = out.cursor;
        room = out.room;
        if (!converted) break;
    }
    out.cursor = cursor;
    out.room = room;
    return result;
}

}  // namespace

int append_text(format_output& out, const char* text, int upper_case) {
    return put_text(out, text, upper_case);
}

int append_number(format_output& out, std::int64_t value, int width, char fill) {
    return put_number(out, value, width, fill);
}

iso_week iso_week_of(const tm* record) {
    std::int64_t year = std::int64_t(record->tm_year) + 1900;
    std::int64_t yday = record->tm_yday;
    std::int64_t wday = record->tm_wday;
    int is_leap = leap_year(year);
    std::int64_t days = is_leap ? 366 : 365;
    std::int64_t jan1 = (wday - yday % 7 + 7) % 7;  // weekday of January 1st
    std::int64_t monday_wday = (wday + 6) % 7;       // Monday 0 .. Sunday 6
    std::int64_t mondays = (yday + 6 - monday_wday) / 7;
    bool late_start = jan1 == 5 || jan1 == 6 || jan1 == 0;  // Friday to Sunday
    if (late_start && mondays == 0) {
        // In the last week of the year before.
        std::int64_t week = jan1 == 5 ? 53 : jan1 == 0 ? 52 : (leap_year(year - 1) ? 53 : 52);
        return {year - 1, week};
    }
    if (yday > (is_leap ? 361 : 360) && days - yday + monday_wday <= 3) {
        // This week's Thursday falls into the next year.
        return {year + 1, 1};
    }
    return {year, late_start ? mondays : mondays + 1};
}

int week_based_year(const tm* record) { return int(iso_week_of(record).year); }

std::size_t expand_directives(format_output& out, const char* format, const tm* record,
                              int upper_case) {
    return expand(out, format, record, upper_case);
}

std::size_t format_time(format_output& out, char* buffer, std::size_t size, const char* format,
                        const tm* record) {
    out.cursor = buffer;
    out.room = size;
    if (size == 0 || buffer == nullptr || format == nullptr || record == nullptr) return 0;
    std::size_t room = expand(out, format, record, 0);
    if (room == 0) return 0;
    *out.cursor = '\0';
    return size - out.room;
}

}  // namespace ztime
