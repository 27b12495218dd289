// Many instants to local readings sixteen at a time in AVX-512 registers:
// the type, the calendar and the records of sixteen instants stay in
// registers from the load of the instants to the stores of the records.
// Built where the build carries vector code (x86-64); everywhere else, and
// where allowed_vector_path() is narrower, the block passes of
// batch_fields.cpp give the same readings.
#include "batch/batch.h"
#include "platform/processor.h"

#if ZTIME_VECTOR_CODE

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's intrinsics leave their "undefined" operands to themselves, which
// its own flow analysis then reports (as "maybe" when optimising for speed).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include <cstring>

#include "zone/transition_index.h"

namespace ztime {

namespace {

constexpr std::int32_t SECONDS_PER_DAY = 86400;
// Days from 1968-03-01, the start of a computational year (March to
// February) whose leap day ends it every fourth year, to 1970-01-01.
constexpr std::int32_t DAYS_FROM_1968_MARCH = 671;
// The day count from 1968-03-01 at 2100-03-01, the one day of the range
// after the skipped 29 February 2100: from it on, one day more gives the
// four-year count its dates.
constexpr std::int32_t DAY_AFTER_2100_FEBRUARY = 47541 + DAYS_FROM_1968_MARCH;
// 2100 starts the computational year 132 after 1968's.
constexpr std::int32_t YEAR_2100 = 132;

// The lanes' readings, before they are laid out as records.
struct lane_readings {
    __m512i years_from_1968;
    __m512i month;  // 1-12
    __m512i mday;
    __m512i hour;
    __m512i minute;
    __m512i second;
    __m512i wday;
    __m512i yday;
};

// Hour, minute and second from the second of the day.
ZTIME_TARGET_AVX512 inline void clock_of_lanes(__m512i second_of_day, lane_readings* readings) {
    readings->hour =
        _mm512_srli_epi32(_mm512_mullo_epi32(second_of_day, _mm512_set1_epi32(37283)), 27);
    const __m512i second_of_hour = _mm512_sub_epi32(
        second_of_day, _mm512_mullo_epi32(readings->hour, _mm512_set1_epi32(3600)));
    readings->minute =
        _mm512_srli_epi32(_mm512_mullo_epi32(second_of_hour, _mm512_set1_epi32(2185)), 17);
    readings->second = _mm512_sub_epi32(
        second_of_hour, _mm512_mullo_epi32(readings->minute, _mm512_set1_epi32(60)));
}

// The readings of sixteen instants, each with the whole days and the
// seconds of its type's offset (day_of_type's and second_of_type's words).
// The same arithmetic as fields_of_one, narrowed to the range the lanes
// take: local days from -2 to 49712, so that each small division is a
// product of single floats whose error stays below half a step (checked
// over every day of the range by the tests).
ZTIME_TARGET_AVX512 inline lane_readings readings_of_lanes(__m512i instants, __m512i offset_days,
                                                           __m512i offset_seconds) {
    // instant / 86400 from the high half of a 64-bit product, even and odd
    // lanes apart (exact for every 32-bit instant).
    const __m512i day_magic = _mm512_set1_epi64(3257812231);
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(instants, day_magic), 48);
    const __m512i odd =
        _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(instants, 32), day_magic), 16);
    const __m512i instant_days = _mm512_mask_mov_epi32(even, 0xAAAA, odd);
    const __m512i day = _mm512_set1_epi32(SECONDS_PER_DAY);
    __m512i second_of_day = _mm512_add_epi32(
        _mm512_sub_epi32(instants, _mm512_mullo_epi32(instant_days, day)), offset_seconds);
    const __mmask16 carry = _mm512_cmpge_epu32_mask(second_of_day, day);
    second_of_day = _mm512_mask_sub_epi32(second_of_day, carry, second_of_day, day);
    __m512i days = _mm512_add_epi32(instant_days, offset_days);
    days = _mm512_mask_add_epi32(days, carry, days, _mm512_set1_epi32(1));

    lane_readings readings;
    // 1970-01-01 was a Thursday: (days from it + 4) % 7.
    const __m512i from_sunday = _mm512_sub_epi32(days, _mm512_set1_epi32(DAYS_FROM_1968_MARCH - 4));
    const __m512i weeks = _mm512_cvttps_epi32(
        _mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(from_sunday), _mm512_set1_ps(0.5f)),
                      _mm512_set1_ps(1.0f / 7.0f)));
    readings.wday =
        _mm512_sub_epi32(from_sunday, _mm512_sub_epi32(_mm512_slli_epi32(weeks, 3), weeks));

    const __mmask16 late =
        _mm512_cmpge_epi32_mask(days, _mm512_set1_epi32(DAY_AFTER_2100_FEBRUARY));
    days = _mm512_mask_add_epi32(days, late, days, _mm512_set1_epi32(1));
    // The year: (4 * days + 3) / 1461, taken at 4 * days + 3.5, which is no
    // multiple of 1461.
    const __m512i years = _mm512_cvttps_epi32(_mm512_mul_ps(
        _mm512_fmadd_ps(_mm512_cvtepi32_ps(days), _mm512_set1_ps(4.0f), _mm512_set1_ps(3.5f)),
        _mm512_set1_ps(1.0f / 1461.0f)));
    const __m512i day_of_year = _mm512_sub_epi32(
        days, _mm512_srli_epi32(_mm512_mullo_epi32(years, _mm512_set1_epi32(1461)), 2));
    const __m512i n3 = _mm512_add_epi32(_mm512_mullo_epi32(day_of_year, _mm512_set1_epi32(2141)),
                                        _mm512_set1_epi32(197913));
    const __m512i march_month = _mm512_srli_epi32(n3, 16);
    readings.mday = _mm512_add_epi32(
        _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_and_si512(n3, _mm512_set1_epi32(0xffff)),
                                             _mm512_set1_epi32(31345)),
                          26),
        _mm512_set1_epi32(1));
    const __mmask16 january_or_february =
        _mm512_cmpge_epu32_mask(day_of_year, _mm512_set1_epi32(306));
    readings.years_from_1968 =
        _mm512_mask_add_epi32(years, january_or_february, years, _mm512_set1_epi32(1));
    readings.month =
        _mm512_mask_sub_epi32(march_month, january_or_february, march_month, _mm512_set1_epi32(12));
    const __mmask16 leap = _mm512_testn_epi32_mask(years, _mm512_set1_epi32(3)) &
                           _mm512_cmpneq_epi32_mask(years, _mm512_set1_epi32(YEAR_2100));
    __m512i yday = _mm512_add_epi32(day_of_year, _mm512_set1_epi32(59));
    yday = _mm512_mask_add_epi32(yday, leap, yday, _mm512_set1_epi32(1));
    readings.yday =
        _mm512_mask_sub_epi32(yday, january_or_february, day_of_year, _mm512_set1_epi32(306));

    clock_of_lanes(second_of_day, &readings);
    return readings;
}

