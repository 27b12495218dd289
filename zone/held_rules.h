// The rule set's held form: one relocatable block of bytes, sized to its
// zone, that a zone_rules record packs into and unpacks from. Nothing in a
// block points anywhere: every array lies at an offset from the block's
// start that its header gives, so a block is copied with memcpy of its size
// and read wherever it lies, given a start aligned to 4 bytes.
//
// Two forms. Expanded: every transition of the record and its transition
// index, so a lookup is a shift, a load and a step, as over zone_rules.
// Kept: the trailing regular years held as a rule pair (two rule dates a
// year) instead of their transitions, no index; an instant before the
// rule's first change takes the binary search over the explicit
// transitions, one after it the changes of its year from the rule.
//
// The layout, each array at the offset its header field names:
//
//   held_rules             the header, 40 bytes
//   times                  time_t[transition_count], the explicit transitions
//   types                  held_type[type_count]
//   rule                   held_rule, when rule_first_year is not 0
//   index                  uint16[bucket_count + 1], when bucket_count is not 0
//   transition types       uint8[transition_count]
//   abbreviations          abbrev_bytes of the record's text, NULs included
//   leap records           12 bytes each: uint32 time, int64 correction (memcpy)
//
// and the block's size a multiple of 4, so blocks laid end to end stay
// aligned.
#ifndef ZTIME_ZONE_HELD_RULES_H
#define ZTIME_ZONE_HELD_RULES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zone/rule_dates.h"
#include "zone/zone_rules.h"

