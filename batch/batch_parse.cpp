// One format over many texts: a format of fixed-width fields is compiled
// once into the places of its digits and characters, and a text of exactly
// that shape is read from those places, its instant found by the window
// test of batch_back.cpp. Every other text, and every text the fast read
// turns away (a field out of range, another width, white space that is not
// one character), the zone value's batch parse (values/zone_batch_parse.cpp)
// gives the one-at-a-time parser, which then decides: the fast read only
// ever accepts what the parser accepts, with the same instant.
#include "batch/batch_parse.h"

#include <cerrno>
#include <cstring>

#include "parse/scan.h"
#include "zone/calendar.h"
#include "zone/civil_lookup.h"

namespace ztime {

namespace {

constexpr std::int64_t LAST_INSTANT = 4294967295;

// The plan's fields by what they hold.
enum class place : unsigned char { year, month, mday, hour, minute, second };

bool add_field(fixed_plan* plan, place kind, int width) {
    if (plan->field_count == FIXED_FIELDS_MAX) return false;
    // A field met twice is the parser's to judge, which reads and checks it
    // each time: the fast read keeps one value a field.
    for (int f = 0; f < plan->field_count; ++f) {
        if (plan->fields[f].kind == std::uint8_t(kind)) return false;
    }
    plan->fields[plan->field_count++] = {std::uint8_t(plan->length), std::uint8_t(kind),
                                         std::uint8_t(width)};
    plan->length += width;
    return plan->length <= FIXED_TEXT_MAX;
}

bool add_character(fixed_plan* plan, char c, bool white) {
    if (plan->character_count == FIXED_CHARACTERS_MAX || plan->length >= FIXED_TEXT_MAX) {
        return false;
    }
    plan->characters[plan->character_count++] = {std::uint8_t(plan->length), c, white};
    ++plan->length;
    return true;
}

bool compile(std::string_view format, fixed_plan* plan, int depth);

bool compile_conversion(char conversion, fixed_plan* plan, int depth) {
    switch (conversion) {
        case 'Y': return add_field(plan, place::year, 4);
        case 'm': return add_field(plan, place::month, 2);
        case 'd': return add_field(plan, place::mday, 2);
        case 'H': return add_field(plan, place::hour, 2);
        case 'M': return add_field(plan, place::minute, 2);
        case 'S': return add_field(plan, place::second, 2);
        case 'T': return compile("%H:%M:%S", plan, depth + 1);
        case 'F': return compile("%Y-%m-%d", plan, depth + 1);
        case 'R': return compile("%H:%M", plan, depth + 1);
        case '%': return add_character(plan, '%', false);
        default: return false;
    }
}

// The offset, when the plan has one, ends the text.
bool compile(std::string_view format, fixed_plan* plan, int depth) {
    if (depth > 1) return false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (plan->offset != offset_kind::none) return false;
        const char c = format[i];
        if (c != '%') {
            if (!add_character(plan, c, is_white(c))) return false;
            continue;
        }
        if (++i == format.size()) return false;
        if (format[i] == 'z') {
            plan->offset = offset_kind::any;
        } else if ((format[i] == ':' || format[i] == 'E') && i + 1 < format.size() &&
                   format[i + 1] == 'z') {
            plan->offset = offset_kind::any;
            ++i;
        } else if (!compile_conversion(format[i], plan, depth)) {
            return false;
        }
    }
    return true;
}

inline unsigned digit(char c) { return unsigned(static_cast<unsigned char>(c)) - unsigned('0'); }

// Whether every one is a digit's value: one test of the largest, without a
// branch for each.
inline bool digits(unsigned a, unsigned b) { return (a > b ? a : b) <= 9; }
inline bool digits(unsigned a, unsigned b, unsigned c, unsigned d) {
    return digits(a > b ? a : b, c > d ? c : d);
}

// The offset at the end of a text: Z, or +hh:mm, or but for RFC 3339 +hhmm; false
// for any other (the parser then reads it).
inline bool fast_offset(const char* at, std::size_t left, offset_kind kind, int* seconds) {
    if (left == 1 && (at[0] == 'Z' || at[0] == 'z')) {
        *seconds = 0;
        return true;
    }
    if (at[0] != '+' && at[0] != '-') return false;
    unsigned h1, h2, m1, m2;
    if (left == 6 && at[3] == ':') {
        h1 = digit(at[1]), h2 = digit(at[2]), m1 = digit(at[4]), m2 = digit(at[5]);
    } else if (left == 5 && kind == offset_kind::any) {
        h1 = digit(at[1]), h2 = digit(at[2]), m1 = digit(at[3]), m2 = digit(at[4]);
    } else {
        return false;
    }
    if (!digits(h1, h2, m1, m2)) return false;
    const unsigned hours = h1 * 10 + h2;
    const unsigned minutes = m1 * 10 + m2;
    if (hours > 23 || minutes > 59) return false;
    const int magnitude = int(hours * 3600 + minutes * 60);
    *seconds = at[0] == '-' ? -magnitude : magnitude;
    return true;
}

// Whether the plan is YYYY-MM-DD?hh:mm:ss, its fields in their order.
bool is_standard(const fixed_plan& plan) {
    static constexpr int FIELD_AT[6] = {0, 5, 8, 11, 14, 17};
    static constexpr int CHARACTER_AT[5] = {4, 7, 10, 13, 16};
    static constexpr char CHARACTER[5] = {'-', '-', '\0', ':', ':'};
    if (plan.length != 19 || plan.field_count != 6 || plan.character_count != 5) return false;
    for (int f = 0; f < 6; ++f) {
        if (plan.fields[f].position != FIELD_AT[f] || plan.fields[f].kind != f) return false;
    }
    for (int k = 0; k < 5; ++k) {
        const fixed_plan::character& c = plan.characters[k];
        if (c.position != CHARACTER_AT[k] || (k != 2 && (c.white || c.value != CHARACTER[k]))) {
            return false;
        }
    }
    return true;
}

// Days from 1970-01-01 to the first of each year of 1900-2107, which
// holds every reading of the range under any offset: one load in place of
// the calendar's arithmetic.
constexpr int TABLE_FIRST_YEAR = 1900;
constexpr int TABLE_YEARS = 208;
struct year_start_table {
    std::int32_t days[TABLE_YEARS];
    std::uint8_t is_leap[TABLE_YEARS];
    constexpr year_start_table() : days{}, is_leap{} {
        std::int32_t day = -25567;  // 1900-01-01
        for (int y = 0; y < TABLE_YEARS; ++y) {
            days[y] = day;
            is_leap[y] = std::uint8_t(leap(TABLE_FIRST_YEAR + y));
            day += 365 + is_leap[y];
        }
    }
};
constexpr year_start_table year_starts;
static_assert(year_starts.days[1970 - TABLE_FIRST_YEAR] == 0, "the table counts from 1970");

// The days of a date whose month is 1-12 and whose day is in its month;
// false for a day the month lacks.
inline bool days_of(unsigned year, unsigned month, unsigned mday, std::int64_t* days) {
    const unsigned row = year - unsigned(TABLE_FIRST_YEAR);
    if (row < unsigned(TABLE_YEARS)) {
        const int is_leap = year_starts.is_leap[row];
        if (int(mday) > month_lengths[is_leap][month - 1]) return false;
        *days = year_starts.days[row] + days_before_month[is_leap][month - 1] + int(mday) - 1;
        return true;
    }
    if (int(mday) > month_lengths[leap(int(year))][month - 1]) return false;
    *days = calendar::days_from_civil(year, int(month) - 1, int(mday));
    return true;
}

// YYYY-MM-DD?hh:mm:ss at text, straight through: every digit place tested
// at once, the separators, then the values.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

// Eight bytes as a word, the first the lowest.
inline std::uint64_t word_at(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

constexpr std::uint64_t ZEROS = 0x3030303030303030u;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;

// The digit values of the bytes mask covers (the others 0); bad gets the
// high bit of each byte there that is no digit. The bytes outside the mask
// become '0' first, so that no subtraction borrows across them.
inline std::uint64_t digit_values(std::uint64_t word, std::uint64_t mask, std::uint64_t* bad) {
    const std::uint64_t values = ((word & mask) | (ZEROS & ~mask)) - ZEROS;
    // A byte of 10 or more reaches 0x80 with 0x76 added; one of 0x80 or
    // more has that bit already.
    *bad |= (values | (values + 0x7676767676767676u)) & HIGH_BITS;
    return values;
}

inline unsigned byte_of(std::uint64_t word, int index) { return unsigned(word >> (8 * index)) & 0xff; }

// Byte i of the result is ten times digit i and digit i + 1, for every i
// at once: no byte passes 99, so none carries into the next.
inline std::uint64_t pairs_of(std::uint64_t values) { return values * 10 + (values >> 8); }

inline bool read_standard(const fixed_plan& plan, const char* text, unsigned* values) {
    // Bytes 0-7 "YYYY-MM-", 8-15 "DD?hh:mm", 11-18 "hh:mm:ss".
    constexpr std::uint64_t DATE_DIGITS = 0x00ffff00ffffffffu;
    constexpr std::uint64_t CLOCK_DIGITS = 0xffff00ffff00ffffu;
    const std::uint64_t first = word_at(text);
    const std::uint64_t second = word_at(text + 8);
    const std::uint64_t third = word_at(text + 11);
    std::uint64_t bad = 0;
    const std::uint64_t date = digit_values(first, DATE_DIGITS, &bad);
    const std::uint64_t day_clock = digit_values(second, CLOCK_DIGITS, &bad);
    const std::uint64_t clock = digit_values(third, CLOCK_DIGITS, &bad);
    const fixed_plan::character& middle = plan.characters[2];
    const char between = char(byte_of(second, 2));
    // Every test taken, without a branch between them.
    const unsigned separators =
        unsigned(byte_of(first, 4) == '-') & unsigned(byte_of(first, 7) == '-') &
        unsigned(byte_of(second, 5) == ':') & unsigned(byte_of(third, 5) == ':') &
        unsigned(middle.white ? is_white(between) : between == middle.value);
    if ((bad != 0) | !separators) return false;
    const std::uint64_t date_pairs = pairs_of(date);
    const std::uint64_t day_clock_pairs = pairs_of(day_clock);
    values[0] = byte_of(date_pairs, 0) * 100 + byte_of(date_pairs, 2);
    values[1] = byte_of(date_pairs, 5);
    values[2] = byte_of(day_clock_pairs, 0);
    values[3] = byte_of(day_clock_pairs, 3);
    values[4] = byte_of(day_clock_pairs, 6);
    values[5] = byte_of(pairs_of(clock), 6);
    return true;
}

#else

inline bool read_standard(const fixed_plan& plan, const char* text, unsigned* values) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    unsigned d[19];
    for (int i = 0; i < 19; ++i) d[i] = unsigned(p[i]) - unsigned('0');
    bool bad = false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) bad |= d[i] > 9;
    const fixed_plan::character& middle = plan.characters[2];
    const bool separators = (p[4] == '-') & (p[7] == '-') & (p[13] == ':') & (p[16] == ':') &
                            (middle.white ? is_white(char(p[10])) : p[10] == unsigned(middle.value));
    if (bad | !separators) return false;
    values[0] = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
    values[1] = d[5] * 10 + d[6];
    values[2] = d[8] * 10 + d[9];
    values[3] = d[11] * 10 + d[12];
    values[4] = d[14] * 10 + d[15];
    values[5] = d[17] * 10 + d[18];
    return true;
}

