// Local readings and transitions as peers of the zone libraries see them:
// every answer of a civil time (one instant, none in a gap, two in a fold)
// and the transitions around an instant, over a rule set passed in. Both
// follow what to_local reads, on every rule set a builder makes, its times
// in order or not and its leap records of any size: an instant's type is
// the type lookup's (transition_index.h), its correction split_instant's.
//
// A transition is an instant whose type reads differently from the type of
// the instant before: another offset, daylight flag or abbreviation. An
// entry of the record that changes none of them is not one. Before the
// range the default type is in force, or the type of the entry the reader
// made at instant 0 from the last transition before 1970
// (zone_rules::start_moved), which is then no transition. Leap records
// make no transitions. A local
// reading is the instant plus the offset less the leap seconds inserted by
// then, as the local conversion shows it with its fields carried; an
// inserted second that shows second 60 or more (hh:mm:60) is named only by
// a reading of that second, which otherwise carries into the next minute.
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
    // before it. repeated: pre, trans, post in ascending order. Where a
    // hostile record makes one reading occur more than twice, pre is the
    // first instant that reads it and post the last, trans the end of pre's
    // run of alike readings (its type and correction); where the readings
    // jump over one more than once, skipped gives the first jump.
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

// The answers of a local reading given as civil_seconds; second, the
// reading's tm_sec, names an inserted second that shows it when it is 60 or
// more.
civil_answer look_up_civil(const zone_rules& rules, std::int64_t local_seconds, int second = 0);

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
// 1 with *found set, or 0 when there is none in the range. type_before is
// the type in force at the instant before the transition, type_after the
// one at it.
int next_transition(const zone_rules& rules, time_t instant, transition_answer* found);
int previous_transition(const zone_rules& rules, time_t instant, transition_answer* found);

// Whether two types of the rule set read alike: the same offset, daylight
// flag and abbreviation text.
bool same_reading_type(const zone_rules& rules, int first, int second);

}  // namespace ztime

#endif  // ZTIME_ZONE_CIVIL_LOOKUP_H