// The span of instants that share the type in force at one instant: from
// the transition before it to the one after, less a second.
struct type_span {
    time_t first = 1;
    time_t last = 0;  // empty until the first lookup
    std::uint32_t type_index = 0;
};

type_span span_around(const zone_rules& rules, time_t instant) {
    const int through = transitions_through(rules, instant);
    type_span span;
    span.first = through > 0 ? rules.transition_times[through - 1] : 0;
    span.last = through < rules.transition_count ? rules.transition_times[through] - 1
                                                 : time_t(0xffffffffu);
    span.type_index =
        std::uint32_t(through > 0 ? rules.transition_types[through - 1] : rules.default_type);
    return span;
}

// The type index of each lane when they do not all share the span's type:
// the lanes' bucket words gathered when the call has them, else the
// scalar lookup one lane at a time.
// Each lane's bucket word, by scalar loads: a 16-lane gather costs more
// on the machines measured than sixteen loads.
inline void load_bucket_words(const lane_tables& tables, const time_t* instants,
                              std::uint32_t* words) {
    for (std::size_t lane = 0; lane < LANE_COUNT; ++lane) {
        words[lane] = tables.buckets[instants[lane] >> INDEX_BUCKET_BITS];
    }
}

// A group in no order loads the next group's bucket words too, which that
// group finds ready (loaded_for), the stores long done.
struct loaded_words {
    const time_t* loaded_for = nullptr;
    alignas(64) std::uint32_t words[LANE_COUNT];
};

