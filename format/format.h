// Formatter internals: the output state, the name tables, and the pieces of
// the directive loop that tests reach directly.
#ifndef ZTIME_FORMAT_FORMAT_H
#define ZTIME_FORMAT_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "zone/engine.h"
#include "ztime/ztime.h"

namespace ztime {

// Where the next character goes, and the bytes left with the one the
// terminator needs; shared by every level of a composite's expansion.
extern char* out_cursor;
extern std::size_t out_room;

// Room for the longest number a field can show (a 64-bit value with its
// sign and fill) and a terminator.
constexpr std::size_t NUMBER_SCRATCH_SIZE = 24;
extern char number_scratch[NUMBER_SCRATCH_SIZE];

extern const char* const weekday_names[7];
extern const char* const weekday_abbrevs[7];
extern const char* const month_names[12];
extern const char* const month_abbrevs[12];

// The expansions of %x and %X.
extern char date_format[16];
extern char time_format[16];

// Formats one format text at out_cursor. Returns out_room after the last
// character, or 0 when a conversion failed or no byte is left for the
// terminator.
std::size_t expand_format(const char* format, const tm* record, int upper_case);

// Appends text; 1, or 0 when the room runs out (also on its last character).
int emit_text(const char* text, int upper_case);

// Appends value in decimal, filled to width with fill ('0', ' ', or '\0'
// for none). A negative value prints as '-' and its digits.
int emit_number(std::int64_t value, int width, char fill);

// The ISO 8601 week-based year and week of a record.
struct iso_week {
    std::int64_t year;
    std::int64_t week;
};
iso_week iso_week_of(const tm* record);
int week_based_year(const tm* record);

}  // namespace ztime

#endif  // ZTIME_FORMAT_FORMAT_H
