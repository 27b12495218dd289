// The rule set record: one zone's transitions, local time types,
// abbreviations and leap-second corrections, all inline. A record is copied
// by copying it; nothing in it points anywhere.
#ifndef ZTIME_ZONE_ZONE_RULES_H
#define ZTIME_ZONE_ZONE_RULES_H

#include <cstdint>

#include "ztime/ztime.h"

namespace ztime {

constexpr int MAX_TRANSITIONS = 1200;
// A transition names its type in one unsigned byte, so 256 is the format's
// own bound; today's files carry up to 18 types (local mean time and every
// historical offset), and the footer merge needs room for two more.
constexpr int MAX_TYPES = 256;
// Bytes of abbreviation text a zone file may bring; abbrevs holds one more
// for the NUL that the reader puts after it.
constexpr int MAX_ABBREV_CHARS = 50;
constexpr int MAX_LEAPS = 50;

struct local_time_type {
    int utc_offset;    // seconds east of UTC
    int is_dst;        // 0 or 1; also the index into tzname
    int abbrev_index;  // byte index into abbrevs
    int is_std;        // transitions into this type were given in standard time
    int is_ut;         // transitions into this type were given in UT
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
};

}  // namespace ztime

#endif  // ZTIME_ZONE_ZONE_RULES_H
