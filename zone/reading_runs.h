// A rule set's instants as runs over which a reading rises with the instant:
// within a run one type is in force and one leap correction, so the local
// count of instant x (x + offset - correction) rises one by one; the instant
// of an inserted leap second, whose reading shows second 60 or more, is a
// run of its own. What to_local reads at an instant is what its run reads
// there, for every rule set a builder makes: the spans are those of the
// type lookup (transition_index.h: in order or not), the corrections those
// of the newest leap record at or before the instant, as split_instant
// takes them (records in any order).
//
// mktime's search and the civil lookup work over runs, so that neither a
// record out of order nor leap records of any size change what they cost.
#ifndef ZTIME_ZONE_READING_RUNS_H
#define ZTIME_ZONE_READING_RUNS_H

#include <cstdint>

#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

// From start on, the newest leap record in force gives correction; at start
// itself, an inserted second (or a run of them) shows hit more than 59
// (0: none).
struct leap_era {
    std::uint32_t start;
    int hit;
    std::int64_t correction;
};

struct reading_run {
    std::uint64_t start;
    std::uint64_t end;  // one past the last
    int type_index;
    std::int64_t correction;
    int hit;  // as leap_era's: the run is the one instant start
    int position = -1;  // in the run_table it came from, -1 for none
};

class run_table;

class reading_runs {
public:
    // The eras are sorted out of the leap records once; a call that
    // converts many instants makes one of these.
    explicit reading_runs(const zone_rules& rules);

    // Lookups from here on through table, built over these runs (for a call
    // that makes thousands of them).
    void use(const run_table* table) { table_ = table; }
    const run_table* table() const { return table_; }

    // From here on *work, unless null, grows with every run looked up, by
    // what the lookup costs in mktime's units of work (a probe or a pair
    // looked at is one): TABLE_LOOKUP_WORK through the table, else
    // LOOKUP_WORK (a binary search over the times, and over the eras).
    static constexpr long TABLE_LOOKUP_WORK = 4;
    static constexpr long LOOKUP_WORK = 10;
    void count_lookups(long* work) { work_ = work; }

    const zone_rules& rules() const { return rules_; }
    reading_run run_at(time_t instant) const;
    // The run that begins where run ends; false after the last.
    bool next(reading_run* run) const;

    // At least how many runs the instants first .. first + width (wrapping
    // past the range's end) hold, or more: a cost to weigh, not a count.
    int runs_between(time_t first, std::uint32_t width) const;

    // Whether some leap record corrects: else every run's correction is 0
    // and no second is inserted.
    bool corrects() const { return corrects_; }
    // Whether every correction fits 32 bits, so every reading fits a tm.
    bool corrections_fit() const { return corrections_fit_; }
    int era_count() const { return era_count_; }
    const leap_era& era(int index) const { return eras_[index]; }

    // The key of instant (inside run) that compares as its reading compares
    // with a wanted reading whose seconds are 0-59, counted in half seconds
    // against twice the wanted count: twice the local count; on an inserted
    // second shown within its minute, twice the count it shows; past the
    // minute (60, 61, ...), the odd key between its second 59 and the next
    // minute.
    std::int64_t key(const reading_run& run, time_t instant) const {
        const std::int64_t count =
            std::int64_t(instant) + rules_.types[run.type_index].utc_offset - run.correction;
        if (run.hit == 0) return 2 * count;
        const std::int64_t second = ((count % 60) + 60) % 60;
        return second + run.hit <= 59 ? 2 * (count + run.hit) : 2 * (count - second + 59) + 1;
    }

    // The local count of an instant of a run without an inserted second less
    // the instant: the instant that reads count in it is count - shift.
    std::int64_t shift(const reading_run& run) const {
        return std::int64_t(rules_.types[run.type_index].utc_offset) - run.correction;
    }

private:
    int era_index_at(time_t instant) const;
    reading_run run_looked_up(time_t instant) const;

    const zone_rules& rules_;
    const run_table* table_ = nullptr;
    long* work_ = nullptr;
    leap_era eras_[MAX_LEAPS + 1];
    int era_count_;
    bool corrects_;
    bool corrections_fit_;
};

// The runs laid out once, for a rule set whose own lookup is slow (times out
// of order: a binary search with bounds; leap records: the eras' search on
// top): their starts in order, a coarse index over them by the top eight
// bits of the instant, and each run's type and era. A lookup is then a
// load and a short search. At most RUNS_MAX runs: the spans between
// transitions, cut at each era, and the instant of each inserted second.
constexpr int RUNS_MAX = (MAX_TRANSITIONS + 1) + MAX_LEAPS + MAX_LEAPS;

class run_table {
public:
    // Laid out by build, when a search finds it needs the table: until then
    // it holds nothing, and costs nothing but its room.
    run_table() = default;
    explicit run_table(const reading_runs& runs) { build(runs); }
    void build(const reading_runs& runs);
    reading_run run_at(time_t instant) const;
    // The position of the run that holds instant.
    int position_of(time_t instant) const;
    // The run at a position of the table (0 to count() - 1).
    reading_run run(int position) const {
        const leap_era& era = runs_->era(eras_[position]);
        const std::uint64_t end = position + 1 < count_ ? starts_[position + 1] : SPAN_INSTANT_COUNT;
        const int hit = era.hit != 0 && starts_[position] == era.start ? era.hit : 0;
        return reading_run{starts_[position], end, types_[position], era.correction, hit, position};
    }
    int count() const { return count_; }

private:
    static constexpr int BUCKET_BITS = 24;
    static constexpr int BUCKETS = 1 << (32 - BUCKET_BITS);

    const reading_runs* runs_ = nullptr;
    int count_ = 0;
    std::uint32_t starts_[RUNS_MAX];
    unsigned char types_[RUNS_MAX];
    unsigned char eras_[RUNS_MAX];
    // The run that holds each bucket's first instant, and one past the last.
    std::uint16_t first_in_bucket_[BUCKETS + 1];
};

}  // namespace ztime

#endif  // ZTIME_ZONE_READING_RUNS_H
