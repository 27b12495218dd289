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

#include "platform/processor.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// A block's columns (block_words, the formatter's block_digits) lie on the
// stack: 128 instants keep a call's frames within a few KB.
constexpr std::size_t BATCH_BLOCK = 128;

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
// MAX_LIFTED_OFFSET (about 21 hours short of the int range's end).
constexpr std::uint32_t OFFSET_LIFT = 24856u * 86400u;
constexpr int MAX_LIFTED_OFFSET = int(4294967295u - OFFSET_LIFT);

// The block passes give to_local's readings: no leap records, and no type
// whose offset passes MAX_LIFTED_OFFSET.
bool fits_block_pass(const zone_rules& rules);

// What the type pass needs of a rule set for one call, gathered first
// when the call is long enough to repay it:
// - for a call of many instants beside the rule set's transitions, a table
//   whose entry k holds the time of transition k (2^32 for k =
//   transition_count, later than every instant) and the words of the type
//   in force after k transitions (the type word at bit 32, the lifted
//   offset below): with the end marked, a lookup is the index, two steps
//   without a test of the count, and one load;
// - for a call of BUCKETED_CALL instants or more, one word per bucket of
//   the index: the time of its transition (2^32 - 1 when it has none) in
//   bits 0-31, the type before it at bit 32 and from it on at bit 40, bit 48
//   set when the bucket has more than one (never so in today's zones); and
//   the words of every type. A lookup is then two loads.
constexpr std::size_t BUCKETED_CALL = 2048;

// One word per bucket of the index of rules (in force), by walking the
// transitions, which ascend: word(time, type before, type after) for a
// bucket with one transition, word(2^32 - 1, type, type) for a bucket with
// none, and crowded or-ed in for a bucket with two or more, whose lookups
// then search. The buckets without a transition are written in runs of
// BUCKET_RUN, whatever their count, which keeps the walk's branches
// predictable: buckets must have BUCKET_RUN words past INDEX_BUCKETS. One
// where the code's size counts for more (the builds without the lanes).
#if ZTIME_VECTOR_CODE
constexpr std::uint32_t BUCKET_RUN = 8;
#else
constexpr std::uint32_t BUCKET_RUN = 1;
#endif
template <typename bucket_word, typename make_word>
void fill_bucket_words(const zone_rules& rules, make_word word, bucket_word crowded,
                       bucket_word* buckets) {
    const auto quiet = [&](bucket_word type) { return word(time_t(0xffffffffu), type, type); };
    bucket_word before = bucket_word(rules.default_type);
    std::uint32_t next_bucket = 0;
    for (int k = 0; k < rules.transition_count; ++k) {
        const time_t time = rules.transition_times[k];
        const std::uint32_t bucket = time >> INDEX_BUCKET_BITS;
        const bucket_word after = rules.transition_types[k];
        if (bucket < next_bucket) {
            buckets[bucket] |= crowded;
        } else {
            for (std::uint32_t b = next_bucket; b < bucket; b += BUCKET_RUN) {
                for (std::uint32_t run = 0; run < BUCKET_RUN; ++run)
                    buckets[b + run] = quiet(before);
            }
            buckets[bucket] = word(time, before, after);
            next_bucket = bucket + 1;
        }
        before = after;
    }
    for (std::uint32_t b = next_bucket; b < std::uint32_t(INDEX_BUCKETS); b += BUCKET_RUN) {
        for (std::uint32_t run = 0; run < BUCKET_RUN; ++run) buckets[b + run] = quiet(before);
    }
}

struct type_lookup {
    const zone_rules* rules;
    bool indexed;   // the rule set's index is in force
    bool tabled;    // table is filled
    bool bucketed;  // by_bucket is filled
    struct entry {
        std::uint64_t time;
        std::uint64_t words;
    };
    struct bucket_tables {
        std::uint64_t buckets[INDEX_BUCKETS + BUCKET_RUN];
        std::uint64_t type_words[MAX_TYPES];
    };
    const entry* table;
    const bucket_tables* by_bucket;
};

// The storage of a type lookup's tables: 19 KB in the default build, more
// than a batch call may take of its stack, so a call borrows them from
// the scratch slots (batch/batch_scratch.h).
union type_tables {
    type_lookup::entry table[MAX_TRANSITIONS + 1];
    type_lookup::bucket_tables by_bucket;
};

// For a call of count instants under rules, which must fit_block_pass.
// Without tables (null) the lookup takes no table and reads the rule set's
// index alone: the same types, a step slower.
void prepare_type_lookup(const zone_rules& rules, std::size_t count, type_tables* tables,
                         type_lookup* lookup);

