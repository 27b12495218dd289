// Many instants to local readings: the type lookup, the calendar over a
// block, and the stores into compact fields or tm records.
#if defined(__GNUC__) && !defined(__clang__)
// The calendar pass is written for the vectoriser, which -O2 runs only in
// its cheapest mode.
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

#include "batch/batch.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "batch/batch_scratch.h"
#include "batch/block_loops.h"
#include "platform/processor.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <emmintrin.h>
// Set only on little-endian targets, since the SSE2 path of store_fields lays whole words over the
// byte fields. Where it stays undefined, #if reads it as 0 and the field-by-field loop stores
// every reading.
#define ZTIME_BATCH_SSE2 1
#endif

namespace ztime {

// store_fields' vector path writes each reading as 16 raw bytes, so a change to the size or field
// order of local_fields must stop the build here, not scramble results.
static_assert(sizeof(local_fields) == 16, "a reading packs into four words");
static_assert(offsetof(local_fields, yday) == 8 && offsetof(local_fields, utc_offset) == 12,
              "the words' layout is the record's");

namespace {

// The cast wraps a negative offset modulo 2^32 and the addition wraps it back: -18000 gives
// 2147558400 - 18000 = 2147540400. Even INT_MIN comes out at 74752, so only large positive offsets
// need a limit.
std::uint32_t lifted_offset_of(const zone_rules& rules, int type_index) {
    return std::uint32_t(rules.types[type_index].utc_offset) + OFFSET_LIFT;
}

// Type 3 with its daylight flag set gives 0x01030000. The low 16 bits stay zero because the day of
// the year shares this word in a finished reading.
std::uint32_t type_word_of(const zone_rules& rules, int type_index) {
    return std::uint32_t(type_index) << 16 | std::uint32_t(rules.types[type_index].is_dst) << 24;
}

// The portable loop out of line: the dispatch before it then stays a few
// instructions a block, with nothing to save for a loop it does not run.
__attribute__((noinline)) void fields_portable(const time_t* instants,
                                               const std::uint32_t* lifted_offsets,
                                               const std::uint32_t* type_words, std::size_t count,
                                               block_words* words) {
    fields_loop(instants, lifted_offsets, type_words, count, words);
}

// The reading of one instant as to_local makes it, in the compact form; 1
// when its year does not fit. For leap records and the widest offsets.
int single_fields(const zone_rules& rules, time_t instant, local_fields* result) {
    tm record;
    // The type is found first because its offset is needed to split the instant, and its index
    // goes into the result even when the split is refused.
    int type_index = type_index_at(rules, instant);
    const local_time_type& type = rules.types[type_index];
    tm* converted = split_instant(instant, type.utc_offset, rules, &record);
    local_fields fields{};
    fields.type_index = std::uint8_t(type_index);
    fields.is_dst = std::uint8_t(type.is_dst);
    fields.utc_offset = type.utc_offset;
    // The null test comes first, so record is read only after a split that succeeded. INT16_MIN
    // itself is kept out of the accepted years, which therefore run from -32767 to 32767, because
    // it marks a refused reading.
    int refused = converted == nullptr || record.tm_year + 1900 > INT16_MAX ||
                  record.tm_year + 1900 < INT16_MIN + 1;
    if (refused) {
        // A refused reading still carries its type index, flag and offset; the other fields keep
        // the zeros of the initialiser.
        fields.year = INT16_MIN;
    } else {
        fields.year = std::int16_t(record.tm_year + 1900);
        // The compact form counts months from 1, tm from 0.
        fields.month = std::uint8_t(record.tm_mon + 1);
        fields.mday = std::uint8_t(record.tm_mday);
        fields.hour = std::uint8_t(record.tm_hour);
        fields.minute = std::uint8_t(record.tm_min);
        fields.second = std::uint8_t(record.tm_sec);
        fields.wday = std::uint8_t(record.tm_wday);
        fields.yday = std::uint16_t(record.tm_yday);
    }
    *result = fields;
    // 1 or 0, so that local_fields_of can add the results up as its count of refusals.
    return refused;
}

}  // namespace

bool fits_block_pass(const zone_rules& rules) {
    if (rules.leap_count > 0) return false;
    // With the index in force its stored maximum answers at once; otherwise the types are walked.
    // Only the upper end is tested, as the lift exceeds 2^31 and so brings any negative int to 0
    // or more.
    if (index_in_force(rules)) return rules.index.max_offset <= MAX_LIFTED_OFFSET;
    for (int t = 0; t < rules.type_count; ++t) {
        if (rules.types[t].utc_offset > MAX_LIFTED_OFFSET) return false;
    }
    return true;
}

void prepare_type_lookup(const zone_rules& rules, std::size_t count, type_tables* storage,
                         type_lookup* lookup) {
    // The lookup keeps pointers to the rules and to the storage and copies neither, so both must
    // outlive it.
    lookup->rules = &rules;
    lookup->indexed = index_in_force(rules);
    lookup->table = nullptr;
    lookup->by_bucket = nullptr;
    // Worth it when the instants outnumber the transitions.
    lookup->bucketed = storage != nullptr && lookup->indexed && count >= BUCKETED_CALL;
    // Never both tables: they share one union, so filling one overwrites the other. The margin of
    // 64 means that a zone with 236 transitions gets this table from 300 instants on. A count of 0
    // or null storage leaves both flags false.
    lookup->tabled = storage != nullptr && !lookup->bucketed && lookup->indexed &&
                     count >= std::size_t(rules.transition_count) + 64;
    if (lookup->bucketed) {
        type_lookup::bucket_tables& tables = storage->by_bucket;
        lookup->by_bucket = &tables;
        // Laid out as in the table by transition, type word above and lifted offset below, so that
        // one 64-bit load brings both.
        for (int t = 0; t < rules.type_count; ++t) {
            tables.type_words[t] =
                std::uint64_t(type_word_of(rules, t)) << 32 | lifted_offset_of(rules, t);
        }
        // A transition at time T from type 1 to type 2 becomes T | 1 << 32 | 2 << 40. Each type
        // index has eight bits, and the time must stay below 2^32 or it would run into them.
        const auto word = [](time_t time, std::uint64_t before, std::uint64_t after) {
            return time | before << 32 | after << 40;
        };
        fill_bucket_words(rules, word, std::uint64_t(1) << 48, tables.buckets);
        return;
    }
    if (!lookup->tabled) return;
    lookup->table = storage->table;
    const int count_of_transitions = rules.transition_count;
    // The bound is inclusive: n transitions make n + 1 entries, entry 0 for the time before the
    // first transition and entry n for the time after the last.
    for (int k = 0; k <= count_of_transitions; ++k) {
        const int type_index = k > 0 ? rules.transition_types[k - 1] : rules.default_type;
        type_lookup::entry& entry = storage->table[k];
        // The end mark needs 33 bits, which is why entry.time is 64 bits wide: no instant reaches
        // it, so a lookup at the end of the table does not step past it.
        entry.time = k < count_of_transitions ? rules.transition_times[k] : std::uint64_t(1) << 32;
        entry.words = std::uint64_t(type_word_of(rules, type_index)) << 32 |
                      lifted_offset_of(rules, type_index);
    }
}

void find_block_types(const type_lookup& lookup, const time_t* instants, std::size_t count,
                      std::uint32_t* lifted_offsets, std::uint32_t* type_words) {
    const zone_rules& rules = *lookup.rules;
    if (lookup.bucketed) {
        const type_lookup::bucket_tables& tables = *lookup.by_bucket;
        for (std::size_t i = 0; i < count; ++i) {
            const time_t instant = instants[i];
            const std::uint64_t bucket = tables.buckets[instant >> INDEX_BUCKET_BITS];
            // Picks the type from the transition on (bit 40) or the one before it (bit 32). In a
            // bucket without a transition the low half is 2^32 - 1, which only the very last
            // instant reaches, and both types are equal there, so either shift is right.
            const unsigned shift = instant >= std::uint32_t(bucket) ? 40 : 32;
            int type_index = int(bucket >> shift & 0xff);
            // A crowded bucket's word describes only its first transition, so the type just taken
            // may be too early and is replaced by a full search.
            if (bucket >> 48 != 0) {
                const int through = transitions_through(rules, instant);
                // through counts the transitions at or before the instant, so the last of them has
                // index through - 1; with none, the default type holds.
                type_index = through > 0 ? rules.transition_types[through - 1] : rules.default_type;
            }
            const std::uint64_t words = tables.type_words[type_index];
            lifted_offsets[i] = std::uint32_t(words);
            type_words[i] = std::uint32_t(words >> 32);
        }
        return;
    }
    if (lookup.tabled) {
        const type_lookup::entry* table = lookup.table;
        for (std::size_t i = 0; i < count; ++i) {
            const time_t instant = instants[i];
            const std::uint16_t* first =
                rules.index.first_at_or_after + (instant >> INDEX_BUCKET_BITS);
            const int lo = first[0];
            const int hi = first[1];
            // The first transition at or after the bucket's start, and the
            // one after: past the bucket's own they are later than the
            // instant (the marked end too), so both steps may be taken.
            int through = lo + int(instant >= table[lo].time);
            // If the first step was not taken this repeats the same test and again adds nothing.
            // With lo = 5 and both transitions 5 and 6 passed, through ends at 7; with only 5
            // passed, at 6.
            through += int(instant >= table[through].time);
            // Two steps cannot count three or more transitions in a bucket, so the search's answer
            // replaces theirs.
            if (hi - lo > 2) through = transitions_through(rules, instant);
            const std::uint64_t words = table[through].words;
            lifted_offsets[i] = std::uint32_t(words);
            type_words[i] = std::uint32_t(words >> 32);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        int type_index;
        if (lookup.indexed) {
            int through = transitions_through_flat(rules, instants[i]);
            // With no transition passed, entry 0 is read in place of index -1 and the next line
            // drops it. That makes the load unconditional and leaves only a choice between two
            // values.
            int previous = rules.transition_types[through > 0 ? through - 1 : 0];
            type_index = through > 0 ? previous : rules.default_type;
        } else {
            // Without an index in force there are no buckets to start from, so each instant is
            // searched for by itself.
            type_index = type_index_by_search(rules, instants[i]);
        }
        lifted_offsets[i] = lifted_offset_of(rules, type_index);
        type_words[i] = type_word_of(rules, type_index);
    }
}

void words_of_block(const type_lookup& lookup, vector_path path, const time_t* instants,
                    std::size_t count, block_words* words) {
    // These columns have room for one block, so count must not pass BATCH_BLOCK; the callers cut
    // longer arrays up.
    std::uint32_t lifted_offsets[BATCH_BLOCK];
    std::uint32_t type_words[BATCH_BLOCK];
    find_block_types(lookup, instants, count, lifted_offsets, type_words);
    fields_of_block(path, instants, lifted_offsets, type_words, count, words);
}

void fields_of_block(vector_path path, const time_t* instants, const std::uint32_t* lifted_offsets,
                     const std::uint32_t* type_words, std::size_t count, block_words* words) {
#if ZTIME_VECTOR_CODE
    // The path is trusted as given: a wider one than the processor allows would run instructions
    // it does not have. That is why it must come from allowed_vector_path().
    if (path == vector_path::avx512) {
        fields_avx512(instants, lifted_offsets, type_words, count, words);
        return;
    }
    if (path == vector_path::avx2) {
        fields_avx2(instants, lifted_offsets, type_words, count, words);
        return;
    }
#else
    (void)path;
#endif
    fields_portable(instants, lifted_offsets, type_words, count, words);
}

void store_fields(const block_words& words, std::size_t count, local_fields* results) {
    // Shared by both loops: the scalar one goes on where the vector one stops, so 7 readings are
    // stored as 4 and then 3.
    std::size_t i = 0;
#if ZTIME_BATCH_SSE2
    // Four readings at a time: the four columns' words transposed.
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.word[0] + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.word[1] + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.word[2] + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.word[3] + i));
        // Interleaving pairs the columns: ab_low holds a0 b0 a1 b1 and cd_low holds c0 d0 c1 d1.
        // Joining their low halves gives a0 b0 c0 d0, the whole of reading 0, and their high
        // halves give reading 1; the high pairs give readings 2 and 3.
        const __m128i ab_low = _mm_unpacklo_epi32(a, b);
        const __m128i ab_high = _mm_unpackhi_epi32(a, b);
        const __m128i cd_low = _mm_unpacklo_epi32(c, d);
        const __m128i cd_high = _mm_unpackhi_epi32(c, d);
        __m128i* out = reinterpret_cast<__m128i*>(results + i);
        // Unaligned stores, since a caller's array of local_fields need not lie on a 16-byte
        // boundary.
        _mm_storeu_si128(out, _mm_unpacklo_epi64(ab_low, cd_low));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi64(ab_low, cd_low));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi64(ab_high, cd_high));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi64(ab_high, cd_high));
    }
