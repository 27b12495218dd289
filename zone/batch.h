// Conversions of many instants at once over a rule set passed in: the
// zone-value face's batch calls and the formatter's batch path are built on
// these. Work goes in blocks of BATCH_BLOCK instants, each in passes: the
// type in force at every instant (scalar: a table lookup), then the
// calendar over the whole block (no branch, no table: the compiler turns it
// into vector instructions), then the output's stores.
#ifndef ZTIME_ZONE_BATCH_H
#define ZTIME_ZONE_BATCH_H

#include <cstddef>
#include <cstdint>

#include "zone/transition_index.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

constexpr std::size_t BATCH_BLOCK = 256;

// How many transitions lie at or before instant, for an index in force:
// transitions_through with the bucket's first two steps taken without a
// branch, since a bucket holds a transition for about one instant in seven
// and which ones is not predictable.
inline int transitions_through_flat(const zone_rules& rules, time_t instant) {
    const std::uint16_t* first = rules.index.first_at_or_after + (instant >> INDEX_BUCKET_BITS);
    int lo = first[0];
    int hi = first[1];
    if (hi - lo > 2) return transitions_through(rules, instant);
    const time_t* times = rules.transition_times;
    // Positions past the array read its last entry; the count test drops it.
    int at = lo < MAX_TRANSITIONS ? lo : MAX_TRANSITIONS - 1;
    int through = lo + int((lo < hi) & (times[at] <= instant));
    at = through < MAX_TRANSITIONS ? through : MAX_TRANSITIONS - 1;
    through += int((through < hi) & (times[at] <= instant));
    return through;
}

// An offset east of UTC moved up by OFFSET_LIFT, which brings every int to
// 0 or more, so the calendar pass splits it into days and seconds with
// unsigned 32-bit arithmetic. The lift is a whole number of days (24856),
// and the lifted offset stays below 2^32 for offsets up to
// MAX_LIFTED_OFFSET (41 hours short of the int range's end).
constexpr std::uint32_t OFFSET_LIFT = 24856u * 86400u;
constexpr int MAX_LIFTED_OFFSET = int(4294967295u - OFFSET_LIFT);

// The block passes give to_local's readings: no leap records, and no type
// whose offset passes MAX_LIFTED_OFFSET.
bool fits_block_pass(const zone_rules& rules);

// The type of each instant of a block: lifted_offsets[i] its offset plus
// OFFSET_LIFT, type_words[i] its index at bit 16 and its daylight flag at
// bit 24, as local_fields holds them in its third word. For a rule set
// that fits_block_pass.
void find_block_types(const zone_rules& rules, const time_t* instants, std::size_t count,
                      std::uint32_t* lifted_offsets, std::uint32_t* type_words);

// local_fields as four 32-bit words, in the order of its bytes on a
// little-endian machine.
using field_words = std::uint32_t[4];

// The readings of a block (count <= BATCH_BLOCK) from each instant and its
// lifted offset, without leap seconds; type_words as find_block_types
// gives them.
void fields_of_block(const time_t* instants, const std::uint32_t* lifted_offsets,
                     const std::uint32_t* type_words, std::size_t count, field_words* words);

// fields_of_block's loop without the run-time choice of vector lanes: the
// tests hold the two to the same answers.
void fields_portable(const time_t* instants, const std::uint32_t* lifted_offsets,
                     const std::uint32_t* type_words, std::size_t count, field_words* words);

// The words of one reading as fields.
local_fields fields_from_words(const field_words& words);

// Whole arrays under rules: what batch_to_local_fields and batch_to_local
// return.
std::size_t local_fields_of(const zone_rules& rules, const time_t* instants, std::size_t count,
                            local_fields* results);
std::size_t local_records_of(const zone_rules& rules, const time_t* instants, std::size_t count,
                             tm* results);

// Each reading's instant as make_instant gives it for a copy; how many
// found none.
std::size_t instants_of_readings(const zone_rules& rules, const tm* readings, std::size_t count,
                                 time_t* instants);

}  // namespace ztime

#endif  // ZTIME_ZONE_BATCH_H
