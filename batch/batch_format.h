// The formatter's batch path: many instants under one format and a rule set.
#ifndef ZTIME_FORMAT_BATCH_FORMAT_H
#define ZTIME_FORMAT_BATCH_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "batch/batch.h"
#include "platform/processor.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// Slot i (stride bytes at buffer + i * stride) receives what format_time
// writes there for the local reading of instants[i] under rules, and
// lengths[i] (lengths may be null) its result. Returns how many results
// were 0. format is not null; buffer may be null only when stride is 0.
std::size_t format_instants(const zone_rules& rules, const char* format, const time_t* instants,
                            std::size_t count, char* buffer, std::size_t stride,
                            std::size_t* lengths);

// What a digit place shows: two digits of a value (a single digit for
// yday_hundreds).
enum class place_value : unsigned char {
    century,  // %Y's first two
    year_in_century,
    month,
    mday,
    mday_blank,  // %e: a space for the tens of 1-9
    hour,
    minute,
    second,
    yday_hundreds,  // %j's first digit
    yday_rest,      // %j's last two
};

// The two characters of each numeric place (by place_value) for every
// reading of a block, as the 16-bit word a store puts down: the digits pass
// makes them in one loop without a branch or a table, which the compiler
// turns into vector instructions.
struct block_digits {
    std::uint16_t pair[10][BATCH_BLOCK];
};

// The digits pass of a block by the loop of path, which must be no wider
// than allowed_vector_path(): the portable loop, or the one compiled for
// eight (AVX2) or sixteen (AVX-512) lanes; every path gives the same pairs.
void digits_of_block(vector_path path, const block_words& words, std::size_t count,
                     block_digits* digits);

}  // namespace ztime

#endif  // ZTIME_FORMAT_BATCH_FORMAT_H