#endif

}  // namespace

bool compile_fixed_plan(std::string_view format, fixed_plan* plan) {
    *plan = fixed_plan{};
    if (!compile(format, plan, 0) || plan->field_count == 0) return false;
    plan->standard = is_standard(*plan);
    return true;
}

fast_read read_fixed(const fixed_plan& plan, std::string_view text) {
    fast_read result{false, false, 0};
    const char* at = text.data();
    const std::size_t size = text.size();
    const std::size_t length = std::size_t(plan.length);
    if (size < length) return result;
    if (plan.offset == offset_kind::none ? size != length : size == length) return result;
    unsigned values[6] = {1970, 1, 1, 0, 0, 0};
    if (plan.standard) {
        if (!read_standard(plan, at, values)) return result;
    } else {
        for (int f = 0; f < plan.field_count; ++f) {
            const fixed_plan::field& field = plan.fields[f];
            const char* p = at + field.position;
            unsigned value;
            if (field.width == 2) {
                const unsigned tens = digit(p[0]);
                const unsigned ones = digit(p[1]);
                if (!digits(tens, ones)) return result;
                value = tens * 10 + ones;
            } else {
                const unsigned d0 = digit(p[0]), d1 = digit(p[1]), d2 = digit(p[2]),
                               d3 = digit(p[3]);
                if (!digits(d0, d1, d2, d3)) return result;
                value = d0 * 1000 + d1 * 100 + d2 * 10 + d3;
            }
            values[field.kind] = value;
        }
        for (int k = 0; k < plan.character_count; ++k) {
            const fixed_plan::character& character = plan.characters[k];
            const char c = at[character.position];
            if (character.white ? !is_white(c) : c != character.value) return result;
        }
    }
    // White space matches a run: the character after a white one must not be
    // white too, or the parser would read on. A plan's white places lie
    // before fields or literals that are never white, so that check is
    // made already (a white literal after a white one is refused here).
    const unsigned year = values[0], month = values[1], mday = values[2];
    const unsigned hour = values[3], minute = values[4], second = values[5];
    if (month - 1 > 11 || mday - 1 > 30 || hour > 23 || minute > 59 || second > 60) return result;
    std::int64_t days = 0;
    if (!days_of(year, month, mday, &days)) return result;
    std::int64_t local = days * 86400 + std::int64_t(hour * 3600 + minute * 60 + second);
    if (plan.offset != offset_kind::none) {
        int offset = 0;
        if (!fast_offset(at + length, size - length, plan.offset, &offset)) {
            return result;
        }
        local -= offset;
        if (local < 0 || local > LAST_INSTANT) return result;
        result.has_offset = true;
    }
    result.taken = true;
    result.seconds = local;
    return result;
}

}  // namespace ztime