#endif
    for (; i < count; ++i) {
        local_fields& fields = results[i];
        const std::uint32_t w0 = words.word[0][i];
        const std::uint32_t w1 = words.word[1][i];
        const std::uint32_t w2 = words.word[2][i];
        // For 10 March 2024 the first word is 0x0A0307E8: year 0x07E8, month 3, day 10. Shifts
        // rather than a copy of the bytes keep this loop right under either byte order.
        fields.year = std::int16_t(w0 & 0xffff);
        fields.month = std::uint8_t(w0 >> 16);
        fields.mday = std::uint8_t(w0 >> 24);
        fields.hour = std::uint8_t(w1);
        fields.minute = std::uint8_t(w1 >> 8);
        fields.second = std::uint8_t(w1 >> 16);
        fields.wday = std::uint8_t(w1 >> 24);
        fields.yday = std::uint16_t(w2 & 0xffff);
        fields.type_index = std::uint8_t(w2 >> 16);
        fields.is_dst = std::uint8_t(w2 >> 24);
        fields.utc_offset = std::int32_t(words.word[3][i]);
    }
}

namespace {

void fields_by_blocks(const type_lookup& lookup, vector_path path, const time_t* instants,
                      std::size_t count, local_fields* results) {
    block_words words;
    for (std::size_t done = 0; done < count; done += BATCH_BLOCK) {
        // 300 instants go as blocks of 128, 128 and 44. A count of 0 never enters the loop, which
        // through_lanes relies on when its head or tail is empty.
        std::size_t block = count - done < BATCH_BLOCK ? count - done : BATCH_BLOCK;
        words_of_block(lookup, path, instants + done, block, &words);
        store_fields(words, block, results + done);
    }
}

void records_by_blocks(const type_lookup& lookup, vector_path path, const char* const* names,
                       const time_t* instants, std::size_t count, tm* results) {
    block_words words;
    for (std::size_t done = 0; done < count; done += BATCH_BLOCK) {
        std::size_t block = count - done < BATCH_BLOCK ? count - done : BATCH_BLOCK;
        words_of_block(lookup, path, instants + done, block, &words);
        tm* out = results + done;
        for (std::size_t i = 0; i < block; ++i) {
            const std::uint32_t w0 = words.word[0][i];
            const std::uint32_t w1 = words.word[1][i];
            const std::uint32_t w2 = words.word[2][i];
            tm& record = out[i];
            record.tm_sec = int(w1 >> 16 & 0xff);
            record.tm_min = int(w1 >> 8 & 0xff);
            record.tm_hour = int(w1 & 0xff);
            record.tm_mday = int(w0 >> 24);
            // The words hold the month from 1 and the full year; tm wants the month from 0 and the
            // years since 1900. The year is taken without a sign, which holds because 32-bit
            // instants under any int offset stay in positive years.
            record.tm_mon = int(w0 >> 16 & 0xff) - 1;
            record.tm_year = int(w0 & 0xffff) - 1900;
            record.tm_wday = int(w1 >> 24);
            record.tm_yday = int(w2 & 0xffff);
            record.tm_isdst = int(w2 >> 24);
            // Only the pointer is stored: names may go away after the call, but the text it points
            // to must last as long as the records are used.
            record.tm_zone_name = names[w2 >> 16 & 0xff];
            record.tm_utc_offset = int(words.word[3][i]);
        }
    }
}

#if ZTIME_VECTOR_CODE
// Past this many bytes of results the lanes' stores bypass the caches:
// the records would not stay in them, and a line written whole need not
// be read first.
constexpr std::size_t STREAMED_BYTES = std::size_t(8) << 20;

// How a call splits between the block passes and the lanes: the first
// head results and the last ones through the blocks, groups of lanes
// between, which start on a 64-byte line when one is in reach.
struct lane_split {
    std::size_t head = 0;
    std::size_t groups = 0;
    bool streamed = false;
};

// Two groups' worth is the least that guarantees the lanes a full group: the head takes at most 15
// results, and 32 - 15 = 17 still holds one group of 16.
bool takes_lanes(vector_path path, std::size_t count) {
    return count >= 2 * LANE_COUNT && path == vector_path::avx512;
}

lane_split split_for_lanes(const void* results, std::size_t size, std::size_t count) {
    lane_split split;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(results);
    bool aligned = false;
    // With 16-byte results starting 48 bytes past a line, head 1 reaches the next line. When the
    // size is a multiple of 64 each step leaves the same remainder, so only head 0 can succeed;
    // without a match the head stays 0 and the stores are not streamed.
    for (std::size_t head = 0; head < 16 && head < count; ++head) {
        if ((address + head * size) % 64 == 0) {
            split.head = head;
            aligned = true;
            break;
        }
    }
    // 100 results with a head of 1 make 99 / 16 = 6 groups, which leaves 3 for the tail.
    split.groups = (count - split.head) / LANE_COUNT;
    // Both conditions are needed: streaming stores fault on an unaligned address, and a short
    // result is better left in the caches. For 16-byte fields the limit is 524288 results.
    split.streamed = aligned && count * size >= STREAMED_BYTES;
    return split;
}

// A call through the lanes: its head and tail through the block passes
// (blocks(instants, count, results)), the groups between through
// lanes(instants, groups, results, streamed). False, with nothing written,
// when the lanes do not take the call.
template <class Result, class Blocks, class Lanes>
bool through_lanes(const zone_rules& rules, vector_path path, const char* const* names,
                   const time_t* instants, std::size_t count, Result* results, type_lookup* lookup,
                   lane_tables* tables, Blocks blocks, Lanes lanes) {
    // The tests run from cheapest to dearest, and the lane tables are filled only for a call that
    // could use them. On false, lookup is still unset and the caller must prepare it.
    if (tables == nullptr || !takes_lanes(path, count) ||
        !prepare_lane_tables(rules, names, tables)) {
        return false;
    }
    // The lanes gather their own tables, when the instants ask.
    prepare_type_lookup(rules, 0, nullptr, lookup);
    // From here the lookup is ready, which the head and tail need too: blocks and lanes hold it by
    // reference.
    const lane_split split = split_for_lanes(results, sizeof *results, count);
    const std::size_t rest = split.head + split.groups * LANE_COUNT;
    blocks(instants, split.head, results);
    lanes(instants + split.head, split.groups, results + split.head, split.streamed);
    blocks(instants + rest, count - rest, results + rest);
    return true;
}
#endif

// Whether a call takes a scratch slot: for the lanes, or for a type table.
bool wants_tables(const zone_rules& rules, vector_path path, std::size_t count) {
#if ZTIME_VECTOR_CODE
    // Tested first because the lanes need a slot for their own tables even when the call is too
    // short to repay a type table.
    if (takes_lanes(path, count)) return true;
#else
    (void)path;
#endif
    return wants_type_tables(rules, count);
}

}  // namespace