ZTIME_TARGET_AVX512 inline __m512i types_of_lanes(const type_lookup& lookup,
                                                  const lane_tables& tables, const time_t* instants,
                                                  __m512i instant_lanes, bool another_group,
                                                  loaded_words* ahead) {
    if (!tables.bucketed) {
        std::uint32_t lifted_offsets[LANE_COUNT];
        std::uint32_t type_words[LANE_COUNT];
        find_block_types(lookup, instants, LANE_COUNT, lifted_offsets, type_words);
        const __m512i words = _mm512_loadu_si512(type_words);
        return _mm512_and_si512(_mm512_srli_epi32(words, 16), _mm512_set1_epi32(0xff));
    }
    if (ahead->loaded_for != instants) load_bucket_words(tables, instants, ahead->words);
    const __m512i buckets = _mm512_load_si512(ahead->words);
    if (another_group) {
        load_bucket_words(tables, instants + LANE_COUNT, ahead->words);
        ahead->loaded_for = instants + LANE_COUNT;
    }
    const __m512i within = _mm512_set1_epi32(LANE_WITHIN_BUCKET);
    const __mmask16 after = _mm512_cmpge_epu32_mask(_mm512_and_si512(instant_lanes, within),
                                                    _mm512_and_si512(buckets, within));
    __m512i types = _mm512_srli_epi32(buckets, INDEX_BUCKET_BITS);
    types = _mm512_mask_srli_epi32(types, after, types, 5);
    types = _mm512_and_si512(types, _mm512_set1_epi32(LANE_TYPES - 1));
    const __mmask16 crowded = _mm512_movepi32_mask(buckets);
    if (crowded != 0) {
        // A bucket of two or more transitions: those lanes search.
        std::uint32_t type_index[LANE_COUNT];
        _mm512_storeu_si512(type_index, types);
        const zone_rules& rules = *lookup.rules;
        for (unsigned lane = 0; lane < LANE_COUNT; ++lane) {
            if ((crowded >> lane & 1) == 0) continue;
            const int through = transitions_through(rules, instants[lane]);
            type_index[lane] = through > 0 ? rules.transition_types[through - 1]
                                           : std::uint32_t(rules.default_type);
        }
        types = _mm512_loadu_si512(type_index);
    }
    return types;
}

// One word per lane from a table of 32 by type index.
ZTIME_TARGET_AVX512 inline __m512i by_type(const std::uint32_t* table, __m512i types) {
    return _mm512_permutex2var_epi32(_mm512_loadu_si512(table), types,
                                     _mm512_loadu_si512(table + 16));
}

// Where a call's lanes stand: the span of the type the last shared
// group had, and within it the local day of that group's last lane, whose
// date the next groups of the same day take as it is.
struct lane_state {
    const type_lookup* lookup;
    lane_tables* tables;
    type_span span;
    time_t day_first = 1;
    time_t day_last = 0;   // empty until a group shares a type
    time_t day_start = 0;  // the day's first instant, modulo 2^32
    std::uint32_t day_type = 0;
    std::uint32_t years_from_1968 = 0;
    std::uint32_t month = 0;
    std::uint32_t mday = 0;
    std::uint32_t wday = 0;
    std::uint32_t yday = 0;
    std::size_t misses = 0;
    std::size_t groups_left = 0;
    loaded_words ahead;
};

// A call whose groups keep missing the span (instants in no order) gathers
// its bucket words once this many have missed, if enough instants remain.
constexpr std::size_t MISSES_BEFORE_BUCKETS = 2;

