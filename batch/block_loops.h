// The two loops over a block that every vector path runs, written once for
// the vectoriser: the calendar pass (fields_loop) and the digits pass
// (digits_loop). batch_fields.cpp and batch_format.cpp compile them as the
// portable path; batch_blocks_avx2.cpp and batch_blocks_avx512.cpp compile
// them again inside functions marked with their instruction set's target.
// The mark is on the functions, never a file's flags: a flag would also
// compile the shared headers' inline functions for that instruction set,
// and the linker may keep that copy for the portable path. Each file that
// compiles the loops turns the vectoriser up first (#pragma GCC optimize),
// and the loops are inlined into the functions that carry the target.
#ifndef ZTIME_BATCH_BLOCK_LOOPS_H
#define ZTIME_BATCH_BLOCK_LOOPS_H

#include <cstddef>
#include <cstdint>

#include "batch/batch.h"
#include "batch/batch_format.h"
#include "platform/processor.h"
#include "zone/calendar.h"
#include "ztime/ztime.h"

namespace ztime {

// The calendar of one reading from an instant and its lifted offset, as
// split_instant makes it for a rule set without leap records; calendar.h's
// civil_from_small_days in 32-bit lanes. Inlined into each target's loop.
__attribute__((always_inline)) inline void fields_of_one(std::uint32_t instant,
                                                         std::uint32_t lifted_offset,
                                                         std::uint32_t type_word,
                                                         block_words* words, std::size_t i) {
    constexpr std::uint32_t SECONDS_PER_DAY = 86400;
    // The day count of the calendar pass: days from 1970 plus the calendar's
    // shift, less the lift's days, which the lifted offset brings back.
    constexpr std::uint32_t DAY_BASE = std::uint32_t(calendar::SMALL_SHIFT_DAYS) - 24856u;
    std::uint32_t instant_days = instant / SECONDS_PER_DAY;
    std::uint32_t instant_second = instant - instant_days * SECONDS_PER_DAY;
    std::uint32_t offset_days = lifted_offset / SECONDS_PER_DAY;
    std::uint32_t offset_second = lifted_offset - offset_days * SECONDS_PER_DAY;
    std::uint32_t second_of_day = instant_second + offset_second;
    std::uint32_t carry = second_of_day >= SECONDS_PER_DAY ? 1 : 0;
    second_of_day -= carry * SECONDS_PER_DAY;
    std::uint32_t n = instant_days + offset_days + carry + DAY_BASE;

    std::uint32_t n1 = 4 * n + 3;
    std::uint32_t century = n1 / 146097;
    std::uint32_t day_of_century = (n1 - century * 146097) / 4;
    std::uint32_t n2 = 4 * day_of_century + 3;
    std::uint64_t p2 = std::uint64_t(2939745) * n2;
    std::uint32_t year_of_century = std::uint32_t(p2 >> 32);
    std::uint32_t day_of_year = std::uint32_t(p2) / 2939745 / 4;
    std::uint32_t leap_test = year_of_century != 0 ? year_of_century : century;
    std::uint32_t is_leap = (leap_test & 3) == 0 ? 1 : 0;
    std::uint32_t march_year = 100 * century + year_of_century - 400 * calendar::SMALL_SHIFT_CYCLES;

    std::uint32_t n3 = 2141 * day_of_year + 197913;
    std::uint32_t month = n3 >> 16;
    // x / 2141 for x below 2^16, and below x / 3600 for x below 86400 and
    // x / 60 for x below 3600, as one 32-bit product and a shift each
    // (checked over every x): the lanes have no 32-bit high product.
    std::uint32_t mday = ((n3 & 0xffff) * 31345) >> 26;
    mday += 1;
    std::uint32_t january_or_february = day_of_year >= 306 ? 1 : 0;
    std::uint32_t year = march_year + january_or_february;
    // Month 1-12: March to December are 3-12, January and February 13-14.
    month -= january_or_february * 12;
    std::uint32_t yday = january_or_february != 0 ? day_of_year - 306 : day_of_year + 59 + is_leap;
    std::uint32_t wday = (n + 3) % 7;

    std::uint32_t hour = (second_of_day * 37283) >> 27;
    std::uint32_t second_of_hour = second_of_day - hour * 3600;
    std::uint32_t minute = (second_of_hour * 2185) >> 17;
    std::uint32_t second = second_of_hour - minute * 60;

    words->word[0][i] = (year & 0xffff) | month << 16 | mday << 24;
    words->word[1][i] = hour | minute << 8 | second << 16 | wday << 24;
    words->word[2][i] = yday | type_word;
    words->word[3][i] = lifted_offset - OFFSET_LIFT;
}

__attribute__((always_inline)) inline void fields_loop(const time_t* instants,
                                                       const std::uint32_t* lifted_offsets,
                                                       const std::uint32_t* type_words,
                                                       std::size_t count, block_words* words) {
    for (std::size_t i = 0; i < count; ++i) {
        fields_of_one(instants[i], lifted_offsets[i], type_words[i], words, i);
    }
}

// Two characters as the 16-bit word whose bytes in memory are first, then
// second.
inline std::uint16_t pair_of(std::uint32_t first, std::uint32_t second) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return std::uint16_t(first << 8 | second);
#else
    return std::uint16_t(first | second << 8);
#endif
}