std::size_t local_fields_of(const zone_rules& rules, const time_t* instants, std::size_t count,
                            local_fields* results) {
    // Rule sets the block passes cannot take are converted one instant at a time, and only this
    // path can refuse a reading.
    if (!fits_block_pass(rules)) {
        std::size_t refused = 0;
        for (std::size_t i = 0; i < count; ++i) {
            refused += std::size_t(single_fields(rules, instants[i], &results[i]));
        }
        return refused;
    }
    const vector_path path = allowed_vector_path();
    // The lease must live until the last conversion, since the lookup and the lane tables point
    // into its slot. It may hold no tables; the call then works from the index or the search.
    const scratch_lease scratch(wants_tables(rules, path, count));
    // Left unset here: the lambdas below capture it by reference, and it is filled, by
    // through_lanes or further down, before either of them runs.
    type_lookup lookup;
#if ZTIME_VECTOR_CODE
    lane_tables* tables = scratch.tables() != nullptr ? &scratch.tables()->lanes : nullptr;
    const auto blocks = [&](const time_t* some, std::size_t n, local_fields* out) {
        fields_by_blocks(lookup, path, some, n, out);
    };
    const auto lanes = [&](const time_t* some, std::size_t groups, local_fields* out,
                           bool streamed) {
        fields_by_lanes(lookup, tables, some, groups, out, streamed);
    };
    if (through_lanes(rules, path, nullptr, instants, count, results, &lookup, tables, blocks,
                      lanes)) {
        return 0;
    }
#endif
    // Reached when the lanes declined. The real count is passed now, so a long call gets its type
    // table.
    prepare_type_lookup(rules, count, scratch.lookup_tables(), &lookup);
    fields_by_blocks(lookup, path, instants, count, results);
    // Nothing to refuse: the years of 32-bit instants under any int offset fit the 16-bit year
    // easily.
    return 0;
}

