// The formatter's batch path: many instants under one format and a rule set.
#ifndef ZTIME_FORMAT_BATCH_FORMAT_H
#define ZTIME_FORMAT_BATCH_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "batch/batch.h"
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

// The two characters of each numeric place (ten kinds, from %Y's century
// to %j's last two) for every reading of a block, as the 16-bit word a
// store puts down: the digits pass makes them in one loop without a branch
// or a table, which the compiler turns into vector instructions.
struct block_digits {
    std::uint16_t pair[10][BATCH_BLOCK];
};

// The digits pass by the portable loop (lanes 0) or the one compiled for
// eight (AVX2) or sixteen (AVX-512) lanes, for the tests; false, writing
// nothing, when the build or the machine has no such lanes.
bool digits_with_lanes(int lanes, const block_words& words, std::size_t count,
                       block_digits* digits);

}  // namespace ztime

#endif  // ZTIME_FORMAT_BATCH_FORMAT_H