namespace ztime {

enum class held_form : std::uint8_t { expanded = 0, kept = 1 };

struct held_type {
    std::int32_t utc_offset;
    std::uint8_t is_dst;
    std::uint8_t abbrev_index;
    std::uint8_t std_ut;  // is_std | is_ut << 1
    std::uint8_t unused;  // 0
};

// A rule_date in eight bytes.
struct held_rule_date {
    std::int32_t time_of_day;
    std::uint16_t day;
    std::uint8_t kind;
    std::uint8_t month_week;  // month << 3 | week
};

// The trailing rule: in every year from the header's rule_first_year
// through 2106, the change into each slot's type on its date, given on the
// clock of the other slot's type (the TZ-string expansion's arithmetic:
// daylight time starts on the standard clock and ends on the daylight
// one). The changes it speaks for are those from first_change on, up to
// the last instant of the range. A zone file's own regular years and its
// footer's name different types of the same offsets: a change from
// late_from on takes its slot's late type, one before it the early type.
struct held_rule {
    held_rule_date dates[2];
    time_t first_change;
    time_t late_from;
    std::uint8_t early_types[2];
    std::uint8_t late_types[2];
};

// The header, at the block's start. Counts and the default type are the
// record's; transition_count counts the explicit transitions only.
struct held_rules {
    std::uint16_t size;  // of the whole block, a multiple of 4
    std::uint16_t times_at;
    std::uint16_t types_at;
    std::uint16_t rule_at;
    std::uint16_t index_at;
    std::uint16_t transition_types_at;
    std::uint16_t abbrevs_at;
    std::uint16_t leaps_at;
    std::uint16_t transition_count;
    std::uint16_t type_count;
    std::uint16_t bucket_count;     // 0: no index, lookups search
    std::uint16_t rule_first_year;  // 0: no trailing rule
    std::uint8_t leap_count;
    std::uint8_t abbrev_length;  // as the record's
    std::uint8_t abbrev_bytes;   // held: abbrev_length and the NUL after, within abbrevs
    std::uint8_t default_type;
    std::uint8_t start_moved;
    std::uint8_t bucket_shift;
    std::uint8_t missing_flags;  // as transition_index's, over every type
    std::uint8_t form;           // a held_form
    std::int32_t min_offset;     // over every type, as transition_index's
    std::int32_t max_offset;
};

constexpr int HELD_LEAP_SIZE = 12;

// ---- Accessors: an offset added to the block's address -------------------

inline const unsigned char* held_bytes(const held_rules& block) {
    return reinterpret_cast<const unsigned char*>(&block);
}

inline const time_t* held_times(const held_rules& block) {
    return reinterpret_cast<const time_t*>(held_bytes(block) + block.times_at);
}

inline const unsigned char* held_transition_types(const held_rules& block) {
    return held_bytes(block) + block.transition_types_at;
}

inline const held_type* held_types(const held_rules& block) {
    return reinterpret_cast<const held_type*>(held_bytes(block) + block.types_at);
}

inline local_time_type held_local_type(const held_rules& block, int type_index) {
    const held_type& type = held_types(block)[type_index];
    return local_time_type{type.utc_offset, type.is_dst, type.abbrev_index, type.std_ut & 1,
                           type.std_ut >> 1};
}

inline const char* held_abbrevs(const held_rules& block) {
    return reinterpret_cast<const char*>(held_bytes(block) + block.abbrevs_at);
}

inline leap_record held_leap(const held_rules& block, int k) {
    const unsigned char* at = held_bytes(block) + block.leaps_at + HELD_LEAP_SIZE * k;
    leap_record leap;
    std::memcpy(&leap.leap_time, at, 4);
    std::memcpy(&leap.correction, at + 4, 8);
    return leap;
}

// Null when the block carries no index.
inline const std::uint16_t* held_index(const held_rules& block) {
    if (block.bucket_count == 0) return nullptr;
    return reinterpret_cast<const std::uint16_t*>(held_bytes(block) + block.index_at);
}

// Null when the block holds no trailing rule.
inline const held_rule* held_trailing_rule(const held_rules& block) {
    if (block.rule_first_year == 0) return nullptr;
    return reinterpret_cast<const held_rule*>(held_bytes(block) + block.rule_at);
}

inline rule_date held_date(const held_rule_date& date) {
    return rule_date{date.kind, date.day, date.month_week & 7, date.month_week >> 3,
                     date.time_of_day};
}

// ---- Building and taking apart ---------------------------------------------

// What a pack did: packed; room_short, storage untouched; misaligned (the
// storage does not start on 4 bytes); not_built, when the record breaks what
// a builder leaves (a count past its limit, a type number, flag or
// abbreviation out of range). size: the bytes the block takes (also when
// room is short), 0 when not built.
enum class pack_status : std::uint8_t { packed, room_short, misaligned, not_built };

struct pack_result {
    pack_status status;
    std::size_t size;
};

// The bytes rules' block takes in form; 0 when not built. For kept, the
// trailing rule is found as pack_rules finds it.
std::size_t held_block_size(const zone_rules& rules, held_form form);

// Writes rules' block in form to storage, which has room bytes. Kept finds
// the trailing rule in the transitions themselves: from the end, the
// longest run that alternates between two types (a zone file's years and
// its footer's may name two pairs of the same offsets) and that two rule
// dates, Mm.w.d, Jn or n each with a time of day, regenerate exactly, year
// by year through 2106, every change of the run compared. A record whose
// times do not ascend, or with no such run worth its bytes, is kept with
// every transition explicit.
pack_result pack_rules(const zone_rules& rules, held_form form, void* storage, std::size_t room);

// The block back into the whole record: the explicit transitions, those of
// the trailing rule regenerated, and the index built as every builder
// builds it (an expanded block's copied). Every field a conversion reads
// equals the record's the block was packed from. 0, or -1 for a block
// whose counts pass the record's limits.
int unpack_rules(const held_rules& block, zone_rules* rules);

// ---- The type in force ------------------------------------------------------

// For a block with an index: how many transitions lie at or before instant.
inline int held_transitions_through(const held_rules& block, time_t instant) {
    const std::uint16_t* first = held_index(block) + (instant >> block.bucket_shift);
    const time_t* times = held_times(block);
    int lo = first[0];
    int hi = first[1];
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        bool later = times[mid] > instant;
        hi = later ? mid : hi;
        lo = later ? lo : mid + 1;
    }
    return lo;
}

// The lookup of a block without an index: type_index_by_search's over the
// explicit transitions, and after the trailing rule's first change, the
// rule's.
int held_type_index_searched(const held_rules& block, time_t instant);

// The type in force at instant, as type_index_at finds it in the record the
// block was packed from.
inline int held_type_index_at(const held_rules& block, time_t instant) {
    if (block.bucket_count == 0) return held_type_index_searched(block, instant);
    const int through = held_transitions_through(block, instant);
    return through == 0 ? block.default_type : held_transition_types(block)[through - 1];
}

}  // namespace ztime

#endif  // ZTIME_ZONE_HELD_RULES_H