ZTIME_TARGET_AVX512 inline bool all_within(__m512i instant_lanes, time_t first, time_t last) {
    return (_mm512_cmpge_epu32_mask(instant_lanes, _mm512_set1_epi32(int(first))) &
            _mm512_cmple_epu32_mask(instant_lanes, _mm512_set1_epi32(int(last)))) == 0xffff;
}

ZTIME_TARGET_AVX512 inline std::uint32_t last_lane(__m512i lanes) {
    return std::uint32_t(_mm_extract_epi32(_mm512_extracti32x4_epi32(lanes, 3), 3));
}

// A group's readings; shared when every lane has the type state.span's.
struct lane_group {
    lane_readings readings;
    __m512i types;
    bool shared;
};

ZTIME_TARGET_AVX512 __attribute__((always_inline)) inline void read_group(lane_state* state,
                                                                          const time_t* instants,
                                                                          __m512i instant_lanes,
                                                                          lane_group* group) {
    const lane_tables& tables = *state->tables;
    if (all_within(instant_lanes, state->day_first, state->day_last)) {
        // The day of the last group: only the clock moves.
        group->shared = true;
        group->types = _mm512_set1_epi32(int(state->day_type));
        lane_readings& readings = group->readings;
        clock_of_lanes(_mm512_sub_epi32(instant_lanes, _mm512_set1_epi32(int(state->day_start))),
                       &readings);
        readings.years_from_1968 = _mm512_set1_epi32(int(state->years_from_1968));
        readings.month = _mm512_set1_epi32(int(state->month));
        readings.mday = _mm512_set1_epi32(int(state->mday));
        readings.wday = _mm512_set1_epi32(int(state->wday));
        readings.yday = _mm512_set1_epi32(int(state->yday));
        return;
    }
    const std::uint32_t type_index = state->span.type_index;
    group->shared = all_within(instant_lanes, state->span.first, state->span.last);
    if (group->shared) {
        group->types = _mm512_set1_epi32(int(type_index));
        group->readings =
            readings_of_lanes(instant_lanes, _mm512_set1_epi32(int(tables.day_of_type[type_index])),
                              _mm512_set1_epi32(int(tables.second_of_type[type_index])));
        // The last lane's day, within the type's span, for the groups after.
        const lane_readings& readings = group->readings;
        const time_t last = instants[LANE_COUNT - 1];
        const std::uint32_t second_of_day = last_lane(readings.hour) * 3600 +
                                            last_lane(readings.minute) * 60 +
                                            last_lane(readings.second);
        const std::int64_t start = std::int64_t(last) - second_of_day;
        state->day_start = time_t(start);
        state->day_type = type_index;
        state->day_first = time_t(std::max<std::int64_t>(start, state->span.first));
        state->day_last = time_t(std::min<std::int64_t>(start + 86399, state->span.last));
        state->years_from_1968 = last_lane(readings.years_from_1968);
        state->month = last_lane(readings.month);
        state->mday = last_lane(readings.mday);
        state->wday = last_lane(readings.wday);
        state->yday = last_lane(readings.yday);
        return;
    }
    const type_lookup& lookup = *state->lookup;
    if (!tables.bucketed && ++state->misses == MISSES_BEFORE_BUCKETS &&
        state->groups_left * LANE_COUNT >= BUCKETED_CALL) {
        prepare_lane_buckets(*lookup.rules, state->tables);
    }
    group->types = types_of_lanes(lookup, tables, instants, instant_lanes, state->groups_left > 1,
                                  &state->ahead);
    group->readings = readings_of_lanes(instant_lanes, by_type(tables.day_of_type, group->types),
                                        by_type(tables.second_of_type, group->types));
    state->span = span_around(*lookup.rules, instants[LANE_COUNT - 1]);
}

// Two records' last words, for two lanes' types, side by side.
ZTIME_TARGET_AVX512 inline __m512i tails_of(const lane_tables& tables, std::uint32_t first,
                                            std::uint32_t second) {
    const __m256i low =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.tail_of_type[first]));
    const __m256i high =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.tail_of_type[second]));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

