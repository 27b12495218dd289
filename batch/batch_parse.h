// The batch parse's plan: a format of fixed-width fields compiled into the
// places of its digits and its characters, which a text of exactly that
// shape is read from without the parser's directive loop.
#ifndef ZTIME_BATCH_BATCH_PARSE_H
#define ZTIME_BATCH_BATCH_PARSE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "batch/batch.h"
#include "batch/reading_window.h"
#include "ztime/parse.h"

namespace ztime {

constexpr int FIXED_FIELDS_MAX = 8;
constexpr int FIXED_CHARACTERS_MAX = 16;
constexpr int FIXED_TEXT_MAX = 64;

enum class offset_kind : unsigned char {
    none,
    any,    // %z, %:z, %Ez: Z, +hhmm or +hh:mm (+hh goes to the parser)
    colon,  // RFC 3339: Z or +hh:mm
};

// Made of %Y %m %d %H %M %S %T %F %R %% and plain characters, then at most
// one offset, which ends the format.
struct fixed_plan {
    struct field {
        std::uint8_t position;
        std::uint8_t kind;  // year, month, mday, hour, minute, second
        std::uint8_t width;
    };
    struct character {
        std::uint8_t position;
        char value;
        bool white;  // a white-space place: any one white-space character
    };
    field fields[FIXED_FIELDS_MAX];
    character characters[FIXED_CHARACTERS_MAX];
    int field_count = 0;
    int character_count = 0;
    int length = 0;  // the text's length before its offset
    offset_kind offset = offset_kind::none;
    // YYYY-MM-DD?hh:mm:ss, whatever the character between date and time:
    // read without the loops.
    bool standard = false;
};

// False for a format the plan cannot hold (plan is then of no use).
bool compile_fixed_plan(std::string_view format, fixed_plan* plan);

// What a text of the plan's shape holds: with an offset, the instant; else
// the local count (seconds from 1970 of its fields). taken is false for a
// text the parser must read.
struct fast_read {
    bool taken;
    bool has_offset;
    std::int64_t seconds;
};
fast_read read_fixed(const fixed_plan& plan, std::string_view text);


}  // namespace ztime

#endif  // ZTIME_BATCH_BATCH_PARSE_H