// The type of each instant of a block: lifted_offsets[i] its offset plus
// OFFSET_LIFT, type_words[i] its index at bit 16 and its daylight flag at
// bit 24, as local_fields holds them in its third word.
void find_block_types(const type_lookup& lookup, const time_t* instants, std::size_t count,
                      std::uint32_t* lifted_offsets, std::uint32_t* type_words);

// The readings of a block as four columns of words: word[w][i] is word w
// of reading i, the words in the order of local_fields' bytes on a
// little-endian machine (year, month and day; hour, minute, second and
// weekday; day of the year, type index and flag; offset).
struct block_words {
    std::uint32_t word[4][BATCH_BLOCK];
};

// The readings of a block (count <= BATCH_BLOCK) from each instant and its
// lifted offset, without leap seconds; type_words as find_block_types
// gives them. path, no wider than allowed_vector_path(), picks the loop:
// the portable one, or the one compiled for eight (AVX2) or sixteen
// (AVX-512) lanes; every path gives the same words. A call reads
// allowed_vector_path() once and passes it to each block.
void fields_of_block(vector_path path, const time_t* instants, const std::uint32_t* lifted_offsets,
                     const std::uint32_t* type_words, std::size_t count, block_words* words);

// The block's first count readings into results.
void store_fields(const block_words& words, std::size_t count, local_fields* results);

// The block's readings of a whole call: the type pass, then the calendar
// by path's loop.
void words_of_block(const type_lookup& lookup, vector_path path, const time_t* instants,
                    std::size_t count, block_words* words);

#if ZTIME_VECTOR_CODE
// Sixteen instants at a time in AVX-512 registers (batch/batch_lanes_avx512.cpp):
// the type, the calendar and the stores of a group without a pass through
// memory between them. Only where allowed_vector_path() is avx512, for rule
// sets whose index is in force, with at most LANE_TYPES types, each offset
// within two days of UTC; the same readings as the block passes.
constexpr std::size_t LANE_COUNT = 16;
constexpr int LANE_TYPES = 32;

// Each type's words as the lanes take them, by type index.
struct lane_tables {
    std::uint32_t day_of_type[LANE_TYPES];     // whole days of the offset, from 1968-03-01
    std::uint32_t second_of_type[LANE_TYPES];  // the offset's seconds past them
    std::uint32_t offset_of_type[LANE_TYPES];
    std::uint32_t word_of_type[LANE_TYPES];  // as type_words in find_block_types
    // A tm record's words 8-15: tm_isdst, a pad, tm_zone_name, tm_utc_offset, a pad.
    std::uint32_t tail_of_type[LANE_TYPES][8];
    // Filled when the lanes ask (bucketed): one word per bucket of the
    // index, the seconds of its transition past the bucket's start in
    // bits 0-20 (LANE_WITHIN_BUCKET when it has none), the type before it
    // at bit 21, from it on at bit 26, bit 31 set when it has more than one.
    bool bucketed;
    std::uint32_t buckets[INDEX_BUCKETS + BUCKET_RUN];
};
constexpr std::uint32_t LANE_WITHIN_BUCKET = (1u << INDEX_BUCKET_BITS) - 1;

// Fills the lanes' bucket words of rules, whose index is in force.
void prepare_lane_buckets(const zone_rules& rules, lane_tables* tables);

// False when rules do not fit the lanes; names (each type's abbreviation,
// null for the compact form) go into the records' tails.
bool prepare_lane_tables(const zone_rules& rules, const char* const* names, lane_tables* tables);

// groups * LANE_COUNT readings; streamed, each group's stores bypass the
// caches, for which results must lie on a 64-byte boundary. The lanes fill
// tables' bucket words when the instants turn out to be in no order.
void records_by_lanes(const type_lookup& lookup, lane_tables* tables, const time_t* instants,
                      std::size_t groups, tm* results, bool streamed);
void fields_by_lanes(const type_lookup& lookup, lane_tables* tables, const time_t* instants,
                     std::size_t groups, local_fields* results, bool streamed);
#endif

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

// Each reading's instant as the civil lookup and choice give it, or
// FAILURE_INSTANT where they give none; how many gave none.
std::size_t chosen_instants_of_readings(const zone_rules& rules, const tm* readings,
                                        std::size_t count, civil_choice choice, time_t* instants);

}  // namespace ztime

#endif  // ZTIME_ZONE_BATCH_H
