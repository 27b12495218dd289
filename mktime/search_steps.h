// The steps of mktime's search over any rule set a reader builds: the
// bisection, the daylight hunt, one pass, and the retry between types,
// each over the runs of zone/reading_runs.h. They give the literal
// algorithm's answers (support/literal_mktime.h) with a bounded cost; the
// argument for the bound is in retry_between_types.cpp, whose cost it is.
#ifndef ZTIME_MKTIME_SEARCH_STEPS_H
#define ZTIME_MKTIME_SEARCH_STEPS_H

#include <climits>
#include <cstdint>

#include "mktime/mktime.h"
#include "zone/reading_runs.h"
#include "zone/zone_rules.h"

namespace ztime {

// Leap corrections that a zone file can carry (32 bits): every reading then
// fits a tm, so every probe has a reading, and it compares as its key.
bool corrections_fit_int(const zone_rules& rules);

// Seconds from 1970-01-01 00:00:00 to a reading whose fields are in range
// (month 0-11, day within the month, hour 0-23, minute and second 0-59).
// For such readings the order of the counts is the order in which
// compare_broken_down ranks them.
std::int64_t reading_count(const tm& reading);

// The work (probes, runs and pairs looked at, in the units that
// retry_between_types.cpp sets out) past which a call that counts it gives
// up: its hunts find nothing more, its retry fails, its names stay as they
// stand. That file argues what a call costs within it, and which rule sets
// reach it.
constexpr long CALL_WORK_BUDGET = 200000;
// A step from one run to the next, in those units (a probe is one).
constexpr long RUN_STEP_WORK = 2;

inline bool over_budget(const long* work) { return work != nullptr && *work > CALL_WORK_BUDGET; }

// Sets names[is_dst] of a type, as a local conversion writes tzname.
inline void write_name(const zone_rules& rules, int type_index, char** names) {
    if (names == nullptr) return;
    const local_time_type& type = rules.types[type_index];
    names[type.is_dst] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
}

// ---- The bisection --------------------------------------------------------

// What the bisection over every instant found for a wanted count: the
// instant and its run, or, when its range closed without one, the nearest
// keys its probes met below and above twice the wanted count. Every wanted
// count whose double lies strictly between those two takes the same probes
// to the same end. probes: how many it made one by one.
struct bisection_outcome {
    bool found;
    time_t instant;
    reading_run run;
    std::int64_t key_below;
    std::int64_t key_above;
    int probes;
};

// The literal bisection for a wanted reading whose fields are in range,
// given as its count: its probes, their order and what they write to
// published_names (unless null) are the literal's; a probe's run is looked
// up only when it leaves the last one, and once the range lies inside one
// run the rest, which compares as plain instants there, is worked out.
bisection_outcome bisect(const reading_runs& runs, std::int64_t wanted_count,
                         char** published_names);

// ---- The daylight hunt ----------------------------------------------------

// The hunt's first pair of types whose probe reads the wanted count with the
// wanted flag, as the literal hunts from the bisection's match: types i from
// the last down with the flag, within each j from the last down without it,
// the probe matched + offset of j - offset of i (wrapping).
struct hunt_outcome {
    bool found;
    time_t instant;
    reading_run run;
    // With names: false when names_budget ran out before both were known
    // (each one written is the last of its kind all the same).
    bool names_complete = true;
};

// The types the hunt pairs, for one wanted flag: those with it in the
// hunt's order, and the offsets of those without it, sorted, each with the
// highest index that has it (the hunt meets that one first).
class hunt_types {
public:
    hunt_types(const zone_rules& rules, int wanted_is_dst);

    int with_flag_count() const { return with_count_; }
    int with_flag(int k) const { return with_[k]; }
    // The first type without the flag (in the hunt's order) whose offset
    // is offset, or -1.
    int without_flag_of(std::int32_t offset) const;
    bool empty() const { return with_count_ == 0 || without_count_ == 0; }
    // How many distinct offsets the types without the flag have, and the
    // least and greatest of them.
    int without_flag_count() const { return without_count_; }
    std::int32_t least_without() const { return without_offsets_[0]; }
    std::int32_t greatest_without() const { return without_offsets_[without_count_ - 1]; }

private:
    // Type indices in a byte each, as a transition names them.
    unsigned char with_[MAX_TYPES];
    int with_count_ = 0;
    std::int32_t without_offsets_[MAX_TYPES];
    unsigned char without_index_[MAX_TYPES];
    int without_count_ = 0;
};

// With published_names, every probe up to the one found writes as the
// literal's does (the probes are made one by one: at most type_count
// squared over four). Without, the instants that read the wanted count with
// the flag are found first among the runs within the offsets' spread, and
// only the pairs that could meet one of them are looked at.
// work, unless null, grows by the runs and probes looked at; the names take
// at most names_budget probes of the hunt's own.
hunt_outcome hunt_daylight(const reading_runs& runs, const hunt_types& types, time_t matched,
                           std::int64_t wanted_count, int wanted_is_dst, char** published_names,
                           long* work = nullptr, long names_budget = LONG_MAX);

// ---- A pass, and mktime's find ---------------------------------------------

// find_instant_pass and find_instant (as mktime.h's search_instant_pass and
// search_instant) over runs: published_names as the literal's probes leave
// it. A pass writes the caller's record only when it finds the instant.
// work, unless null, grows by the probes and runs looked at.
time_t pass_over_runs(const reading_runs& runs, tm* record, int* success, int carry_seconds,
                      char** published_names, long* work = nullptr);
time_t find_over_runs(const reading_runs& runs, tm* record, int* success, char** published_names,
                      long* work = nullptr);

// ---- The retry between types ----------------------------------------------

// make_instant's retry for a record whose find failed with tm_isdst 0 or 1,
// under a rule set with transitions. published_names holds what the find
// wrote; the retry adds what its pairs write (retry_between_types.cpp says
// where that is given up on a hostile rule set). table: the runs' table,
// or room for it, laid out (and put in use) where the retry needs it.
time_t retry_between_types(reading_runs& runs, run_table& table, tm* record,
                           char** published_names, long* work);

// make_instant, and the work it did (*work grows by every probe and run it
// looked at): for the tests that hold the work to the bound's argument.
time_t make_instant_counted(const instant_search& search, tm* record, long* work);

}  // namespace ztime

#endif  // ZTIME_MKTIME_SEARCH_STEPS_H