template <bool streamed>
ZTIME_TARGET_AVX512 inline void store_line(void* to, __m512i line) {
    if (streamed) {
        _mm512_stream_si512(static_cast<__m512i*>(to), line);
    } else {
        _mm512_storeu_si512(to, line);
    }
}

// Record o*16..o*16+15 of sixteen tm records' words (14 each) lies in
// records o*16/14 and the next; each index takes its words from the pair.
struct record_lines {
    std::int32_t index[14][16];
    constexpr record_lines() : index() {
        for (int line = 0; line < 14; ++line) {
            const int start = line * 16 % 14;
            for (int k = 0; k < 16; ++k) {
                index[line][k] = start + k < 14 ? start + k : 16 + start + k - 14;
            }
        }
    }
};
constexpr record_lines RECORD_LINES;

// Stores a group's readings as sixteen tm records: 896 bytes.
template <bool streamed>
struct record_store {
    static constexpr std::size_t GROUP_BYTES = 896;
    static_assert(sizeof(tm) == 56 && offsetof(tm, tm_zone_name) == 40 &&
                      offsetof(tm, tm_utc_offset) == 48,
                  "a record is fourteen words: nine fields, a pad, the name, the offset, a pad");
    ZTIME_TARGET_AVX512 __attribute__((always_inline)) inline void operator()(
        const lane_tables& tables, const lane_group& lanes, char* out) const {
        const lane_readings& readings = lanes.readings;
        const bool shared = lanes.shared;
        const __m512i types = lanes.types;
        const std::uint32_t shared_type = std::uint32_t(_mm512_cvtsi512_si32(types));
        // The first eight words of each record (tm_sec to tm_yday),
        // transposed: half k of line k holds record k, and so on.
        const __m512i f0 = readings.second;
        const __m512i f1 = readings.minute;
        const __m512i f2 = readings.hour;
        const __m512i f3 = readings.mday;
        const __m512i f4 = _mm512_sub_epi32(readings.month, _mm512_set1_epi32(1));
        const __m512i f5 = _mm512_add_epi32(readings.years_from_1968, _mm512_set1_epi32(68));
        const __m512i f6 = readings.wday;
        const __m512i f7 = readings.yday;
        const __m512i t0 = _mm512_unpacklo_epi32(f0, f1);
        const __m512i t1 = _mm512_unpackhi_epi32(f0, f1);
        const __m512i t2 = _mm512_unpacklo_epi32(f2, f3);
        const __m512i t3 = _mm512_unpackhi_epi32(f2, f3);
        const __m512i t4 = _mm512_unpacklo_epi32(f4, f5);
        const __m512i t5 = _mm512_unpackhi_epi32(f4, f5);
        const __m512i t6 = _mm512_unpacklo_epi32(f6, f7);
        const __m512i t7 = _mm512_unpackhi_epi32(f6, f7);
        // u[k] lane L: words 0-3 of record 4L+k; u[4+k]: its words 4-7.
        const __m512i u[8] = {
            _mm512_unpacklo_epi64(t0, t2), _mm512_unpackhi_epi64(t0, t2),
            _mm512_unpacklo_epi64(t1, t3), _mm512_unpackhi_epi64(t1, t3),
            _mm512_unpacklo_epi64(t4, t6), _mm512_unpackhi_epi64(t4, t6),
            _mm512_unpacklo_epi64(t5, t7), _mm512_unpackhi_epi64(t5, t7),
        };
        const __m512i near_halves = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
        const __m512i far_halves = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
        // The last six words of a record (flag, pad, name, offset, pad) are
        // its type's.
        std::uint32_t lane_type[LANE_COUNT];
        __m512i shared_tail = _mm512_setzero_si512();
        if (shared) {
            shared_tail = _mm512_broadcast_i64x4(_mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(tables.tail_of_type[shared_type])));
        } else {
            _mm512_storeu_si512(lane_type, types);
        }
        __m512i record[16];
        for (unsigned k = 0; k < 4; ++k) {
            const __m512i near = _mm512_permutex2var_epi64(u[k], near_halves, u[4 + k]);
            const __m512i far = _mm512_permutex2var_epi64(u[k], far_halves, u[4 + k]);
            const __m512i near_tails =
                shared ? shared_tail : tails_of(tables, lane_type[k], lane_type[4 + k]);
            const __m512i far_tails =
                shared ? shared_tail : tails_of(tables, lane_type[8 + k], lane_type[12 + k]);
            record[k] = _mm512_shuffle_i64x2(near, near_tails, _MM_SHUFFLE(1, 0, 1, 0));
            record[4 + k] = _mm512_shuffle_i64x2(near, near_tails, _MM_SHUFFLE(3, 2, 3, 2));
            record[8 + k] = _mm512_shuffle_i64x2(far, far_tails, _MM_SHUFFLE(1, 0, 1, 0));
            record[12 + k] = _mm512_shuffle_i64x2(far, far_tails, _MM_SHUFFLE(3, 2, 3, 2));
        }
        // Fourteen whole lines of 64 bytes for the sixteen records.
        for (unsigned line = 0; line < 14; ++line) {
            const unsigned first = line * 16 / 14;
            const __m512i index = _mm512_loadu_si512(RECORD_LINES.index[line]);
            store_line<streamed>(out + line * 64, _mm512_permutex2var_epi32(record[first], index,
                                                                            record[first + 1]));
        }
    }
};

