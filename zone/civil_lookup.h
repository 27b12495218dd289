// Local readings and transitions as peers of the zone libraries see them:
// every answer of a civil time (one instant, none in a gap, two in a fold)
// and the transitions around an instant, over a rule set passed in.
//
// A transition here is a change of offset, daylight flag or abbreviation:
// an entry of the record that changes none of them is not one, and neither
// is the entry at instant 0 that the reader made from the last transition
// before 1970 (zone_rules::start_moved): its type is taken as in force from
// before the range on. A local reading is the instant plus the offset less
// the leap seconds inserted by then, as the local conversion makes it; an
// inserted second itself (hh:mm:60) is not looked up: its reading carries
// into the next minute.
#ifndef ZTIME_ZONE_CIVIL_LOOKUP_H
#define ZTIME_ZONE_CIVIL_LOOKUP_H

#include <cstdint>
#include <optional>

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

enum class civil_answer_kind { unique, skipped, repeated };

// Instants are seconds from 1970 as signed 64-bit counts: a reading near the
// ends of the range may have answers outside it.
struct civil_answer {
    civil_answer_kind kind;
    // unique: all three the one instant. skipped: pre (under the offset
    // before the transition) lies after trans, post (under the offset after)
    // before it. repeated: pre, trans, post in ascending order.
    std::int64_t pre;
    std::int64_t trans;
    std::int64_t post;
    int type_before;  // indices into rules.types; both the same when unique
    int type_after;
};

// The seconds from 1970-01-01 00:00:00 of a reading's fields (tm_year from
// 1900, tm_mon from 0, tm_mday from 1; tm_isdst, tm_wday and tm_yday are
// not read), every field outside its range carried by plain calendar
// arithmetic: second 90 is the next minute, month 12 the next January.
std::int64_t civil_seconds(const tm& reading);

// The answers of a local reading given as civil_seconds.
civil_answer look_up_civil(const zone_rules& rules, std::int64_t local_seconds);

// The instant choice takes of an answer: nothing when it rejects the
// reading, the instant lies outside the range, or choice is none of
// civil_choice's values.
std::optional<time_t> chosen_instant(const civil_answer& answer, civil_choice choice);

struct transition_answer {
    time_t instant;
    int type_before;
    int type_after;
};

// The first transition after instant, or the last one before it (strictly):
// 1 with *found set, or 0 when there is none in the range.
int next_transition(const zone_rules& rules, time_t instant, transition_answer* found);
int previous_transition(const zone_rules& rules, time_t instant, transition_answer* found);

// Whether two types of the rule set read alike: the same offset, daylight
// flag and abbreviation text.
bool same_reading_type(const zone_rules& rules, int first, int second);

}  // namespace ztime

#endif  // ZTIME_ZONE_CIVIL_LOOKUP_H
