// The rule set record: one zone's transitions, local time types,
// abbreviations and leap-second corrections, all inline. A record is copied
// by copying it; nothing in it points anywhere.
#ifndef ZTIME_ZONE_ZONE_RULES_H
#define ZTIME_ZONE_ZONE_RULES_H

#include <cstdint>

#include "ztime/ztime.h"

namespace ztime {

// The limits are build options (ZTIME_MAX_TRANSITIONS, ZTIME_MAX_TYPES,
// ZTIME_MAX_LEAPS), the same for every target of a build; the firmware
// profile sizes them to the system's zones (Asia/Hebron's 314 transitions
// from 1970 to 2106 the most, 20 types, 27 leap records in right/), and the
// embedded table's generator refuses a zone that passes one, naming it.
#ifndef ZTIME_MAX_TRANSITIONS
#define ZTIME_MAX_TRANSITIONS 1200
#endif
#ifndef ZTIME_MAX_TYPES
#define ZTIME_MAX_TYPES 256
#endif
#ifndef ZTIME_MAX_LEAPS
#define ZTIME_MAX_LEAPS 50
#endif
constexpr int MAX_TRANSITIONS = ZTIME_MAX_TRANSITIONS;
// A transition names its type in one unsigned byte, so 256 is the format's
// own bound; today's files carry up to 18 types (local mean time and every
// historical offset), and the footer merge needs room for two more.
constexpr int MAX_TYPES = ZTIME_MAX_TYPES;
static_assert(MAX_TYPES >= 3 && MAX_TYPES <= 256, "a type index is a byte");
// Bytes of abbreviation text a zone file may bring; abbrevs holds one more
// for the NUL that the reader puts after it.
constexpr int MAX_ABBREV_CHARS = 50;
constexpr int MAX_LEAPS = ZTIME_MAX_LEAPS;

struct local_time_type {
    int utc_offset;    // seconds east of UTC
    int is_dst;        // 0 or 1; also the index into tzname
    int abbrev_index;  // byte index into abbrevs
    int is_std;        // transitions into this type were given in standard time
    int is_ut;         // transitions into this type were given in UT
};

// The transition index: for each bucket of 2^21 instants (24.3 days), the
// first transition at or after the bucket's start, so a lookup is a shift, a
// load and a step or two. 2^21 is the smallest bucket whose 2048 entries (plus
// one past the end) fit beside the rest of the record in a zone value's
// 16384 bytes. Today's zones have at most two transitions in a bucket and
// most buckets none, so the step after the load is rarely taken.
constexpr int INDEX_BUCKET_BITS = 21;
constexpr int INDEX_BUCKETS = 1 << (32 - INDEX_BUCKET_BITS);

struct transition_index {
    // transition_count when the index was built from transitions that
    // ascend; anything else (a record changed or copied in since, times out
    // of order) never equals it, and lookups then search the transitions.
    int indexed_count;
    // Over every type of the record, which covers those a lookup can find:
    // the extreme offsets, and bit d set when none has is_dst d. All zero
    // is right for a record that is all zero.
    int min_offset;
    int max_offset;
    int missing_flags;
    // One entry past the last bucket ends it; the builder writes sixteen
    // entries at a time, so the array has room for fifteen more.
    std::uint16_t first_at_or_after[INDEX_BUCKETS + 16];
};

struct leap_record {
    time_t leap_time;         // the instant from which the record applies
    std::int64_t correction;  // total leap seconds in force from then on
};

// A record that a builder reports as built has its counts within the limits,
// every transition type below type_count, flags 0 or 1, every abbreviation
// NUL-terminated inside abbrevs, default_type below type_count and
// transition_times ascending as unsigned values. A record whose bytes are
// all zero is UTC with an empty abbreviation.
struct zone_rules {
    int leap_count;
    int transition_count;
    int type_count;
    int abbrev_length;  // bytes of abbrevs in use, NULs included
    time_t transition_times[MAX_TRANSITIONS];
    unsigned char transition_types[MAX_TRANSITIONS];
    local_time_type types[MAX_TYPES];
    char abbrevs[MAX_ABBREV_CHARS + 1];
    leap_record leaps[MAX_LEAPS];
    int default_type;  // the type before the first transition, or always
    // 1 when transition 0 is the last one before 1970 moved to instant 0 by
    // the reader, not a change at that instant; 0 otherwise.
    int start_moved;
    transition_index index;  // built by index_transitions, last of every builder
};

}  // namespace ztime

#endif  // ZTIME_ZONE_ZONE_RULES_H
