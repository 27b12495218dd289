// Formatter internals: the name tables, the directive loop over a record,
// and the ISO 8601 weeks. The POSIX strftime's output state lives with the
// POSIX face (posix/posix_state.h).
#ifndef ZTIME_FORMAT_FORMAT_H
#define ZTIME_FORMAT_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "ztime/ztime.h"

namespace ztime {

// Room for the longest number a field can show (a 64-bit value with its
// sign and fill) and a terminator.
constexpr std::size_t NUMBER_SCRATCH_SIZE = 24;

extern const char* const weekday_names[7];
extern const char* const weekday_abbrevs[7];
extern const char* const month_names[12];
extern const char* const month_abbrevs[12];

// The expansions of %x and %X. Read, never written, by the formatter.
extern char date_format[16];
extern char time_format[16];

// How %s finds the instant of a record (a copy it may rewrite): the
// caller's search, given its context, or MKTIME_FAILURE's bits when there
// is none. The formatter links no search of its own: the POSIX strftime
// gives mktime, a zone value the search under its rules.
using instant_reader = time_t (*)(const void* context, tm* record);

// The readers of %s (the POSIX face's mktime, a rule set's search) are
// declared with this: weak in the firmware profile, so that a program
// links a search only where it calls one (mktime, to_instant), and %s fails
// where it does not; empty in every other build.
#if defined(ZTIME_FIRMWARE) && ZTIME_FIRMWARE && defined(__GNUC__)
#define ZTIME_SECONDS_READER __attribute__((weak))
#else
#define ZTIME_SECONDS_READER
#endif

// Where formatting writes: the next character's place, the bytes left with
// the one the terminator needs, the scratch in which numbers are built, and
// how %s reads an instant (null: %s fails).
struct format_output {
    char* cursor;
    std::size_t room;
    char* scratch;  // NUMBER_SCRATCH_SIZE bytes
    instant_reader read_instant;
    const void* reader_context;
    // %:z, the offset with a colon (+01:00), for the zone-value face; the
    // POSIX strftime leaves it false and prints ":z" there as before.
    bool colon_offsets = false;
};

// Formats one format text at out.cursor. Returns the room left after the
// last character, or 0 when a conversion failed or no byte is left for the
// terminator.
std::size_t expand_directives(format_output& out, const char* format, const tm* record,
                          int upper_case);

// Appends text; 1, or 0 when the room runs out (also on its last character).
int append_text(format_output& out, const char* text, int upper_case);

// Appends value in decimal, filled to width with fill ('0', ' ', or '\0'
// for none). A negative value prints as '-' and its digits.
int append_number(format_output& out, std::int64_t value, int width, char fill);

// strftime into buffer through out's scratch and instant reader: the count
// of characters written, or 0. out.cursor and out.room end where the loop
// stopped.
std::size_t format_time(format_output& out, char* buffer, std::size_t size, const char* format,
                        const tm* record);

// The ISO 8601 week-based year and week of a record.
struct iso_week {
    std::int64_t year;
    std::int64_t week;
};
iso_week iso_week_of(const tm* record);
int week_based_year(const tm* record);

}  // namespace ztime

#endif  // ZTIME_FORMAT_FORMAT_H
