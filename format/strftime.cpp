// strftime: the directive loop, numbers, names and ISO 8601 weeks.
#include "format/format.h"

namespace ztime {

char* out_cursor;
std::size_t out_room;
char number_scratch[NUMBER_SCRATCH_SIZE];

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

char map_case(char c, case_mapping mapping) {
    if (mapping == case_mapping::upper && c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    if (mapping == case_mapping::lower && c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    return c;
}

// Every character takes one byte of room; the text fails as soon as no
// byte is left for the terminator, even on its last character.
int emit_mapped(const char* text, case_mapping mapping) {
    if (out_room == 0) return 0;
    for (; *text != '\0'; ++text) {
        *out_cursor++ = map_case(*text, mapping);
        if (--out_room == 0) return 0;
    }
    return 1;
}

int leap_year(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

// A plain character may take the last byte: the shortage then shows at the
// next output or at the end.
int copy_plain(char c) {
    if (out_room == 0) return 0;
    *out_cursor++ = c;
    --out_room;
    return 1;
}

struct directive_state {
    char fill;
    bool alternate;  // the '#' flag
    bool upper;
};

int emit_name(const char* const* table, int index, int count, const directive_state& state) {
    if (unsigned(index) >= unsigned(count)) return 0;
    return emit_text(table[index], state.upper || state.alternate);
}

int emit_field(std::int64_t value, int width, const directive_state& state) {
    return emit_number(value, width, state.fill);
}

// tm_hour mod 12, with 0 printed as 12.
std::int64_t twelve_hour(const tm* record) {
    std::int64_t hour = record->tm_hour % 12;
    return hour == 0 ? 12 : hour;
}

int emit_offset(const tm* record, const directive_state& state) {
    std::int64_t offset = record->tm_utc_offset;
    if (!emit_text(offset < 0 ? MINUS : PLUS, 0)) return 0;
    std::int64_t magnitude = offset < 0 ? -offset : offset;
    // Seconds of the offset are dropped.
    return emit_field(magnitude / 3600 * 100 + magnitude / 60 % 60, 4, state);
}

int emit_seconds_since_epoch(const tm* record) {
    tm copy = *record;
    time_t instant = mktime(&copy);
    if (instant == MKTIME_FAILURE) return 0;
    return emit_number(instant, 0, NO_FILL);
}

int emit_zone_name(const tm* record, const directive_state& state) {
    if (record->tm_zone_name == nullptr) return 0;
    if (state.alternate) return emit_mapped(record->tm_zone_name, case_mapping::lower);
    return emit_mapped(record->tm_zone_name,
                       state.upper ? case_mapping::upper : case_mapping::as_is);
}

// One conversion; returns 0 when it fails.
int convert(char conversion, const tm* record, const directive_state& state) {
    std::int64_t year = std::int64_t(record->tm_year) + 1900;
    switch (conversion) {
        case 'a': return emit_name(weekday_abbrevs, record->tm_wday, 7, state);
        case 'A': return emit_name(weekday_names, record->tm_wday, 7, state);
        case 'b':
        case 'h': return emit_name(month_abbrevs, record->tm_mon, 12, state);
        case 'B': return emit_name(month_names, record->tm_mon, 12, state);
        case 'c': return expand_format(COMPOSITE_C, record, state.upper) != 0;
        case 'C': return emit_field(year / 100, 2, state);
        case 'd': return emit_field(record->tm_mday, 2, state);
        case 'D': return expand_format(COMPOSITE_D, record, state.upper) != 0;
        case 'e': return emit_number(record->tm_mday, 2, ' ');
        case 'F': return expand_format(COMPOSITE_F, record, state.upper) != 0;
        case 'g': return emit_field(iso_week_of(record).year % 100, 2, state);
        case 'G': return emit_field(iso_week_of(record).year, 4, state);
        case 'H': return emit_field(record->tm_hour, 2, state);
        case 'I': return emit_field(twelve_hour(record), 2, state);
        case 'j': return emit_field(std::int64_t(record->tm_yday) + 1, 3, state);
        case 'k': return emit_number(record->tm_hour, 2, ' ');
        case 'l': return emit_number(twelve_hour(record), 2, ' ');
        case 'm': return emit_field(std::int64_t(record->tm_mon) + 1, 2, state);
        case 'M': return emit_field(record->tm_min, 2, state);
        case 'n': return emit_text(NEWLINE, state.upper);
        // %p is upper case unless '#' asks for lower; %P keeps the setting.
        case 'p': return emit_text(record->tm_hour <= 11 ? AM : PM, !state.alternate);
        case 'P': return emit_text(record->tm_hour <= 11 ? AM : PM, state.upper);
        case 'r': return expand_format(COMPOSITE_R_12, record, state.upper) != 0;
        case 'R': return expand_format(COMPOSITE_R_24, record, state.upper) != 0;
        case 's': return emit_seconds_since_epoch(record);
        case 'S': return emit_field(record->tm_sec, 2, state);
        case 't': return emit_text(TAB, state.upper);
        case 'T': return expand_format(COMPOSITE_T, record, state.upper) != 0;
        case 'u': return emit_field(record->tm_wday == 0 ? 7 : record->tm_wday, 1, state);
        case 'U':
            return emit_field((std::int64_t(record->tm_yday) + 7 - record->tm_wday) / 7, 2, state);
        case 'V': return emit_field(iso_week_of(record).week, 2, state);
        case 'w': return emit_field(record->tm_wday, 1, state);
        case 'W': {
            std::int64_t monday_based = record->tm_wday == 0 ? 6 : std::int64_t(record->tm_wday) - 1;
            return emit_field((std::int64_t(record->tm_yday) + 7 - monday_based) / 7, 2, state);
        }
        case 'x': return expand_format(date_format, record, state.upper) != 0;
        case 'X': return expand_format(time_format, record, state.upper) != 0;
        case 'y': return emit_field(year % 100, 2, state);
        case 'Y': return emit_field(year, 4, state);
        case 'z': return emit_offset(record, state);
        case 'Z': return emit_zone_name(record, state);
        default: return copy_plain(conversion);
    }
}

}  // namespace

int emit_text(const char* text, int upper_case) {
    return emit_mapped(text, upper_case ? case_mapping::upper : case_mapping::as_is);
}

int emit_number(std::int64_t value, int width, char fill) {
    // Built from the last digit backwards; a negative number is '-' and its
    // digits, the sign before zeros and after spaces as printf puts it.
    char* end = number_scratch + NUMBER_SCRATCH_SIZE - 1;
    char* first = end;
    *end = '\0';
    bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int used = int(end - first) + (negative ? 1 : 0);
    if (fill == '0') {
        for (; used < width; ++used) *--first = '0';
    }
    if (negative) *--first = '-';
    if (fill == ' ') {
        for (; used < width; ++used) *--first = ' ';
    }
    return emit_text(first, 0);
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

std::size_t expand_format(const char* format, const tm* record, int upper_case) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            if (!copy_plain(*p)) return 0;
            continue;
        }
        directive_state state{'0', false, upper_case != 0};
        for (++p;; ++p) {
            if (*p == '_') {
                state.fill = ' ';
            } else if (*p == '-') {
                state.fill = NO_FILL;
            } else if (*p == '0') {
                state.fill = '0';
            } else if (*p == '^') {
                state.upper = true;
            } else if (*p == '#') {
                state.alternate = true;
            } else {
                break;
            }
        }
        if (*p == 'E' || *p == 'O') ++p;
        if (*p == '\0') {
            // The format ends inside the directive: the character before
            // the end prints as itself.
            if (!copy_plain(p[-1])) return 0;
            break;
        }
        if (!convert(*p, record, state)) return 0;
    }
    return out_room;
}

std::size_t strftime(char* buffer, std::size_t size, const char* format, const tm* record) {
    out_cursor = buffer;
    out_room = size;
    if (size == 0 || buffer == nullptr || format == nullptr || record == nullptr) return 0;
    if (expand_format(format, record, 0) == 0) return 0;
    *out_cursor = '\0';
    return size - out_room;
}

}  // namespace ztime