std::size_t local_records_of(const zone_rules& rules, const time_t* instants, std::size_t count,
                             tm* results) {
    if (!fits_block_pass(rules)) {
        std::size_t refused = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // to_local's null marks a refused instant; the loop counts it and goes on with the
            // rest.
            refused += to_local(rules, instants[i], &results[i]) == nullptr ? 1 : 0;
        }
        return refused;
    }
    // Each type's abbreviation, gathered once: one load a record.
    const char* names[MAX_TYPES];
    // Entries past type_count stay unset; a type index found under these rules does not reach
    // them.
    for (int t = 0; t < rules.type_count; ++t) {
        // Points into the rule set's own abbreviations, so the records' zone names are not copies.
        names[t] = rules.abbrevs + rules.types[t].abbrev_index;
    }
    const vector_path path = allowed_vector_path();
    const scratch_lease scratch(wants_tables(rules, path, count));
    type_lookup lookup;
#if ZTIME_VECTOR_CODE
    lane_tables* tables = scratch.tables() != nullptr ? &scratch.tables()->lanes : nullptr;
    const auto blocks = [&](const time_t* some, std::size_t n, tm* out) {
        records_by_blocks(lookup, path, names, some, n, out);
    };
    const auto lanes = [&](const time_t* some, std::size_t groups, tm* out, bool streamed) {
        records_by_lanes(lookup, tables, some, groups, out, streamed);
    };
    // Unlike the compact form, this passes the names, which prepare_lane_tables puts into each
    // type's record tail.
    if (through_lanes(rules, path, names, instants, count, results, &lookup, tables, blocks,
                      lanes)) {
        return 0;
    }
#endif
    prepare_type_lookup(rules, count, scratch.lookup_tables(), &lookup);
    records_by_blocks(lookup, path, names, instants, count, results);
    return 0;
}

}  // namespace ztime