// Stores a group's readings as sixteen compact records: 256 bytes.
template <bool streamed>
struct fields_store {
    static constexpr std::size_t GROUP_BYTES = 256;
    ZTIME_TARGET_AVX512 __attribute__((always_inline)) inline void operator()(
        const lane_tables& tables, const lane_group& lanes, char* out) const {
        const lane_readings& readings = lanes.readings;
        __m512i offsets;
        __m512i type_words;
        if (lanes.shared) {
            const int type_index = _mm512_cvtsi512_si32(lanes.types);
            offsets = _mm512_set1_epi32(int(tables.offset_of_type[type_index]));
            type_words = _mm512_set1_epi32(int(tables.word_of_type[type_index]));
        } else {
            offsets = by_type(tables.offset_of_type, lanes.types);
            type_words = by_type(tables.word_of_type, lanes.types);
        }
        // The four words of local_fields, as fields_of_one packs them.
        const __m512i year = _mm512_add_epi32(readings.years_from_1968, _mm512_set1_epi32(1968));
        const __m512i w0 =
            _mm512_or_si512(_mm512_or_si512(year, _mm512_slli_epi32(readings.month, 16)),
                            _mm512_slli_epi32(readings.mday, 24));
        const __m512i w1 =
            _mm512_or_si512(_mm512_or_si512(readings.hour, _mm512_slli_epi32(readings.minute, 8)),
                            _mm512_or_si512(_mm512_slli_epi32(readings.second, 16),
                                            _mm512_slli_epi32(readings.wday, 24)));
        const __m512i w2 = _mm512_or_si512(readings.yday, type_words);
        const __m512i a = _mm512_unpacklo_epi32(w0, w1);
        const __m512i b = _mm512_unpackhi_epi32(w0, w1);
        const __m512i c = _mm512_unpacklo_epi32(w2, offsets);
        const __m512i d = _mm512_unpackhi_epi32(w2, offsets);
        // r_k lane L: record 4L+k.
        const __m512i r0 = _mm512_unpacklo_epi64(a, c);
        const __m512i r1 = _mm512_unpackhi_epi64(a, c);
        const __m512i r2 = _mm512_unpacklo_epi64(b, d);
        const __m512i r3 = _mm512_unpackhi_epi64(b, d);
        const __m512i s0 = _mm512_shuffle_i32x4(r0, r1, _MM_SHUFFLE(2, 0, 2, 0));  // 0 8 1 9
        const __m512i s1 = _mm512_shuffle_i32x4(r2, r3, _MM_SHUFFLE(2, 0, 2, 0));  // 2 10 3 11
        const __m512i s2 = _mm512_shuffle_i32x4(r0, r1, _MM_SHUFFLE(3, 1, 3, 1));  // 4 12 5 13
        const __m512i s3 = _mm512_shuffle_i32x4(r2, r3, _MM_SHUFFLE(3, 1, 3, 1));  // 6 14 7 15
        store_line<streamed>(out, _mm512_shuffle_i32x4(s0, s1, _MM_SHUFFLE(2, 0, 2, 0)));
        store_line<streamed>(out + 64, _mm512_shuffle_i32x4(s2, s3, _MM_SHUFFLE(2, 0, 2, 0)));
        store_line<streamed>(out + 128, _mm512_shuffle_i32x4(s0, s1, _MM_SHUFFLE(3, 1, 3, 1)));
        store_line<streamed>(out + 192, _mm512_shuffle_i32x4(s2, s3, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};

// Every group of a call read in turn and stored.
template <bool streamed, typename store_group>
ZTIME_TARGET_AVX512 void each_group(const type_lookup& lookup, lane_tables* tables,
                                    const time_t* instants, std::size_t groups, void* results) {
    lane_state state;
    state.lookup = &lookup;
    state.tables = tables;
    char* out = static_cast<char*>(results);
    const store_group store;
    for (std::size_t group = 0; group < groups;
         ++group, instants += LANE_COUNT, out += store_group::GROUP_BYTES) {
        state.groups_left = groups - group;
        lane_group lanes;
        read_group(&state, instants, _mm512_loadu_si512(instants), &lanes);
        store(*tables, lanes, out);
    }
    if (streamed) _mm_sfence();
}

}  // namespace

bool prepare_lane_tables(const zone_rules& rules, const char* const* names, lane_tables* tables) {
    if (!index_in_force(rules) || rules.type_count > LANE_TYPES) return false;
    std::memset(tables, 0, offsetof(lane_tables, buckets));
    tables->bucketed = false;
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        if (type.utc_offset < -2 * SECONDS_PER_DAY || type.utc_offset >= 2 * SECONDS_PER_DAY) {
            return false;
        }
        const std::int32_t whole_days =
            (type.utc_offset + 2 * SECONDS_PER_DAY) / SECONDS_PER_DAY - 2;
        tables->day_of_type[t] = std::uint32_t(whole_days + DAYS_FROM_1968_MARCH);
        tables->second_of_type[t] = std::uint32_t(type.utc_offset - whole_days * SECONDS_PER_DAY);
        tables->offset_of_type[t] = std::uint32_t(type.utc_offset);
        tables->word_of_type[t] = std::uint32_t(t) << 16 | std::uint32_t(type.is_dst) << 24;
        std::uint32_t* tail = tables->tail_of_type[t];
        tail[0] = std::uint32_t(type.is_dst);
        const char* name = names != nullptr ? names[t] : nullptr;
        std::memcpy(tail + 2, &name, sizeof name);
        tail[4] = std::uint32_t(type.utc_offset);
    }
    return true;
}

void prepare_lane_buckets(const zone_rules& rules, lane_tables* tables) {
    const auto word = [](time_t time, std::uint32_t before, std::uint32_t after) {
        return (time & LANE_WITHIN_BUCKET) | before << INDEX_BUCKET_BITS |
               after << (INDEX_BUCKET_BITS + 5);
    };
    fill_bucket_words(rules, word, std::uint32_t(1) << 31, tables->buckets);
    tables->bucketed = true;
}

void records_by_lanes(const type_lookup& lookup, lane_tables* tables, const time_t* instants,
                      std::size_t groups, tm* results, bool streamed) {
    if (streamed) {
        each_group<true, record_store<true>>(lookup, tables, instants, groups, results);
    } else {
        each_group<false, record_store<false>>(lookup, tables, instants, groups, results);
    }
}

void fields_by_lanes(const type_lookup& lookup, lane_tables* tables, const time_t* instants,
                     std::size_t groups, local_fields* results, bool streamed) {
    if (streamed) {
        each_group<true, fields_store<true>>(lookup, tables, instants, groups, results);
    } else {
        each_group<false, fields_store<false>>(lookup, tables, instants, groups, results);
    }
}

}  // namespace ztime

#endif  // ZTIME_VECTOR_CODE
