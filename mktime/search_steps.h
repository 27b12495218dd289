// The steps of one pass of mktime's search, which the retry between types
// takes one at a time to share what the pairs of types have in common.
#ifndef ZTIME_ZONE_INSTANT_PASSES_H
#define ZTIME_ZONE_INSTANT_PASSES_H

#include <cstdint>

#include "mktime/mktime.h"
#include "zone/zone_rules.h"

namespace ztime {

// A leap record that corrects nothing leaves every reading as it was, so a
// rule set whose records all correct by 0 reads as one without them.
bool leaps_correct(const zone_rules& rules);

// Leap corrections that a zone file can carry (32 bits): every reading then
// fits a tm, so every probe has a reading, and it is a count.
bool corrections_fit_int(const zone_rules& rules);

// How far leap records can move a reading: the reading of x under offset o
// counts x + o - correction, correction within min..max (0 included), and
// the second of an inserted run shows up to max_hit more.
struct leap_spread {
    std::int64_t min_correction;
    std::int64_t max_correction;
    int max_hit;
};
leap_spread spread_of(const zone_rules& rules);

// Seconds from 1970-01-01 00:00:00 to a reading whose fields are in range
// (month 0-11, day within the month, hour 0-23, minute and second 0-59).
// For such readings the order of the counts is the order in which
// compare_broken_down ranks them.
std::int64_t reading_count(const tm& reading);

// What the bisection and the daylight hunt found for a wanted reading.
struct found_instant {
    // The wanted reading's date in days from 1970-01-01.
    std::int64_t wanted_days;
    time_t t;
    time_t match;    // the sole match, when settled
    int settled;     // the bisection ended on a sole match of type match_type
    int match_type;
    // The bisection compared counts (as every record with corrections of a
    // file's size does): when it met no match, every wanted count whose
    // double lies strictly between these two, the nearest readings its
    // probes made below and above the wanted one in half seconds, takes
    // the same probes to the same end.
    int counted;
    int bisection_missed;
    std::int64_t reading_below;
    std::int64_t reading_above;
};

// The bisection and, for a requested flag the match lacks, the daylight
// hunt, for a wanted reading whose fields normalize_for_search brought into
// range. False when either finds nothing. Writes published_names as every
// probe's local reading would.
bool find_reading(const instant_search& search, const tm& wanted, found_instant* found);

// The rest of the pass: the set-aside seconds added back, the reading of
// the instant into record, *success set when that reading fits a tm.
time_t finish_pass(const instant_search& search, const found_instant& found, int set_aside,
                   tm* record, int* success);

// For the daylight hunt from t, which looks for an instant that reads
// wanted_count with the wanted flag: whether it is known to find none
// (for many pairs of types only; a few are simply tried), and tzname as
// its probes would leave it then.
bool hunt_is_vain(const zone_rules& rules, std::int64_t wanted_count, int wanted_is_dst);
void publish_vain_hunt(const zone_rules& rules, char** published_names, time_t t,
                       int wanted_is_dst);

// make_instant's retry between types, for a record whose search failed with
// tm_isdst 0 or 1 under a rule set with transitions, an index in force and
// leap corrections of 32 bits; tzname as the first search left it.
time_t retry_between_types(const instant_search& search, tm* record);

// For each flag, the first and last instants at which a type with it is in
// force (first > last when none is): no probe outside writes that flag.
struct flag_reach {
    std::int64_t first[2] = {INT64_MAX, INT64_MAX};
    std::int64_t last[2] = {INT64_MIN, INT64_MIN};
};
flag_reach flag_reach_of(const zone_rules& rules);

// Whether a search for wanted_count (a pass's bisection and daylight hunt,
// a failed one: no final reading) may write a tzname entry whose bit is set
// in needed. False only when it certainly writes none: its bisection ends
// on a sole match whose probes outside the match's span, and the hunt's
// reach around it, all miss the reach of every needed flag.
bool search_may_write(const zone_rules& rules, const flag_reach& reach, std::int64_t wanted_count,
                      int wanted_is_dst, int needed);

}  // namespace ztime

#endif  // ZTIME_ZONE_INSTANT_PASSES_H