// The two digits of x below 100: x / 10 as (x * 103) >> 10, exact there.
inline std::uint16_t digit_word(std::uint32_t x) {
    const std::uint32_t tens = (x * 103) >> 10;
    return pair_of('0' + tens, '0' + (x - tens * 10));
}

__attribute__((always_inline)) inline void digits_loop(const block_words& words, std::size_t count,
                                                       block_digits* digits) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t w0 = words.word[0][i];
        const std::uint32_t w1 = words.word[1][i];
        const std::uint32_t year = w0 & 0xffff;
        const std::uint32_t mday = w0 >> 24;
        const std::uint32_t yday = (words.word[2][i] & 0xffff) + 1;
        // year / 100 below 43699 and yday / 100 below 1024, as products.
        const std::uint32_t century = (year * 5243) >> 19;
        const std::uint32_t yday_hundreds = (yday * 41) >> 12;
        std::uint16_t* pair = &digits->pair[0][i];
        pair[int(place_value::century) * BATCH_BLOCK] = digit_word(century);
        pair[int(place_value::year_in_century) * BATCH_BLOCK] = digit_word(year - century * 100);
        pair[int(place_value::month) * BATCH_BLOCK] = digit_word(w0 >> 16 & 0xff);
        pair[int(place_value::mday) * BATCH_BLOCK] = digit_word(mday);
        pair[int(place_value::mday_blank) * BATCH_BLOCK] =
            mday < 10 ? pair_of(' ', '0' + mday) : digit_word(mday);
        pair[int(place_value::hour) * BATCH_BLOCK] = digit_word(w1 & 0xff);
        pair[int(place_value::minute) * BATCH_BLOCK] = digit_word(w1 >> 8 & 0xff);
        pair[int(place_value::second) * BATCH_BLOCK] = digit_word(w1 >> 16 & 0xff);
        pair[int(place_value::yday_hundreds) * BATCH_BLOCK] = pair_of('0' + yday_hundreds, '0');
        pair[int(place_value::yday_rest) * BATCH_BLOCK] = digit_word(yday - yday_hundreds * 100);
    }
}

#if ZTIME_VECTOR_CODE
// The loops for eight lanes (batch_blocks_avx2.cpp), and for sixteen where
// the machine has AVX-512 (batch_blocks_avx512.cpp): half the instructions
// again. Only for a path allowed_vector_path allows.
void fields_avx2(const time_t* instants, const std::uint32_t* lifted_offsets,
                 const std::uint32_t* type_words, std::size_t count, block_words* words);
void digits_avx2(const block_words& words, std::size_t count, block_digits* digits);
void fields_avx512(const time_t* instants, const std::uint32_t* lifted_offsets,
                   const std::uint32_t* type_words, std::size_t count, block_words* words);
void digits_avx512(const block_words& words, std::size_t count, block_digits* digits);
#endif

}  // namespace ztime

#endif  // ZTIME_BATCH_BLOCK_LOOPS_H
