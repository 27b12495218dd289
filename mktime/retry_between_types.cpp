// mktime's retry between types: for a requested flag its search could not
// meet, the time moved by the difference between the offsets of a listed
// type with the flag and one without, newest types first, each pair a
// whole search (two passes). The literal retry runs up to 128 x 128 pairs,
// each pass a bisection and a daylight hunt over up to 128 x 128 pairs of
// types: seconds on a hostile file. This gives its answers, instant, record
// and tzname, at a bounded cost.
//
// How a call is bounded. A call counts its work (search_steps.h): a probe,
// a pair or a run looked at, a step of a list's search is a unit; a run
// looked up costs 4 through the runs' table and 10 without it
// (reading_runs.h), a step to the next run 2, the counts of a readable
// interval worked out 2. The weights follow what each costs on this
// machine, so that a unit is a few nanoseconds whatever its kind. Every
// loop of the search that can run past a few hundred units checks the
// count, and past CALL_WORK_BUDGET (200,000) the call gives up: its hunts
// find nothing more, its retry fails as after its last pair, tzname keeps
// what it holds. Outside the count are only steps bounded by the record's
// limits, each done once or twice a call: the eras (50 records sorted),
// the runs' table (1301 runs), the types sorted for a hunt (256 log 256),
// the retry's lists. So a call costs at most the budget's units, one
// hunt's row or one list's look past it, and those steps: at most 0.84 ms
// here at the most any heavy call has spent a unit (4.2 ns, with those
// steps; 1.9 ns at the budget itself), and measured, at most 0.43 ms
// (bench/worst_case_bench.cpp and the tests' hostile zones).
//
// Why the budget is not reached on the files met so far (the answers are
// then the literal's). Let R be the runs of the rule set, at most 1301
// (1201 spans of types, cut at 50 leap records, and the instants of their
// inserted seconds), and h the pairs of types of the two flags, at most
// 128 x 128. A bisection makes at most 35 probes. A hunt without names
// walks the runs within the offsets' spread of the wanted count, at most
// R, and looks for at most 32 candidates in each row, or tries the pairs
// one by one where those would cost more: at most 2h. Its names look at
// most h probes further. A retry whose literal cost (its pairs' searches
// at most) is under LITERAL_RETRY_PROBES is run as written; real zones
// stay far below (New York: 6 pairs of 5 types). Otherwise:
//
// 1. Every pair's outcome is found without running its search. Its first
//    pass searches one of at most 62 readings (its seconds are set aside
//    unless they stay within 0..59): each searched once. Its second pass
//    searches the asked count plus the pair's adjustment, with the retried
//    flag. That search can only succeed on a count some instant reads with
//    the flag (the readable counts: one sorted list, built once from the
//    runs); and without leap corrections it always succeeds on such a count
//    unless its bisection closes on nothing (then the pair of types of that
//    instant and of the match moves the match onto it, so the hunt meets
//    it). A bisection that closes on nothing does so for every count
//    between the nearest keys its probes met, and it closes next to one
//    upward jump of the readings (a boundary of two runs), with one such
//    range of counts for each jump: every range is kept, and a count inside
//    one is known to fail. So the second passes run at most one bisection
//    per boundary, plus one for each pair of the first type that succeeds
//    (at most 128), and the rest of the 16,384 pairs cost a look in two
//    sorted lists, walked in order of the counts for each first type.
//    Without leap corrections: at most 62 + 1301 + 128 bisections, 2 hunts
//    for an instant, and 16,384 looks.
//
// 2. With leap corrections, an instant that reads the count with the flag
//    may lie out of every pair's reach (its correction differs from the
//    match's), so a pass whose bisection met the other flag takes its hunt
//    (the instants found, then the pairs that could reach them). Those cost
//    a hunt each, for each pair: past WORK_BUDGET of them the retry gives
//    up and fails, as it would after its last pair. Only hostile leap
//    records get there: corrections that differ across the folds of the
//    readings by more than the offsets' spread, over hundreds of types.
//
// 3. tzname: the literal retry leaves each entry naming the last probe of
//    its kind over all pairs tried. The successful pair's search is run
//    again with its writes; an entry it does not write comes from the pairs
//    before it, whose searches (with their writes) are run from the last
//    back until both entries are known. Each costs a bisection and at most
//    one hunt with names; past NAMES_BUDGET an entry still unknown keeps what
//    the search before the retry left (a hostile zone only, whose last few
//    hundred pairs never probe a type of that kind).
//
// The most work a call needed over the hostile zones of support/ and
// thousands of drawn hostile files is about 160,000 units (256 types,
// 1000 transitions in any order, leap records of hours). The layout built
// to need the most, 128 types of each flag over 1200 transitions, each
// daylight run one second between standard runs, asked in a gap
// (pairs_apart_128), needs 167,000, and asked a few seconds into the gaps
// next to the daylight seconds up to 199,000 (0.55 ms): the budget is set
// just above what the worst layout known needs, and the call's time at it
// is still under the millisecond.
#include <climits>
#include <cstdint>
#include <cstring>

#include "mktime/search_steps.h"
#include "zone/local_reading.h"

namespace ztime {

namespace {

// Probes of a retry run as written, pair by pair, above which it is run as
// above instead: real zones stay far below (New York: 6 pairs of 5 types).
constexpr long LITERAL_RETRY_PROBES = 8000;
// The work past which a retry over leap corrections gives up (point 2), and
// the probes past which tzname's replay does (point 3).
constexpr long WORK_BUDGET = 60000;
constexpr long NAMES_BUDGET = 30000;

bool fits_int(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

// floor(key / 2): the count of a half-second key, rounded down.
std::int64_t floor_half(std::int64_t key) { return key >= 0 ? key / 2 : -((1 - key) / 2); }

// The types of the transitions, newest first, each once, split by flag.
struct listed_types {
    unsigned char with_flag[MAX_TYPES];  // the asked flag: the pair's first type
    int with_count = 0;
    unsigned char without_flag[MAX_TYPES];
    int without_count = 0;

    listed_types(const zone_rules& rules, int flag) {
        bool seen[MAX_TYPES] = {};
        for (int k = rules.transition_count - 1; k >= 0; --k) {
            const int type = rules.transition_types[k];
            if (seen[type]) continue;
            seen[type] = true;
            if (rules.types[type].is_dst == flag) {
                with_flag[with_count++] = static_cast<unsigned char>(type);
            } else {
                without_flag[without_count++] = static_cast<unsigned char>(type);
            }
        }
    }
};

// Intervals of counts within a window of at most 2^40 counts, two 40-bit
// offsets from its start in ten bytes (the low 32 bits of each apart from
// the high 8): the window of a retry's counts is at most 2^34 wide, and the
// room these lists take is most of the retry's stack.
class packed_intervals {
public:
    void reset(std::int64_t base) {
        base_ = base;
        count_ = 0;
    }
    int count() const { return count_; }
    bool full(int capacity) const { return count_ >= capacity; }
    std::int64_t first(int k) const {
        return base_ + std::int64_t(std::uint64_t(entries_[k].first_high) << 32 | entries_[k].first_low);
    }
    std::int64_t last(int k) const {
        return base_ + std::int64_t(std::uint64_t(entries_[k].last_high) << 32 | entries_[k].last_low);
    }
    void set(int k, std::int64_t first_count, std::int64_t last_count) {
        const std::uint64_t first_offset = std::uint64_t(first_count - base_);
        const std::uint64_t last_offset = std::uint64_t(last_count - base_);
        entries_[k] = entry{std::uint32_t(first_offset), std::uint32_t(last_offset),
                            static_cast<unsigned char>(first_offset >> 32),
                            static_cast<unsigned char>(last_offset >> 32)};
    }
    void push(std::int64_t first_count, std::int64_t last_count) { set(count_++, first_count, last_count); }
    void truncate(int count) { count_ = count; }
    void swap_entries(int a, int b) {
        const entry held = entries_[a];
        entries_[a] = entries_[b];
        entries_[b] = held;
    }

private:
    struct __attribute__((packed)) entry {
        std::uint32_t first_low;
        std::uint32_t last_low;
        unsigned char first_high;
        unsigned char last_high;
    };
    static_assert(sizeof(entry) == 10, "ten bytes an interval");

    std::int64_t base_ = 0;
    int count_ = 0;
    entry entries_[RUNS_MAX + 8];
};

// The counts some instant reads with one flag, within a window: each run of
// a type with the flag reads its instants shifted by its offset less its
// correction (the instant of an inserted second, the count it shows, if it
// shows one), as sorted disjoint intervals. An interval is kept as the
// positions of two runs of the table, the one whose counts begin it and the
// one whose counts end it, and worked out when looked at: four bytes where
// its two counts would take ten.
class readable_counts {
public:
    void build(const run_table& table, const reading_runs& runs, int is_dst, std::int64_t first,
               std::int64_t last) {
        table_ = &table;
        runs_ = &runs;
        window_first_ = first;
        window_last_ = last;
        count_ = 0;
        evaluations_ = EVALUATION_WORK * table.count();
        const zone_rules& rules = runs.rules();
        for (int p = 0; p < table.count(); ++p) {
            const reading_run run = table.run(p);
            if (rules.types[run.type_index].is_dst != is_dst) continue;
            std::int64_t low = 0;
            std::int64_t high = 0;
            if (!bounds(run, &low, &high) || high < first || low > last) continue;
            begin_[count_++] = static_cast<std::uint16_t>(p);
        }
        sort_by_low();
        int joined = 0;
        std::int64_t joined_high = 0;
        for (int k = 0; k < count_; ++k) {
            std::int64_t low = 0;
            std::int64_t high = 0;
            bounds(table.run(begin_[k]), &low, &high);
            if (joined > 0 && low <= joined_high + 1) {
                if (high > joined_high) {
                    end_[joined - 1] = begin_[k];
                    joined_high = high;
                }
            } else {
                begin_[joined] = begin_[k];
                end_[joined++] = begin_[k];
                joined_high = high;
            }
        }
        count_ = joined;
    }

    // The work of the intervals' counts worked out, in the build and the
    // looks: a run of the table and its type's offset each, one unit.
    static constexpr long EVALUATION_WORK = 1;
    long evaluations() const { return evaluations_; }

    // Where a look ended: the interval there (count() when past the last)
    // and its counts, and the last count of the one before.
    struct hint {
        int at = -1;
        std::int64_t before_last = 0;
        std::int64_t first = 0;
        std::int64_t last = 0;
    };

    // Whether count is readable. *where moves with the looks, so that looks
    // in rising order cost a comparison or a step or two each.
    bool holds(std::int64_t count, hint* where) const {
        if (where->at >= 0) {
            if (count >= where->first && count <= where->last) return true;
            if (count > where->before_last && count < where->first) return false;
        }
        const int n = count_;
        int k = where->at;
        if (k < 0 || k >= n || where->first > count) k = 0;
        // Galloping forward from the hint, then a binary search.
        int step = 1;
        int lo = k;
        int hi = k;
        while (hi < n && last(hi) < count) {
            lo = hi + 1;
            hi += step;
            step *= 2;
        }
        if (hi > n) hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (last(mid) < count) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        where->at = lo;
        where->before_last = lo > 0 ? last(lo - 1) : INT64_MIN;
        where->first = lo < n ? first(lo) : INT64_MAX;
        where->last = lo < n ? last(lo) : INT64_MIN;
        return count >= where->first;
    }

private:
    // The counts a run reads; false for an inserted second past its minute.
    bool bounds(const reading_run& run, std::int64_t* low, std::int64_t* high) const {
        if (run.hit != 0) {
            const std::int64_t key = runs_->key(run, time_t(run.start));
            if (key % 2 != 0) return false;
            *low = *high = key / 2;
            return true;
        }
        *low = std::int64_t(run.start) + runs_->shift(run);
        *high = std::int64_t(run.end) - 1 + runs_->shift(run);
        return true;
    }
    std::int64_t low_of(int position) const {
        evaluations_ += EVALUATION_WORK;
        std::int64_t low = 0;
        std::int64_t high = 0;
        bounds(table_->run(position), &low, &high);
        return low;
    }
    std::int64_t first(int k) const {
        const std::int64_t low = low_of(begin_[k]);
        return low > window_first_ ? low : window_first_;
    }
    std::int64_t last(int k) const {
        evaluations_ += EVALUATION_WORK;
        std::int64_t low = 0;
        std::int64_t high = 0;
        bounds(table_->run(end_[k]), &low, &high);
        return high < window_last_ ? high : window_last_;
    }

    // A heap sort: no recursion, and a tenth of std::sort's code in a
    // WebAssembly build.
    void sift_down(int root, int count) {
        for (int child; (child = 2 * root + 1) < count; root = child) {
            if (child + 1 < count && low_of(begin_[child]) < low_of(begin_[child + 1])) ++child;
            if (low_of(begin_[child]) <= low_of(begin_[root])) break;
            const std::uint16_t held = begin_[root];
            begin_[root] = begin_[child];
            begin_[child] = held;
        }
    }
    void sort_by_low() {
        for (int root = count_ / 2; root-- > 0;) sift_down(root, count_);
        for (int end = count_ - 1; end > 0; --end) {
            const std::uint16_t held = begin_[0];
            begin_[0] = begin_[end];
            begin_[end] = held;
            sift_down(0, end);
        }
    }

    const run_table* table_ = nullptr;
    const reading_runs* runs_ = nullptr;
    mutable long evaluations_ = 0;
    std::int64_t window_first_ = 0;
    std::int64_t window_last_ = 0;
    int count_ = 0;
    std::uint16_t begin_[RUNS_MAX];
    std::uint16_t end_[RUNS_MAX];
};

// Counts whose second pass is known to close on nothing: disjoint
// intervals in the order they were found, and their order by first count.
class missed_counts {
public:
    explicit missed_counts(std::int64_t base) { intervals_.reset(base); }

    bool holds(std::int64_t count) const {
        const int at = position_of(count);
        return at > 0 && intervals_.last(order_[at - 1]) >= count;
    }

    void keep(std::int64_t first, std::int64_t last) {
        if (intervals_.full(RUNS_MAX + 1)) return;  // more than boundaries: not argued, not kept
        const int at = position_of(first);
        std::memmove(order_ + at + 1, order_ + at, sizeof order_[0] * std::size_t(intervals_.count() - at));
        order_[at] = static_cast<std::uint16_t>(intervals_.count());
        intervals_.push(first, last);
    }

    // The steps of the looks so far: the work they cost.
    long steps() const { return steps_; }

private:
    // How many kept intervals begin at or before count.
    int position_of(std::int64_t count) const {
        int lo = 0;
        int hi = intervals_.count();
        while (lo < hi) {
            ++steps_;
            const int mid = (lo + hi) / 2;
            if (intervals_.first(order_[mid]) <= count) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    packed_intervals intervals_;
    mutable long steps_ = 0;
    std::uint16_t order_[RUNS_MAX + 8];
};

// One search of a first pass: its instant when it succeeds, before the
// set-aside seconds are added.
struct first_search {
    time_t instant = 0;
    bool made = false;
    bool found = false;
};

// The retry's records differ from the asked one only in tm_sec and carry
// the retried flag. The first pass brings the other fields into range the
// same way for every pair and searches one reading for all whose seconds
// leave 0..59; the second carries the seconds into the minutes, so that
// its count is the asked one's at second 0 plus tm_sec, wherever the carries
// stay within the int range: for one interval of tm_sec.
struct retry_plan {
    tm first_fields;
    bool first_in_range = false;
    std::int64_t first_count = 0;  // the first pass's count at second 0
    std::int64_t carried_count = 0;  // the second pass's at tm_sec 0
    std::int64_t seconds_low = 1;  // the tm_sec whose second pass stays in range
    std::int64_t seconds_high = 0;

    retry_plan(const tm& asked, int retried_is_dst, std::int64_t least, std::int64_t most) {
        first_fields = asked;
        first_fields.tm_sec = 0;
        first_fields.tm_isdst = retried_is_dst;
        int set_aside;
        first_in_range = normalize_for_search(&first_fields, 0, &set_aside) == 0;
        if (first_in_range) first_count = reading_count(first_fields);
        // The side on which the second pass for tm_sec s runs out of the int
        // range (0: it does not). Each carry rises with s, and the field it
        // carries into fails on one side only, that of its own sign: so the
        // side rises with s, from -1 through 0 to 1.
        tm carried = asked;
        carried.tm_isdst = retried_is_dst;
        const auto side = [&](std::int64_t seconds) {
            tm wanted = carried;
            wanted.tm_sec = int(seconds);
            int unused;
            return normalize_for_search(&wanted, 1, &unused);
        };
        if (side(least) > 0 || side(most) < 0) return;  // every pair past one end
        // The least s not below the range, and the greatest not above it.
        std::int64_t low = least;
        if (side(least) < 0) {
            std::int64_t below = least;  // side < 0
            std::int64_t not_below = most;  // side >= 0
            while (not_below - below > 1) {
                const std::int64_t mid = below + (not_below - below) / 2;
                (side(mid) < 0 ? below : not_below) = mid;
            }
            low = not_below;
        }
        std::int64_t high = most;
        if (side(most) > 0) {
            std::int64_t not_above = low;  // side <= 0
            std::int64_t above = most;      // side > 0
            while (above - not_above > 1) {
                const std::int64_t mid = not_above + (above - not_above) / 2;
                (side(mid) > 0 ? above : not_above) = mid;
            }
            high = not_above;
        }
        tm wanted = carried;
        wanted.tm_sec = int(low);
        int unused;
        if (normalize_for_search(&wanted, 1, &unused) != 0) return;  // from below to above at once
        carried_count = reading_count(wanted) - low;
        seconds_low = low;
        seconds_high = high;
    }

    bool second_in_range(std::int64_t seconds) const {
        return seconds >= seconds_low && seconds <= seconds_high;
    }
};

// A search for a count with the retried flag and what it finds, without
// names: the bisection, and for a match of the other flag the hunt (only
// asked for its instant when instant_needed, else, without leap
// corrections, known from the readable counts).
struct search_result {
    bool found;
    bool missed;  // the bisection closed on nothing
    time_t instant;
    std::int64_t key_below;
    std::int64_t key_above;
};

class retry_search {
public:
    retry_search(const reading_runs& runs, const hunt_types& types, int retried_is_dst,
                 const readable_counts& readable, long* work)
        : runs_(runs), is_dst_(retried_is_dst), readable_(readable), types_(types), work_(work) {}

    // The work of the searches so far, their lookups with it.
    long searched() const { return searched_; }

    search_result find(std::int64_t count, bool instant_needed) {
        const long start = *work_;
        const search_result result = search(count, instant_needed);
        searched_ += *work_ - start;
        return result;
    }

private:
    search_result search(std::int64_t count, bool instant_needed) {
        const bisection_outcome bisected = bisect(runs_, count, nullptr);
        *work_ += bisected.probes + 1;
        search_result result{false, !bisected.found, 0, bisected.key_below, bisected.key_above};
        if (!bisected.found) return result;
        const zone_rules& rules = runs_.rules();
        if (rules.types[bisected.run.type_index].is_dst == is_dst_) {
            result.found = true;
            result.instant = bisected.instant;
            return result;
        }
        // Without leap corrections the hunt meets every instant that reads
        // the count with the flag (the pair of its type and the match's type
        // moves the match onto it).
        if (!runs_.corrects() && !instant_needed) {
            readable_counts::hint where;
            result.found = readable_.holds(count, &where);
            return result;
        }
        const hunt_outcome hunted =
            hunt_daylight(runs_, types_, bisected.instant, count, is_dst_, nullptr, work_);
        result.found = hunted.found;
        result.instant = hunted.instant;
        return result;
    }

    const reading_runs& runs_;
    const int is_dst_;
    const readable_counts& readable_;
    const hunt_types& types_;
    long* work_;
    long searched_ = 0;
};

// Where in the retry's order a pair stands.
struct pair_place {
    int first;   // index into listed_types::with_flag
    int second;  // into without_flag
};

// The first pair whose find succeeds, in the retry's order, found as point 1
// and 2 above say; false when none does (or the work budget ran out).
bool first_successful_pair(const reading_runs& runs, const run_table& table, const hunt_types& types,
                           const tm& asked, const listed_types& listed, const retry_plan& plan,
                           std::int64_t least, std::int64_t most, pair_place* found_pair,
                           long* work) {
    const zone_rules& rules = runs.rules();
    const int retried = !asked.tm_isdst;
    // Every count a pass of a pair can search, with the first pass's 0..59.
    std::int64_t window_first = plan.carried_count + (least < 0 ? least : 0);
    std::int64_t window_last = plan.carried_count + (most > 59 ? most : 59);
    if (plan.first_in_range) {
        window_first = plan.first_count < window_first ? plan.first_count : window_first;
        window_last = plan.first_count + 59 > window_last ? plan.first_count + 59 : window_last;
    }
    readable_counts readable;
    readable.build(table, runs, retried, window_first, window_last);
    retry_search search(runs, types, retried, readable, work);
    missed_counts missed(window_first);
    // The looks of the lists, brought into *work as they are made.
    long evaluations = 0;
    long steps = 0;
    const auto count_looks = [&]() {
        *work += readable.evaluations() - evaluations + missed.steps() - steps;
        evaluations = readable.evaluations();
        steps = missed.steps();
    };
    first_search general;      // seconds set aside, from second 0
    first_search before_1970;  // seconds set aside past second 59
    first_search within[60];   // seconds kept
    const auto first_pass = [&](std::int64_t seconds) {
        if (!plan.first_in_range) return false;
        first_search* made;
        std::int64_t count;
        std::int64_t set_aside;
        if (seconds >= 0 && seconds <= 59) {
            made = &within[seconds];
            count = plan.first_count + seconds;
            set_aside = 0;
        } else if (plan.first_fields.tm_year > 69) {
            made = &general;
            count = plan.first_count;
            set_aside = seconds;
        } else {
            if (!fits_int(seconds - 59)) return false;
            made = &before_1970;
            count = plan.first_count + 59;
            set_aside = seconds - 59;
        }
        if (!made->made) {
            const search_result result = search.find(count, set_aside != 0);
            made->made = true;
            made->found = result.found;
            made->instant = result.instant;
        }
        if (!made->found) return false;
        const std::int64_t sum = std::int64_t(made->instant) + set_aside;
        return sum >= 0 && sum <= std::int64_t(MKTIME_FAILURE);
    };
    // The second types by offset, so that a first type's counts rise.
    unsigned char by_offset[MAX_TYPES];
    for (int b = 0; b < listed.without_count; ++b) {
        int k = b;
        const int offset = rules.types[listed.without_flag[b]].utc_offset;
        for (; k > 0 && rules.types[listed.without_flag[by_offset[k - 1]]].utc_offset > offset; --k) {
            by_offset[k] = by_offset[k - 1];
        }
        by_offset[k] = static_cast<unsigned char>(b);
    }
    for (int a = 0; a < listed.with_count; ++a) {
        const int offset_a = rules.types[listed.with_flag[a]].utc_offset;
        int first_success = -1;  // the least second-type index that succeeds
        readable_counts::hint where;
        for (int k = 0; k < listed.without_count; ++k) {
            ++*work;
            const int b = by_offset[k];
            if (first_success >= 0 && b > first_success) continue;
            const std::int64_t seconds =
                std::int64_t(asked.tm_sec) + rules.types[listed.without_flag[b]].utc_offset - offset_a;
            if (!fits_int(seconds)) continue;
            bool success = first_pass(seconds);
            if (!success && plan.second_in_range(seconds)) {
                const std::int64_t count = plan.carried_count + seconds;
                if (readable.holds(count, &where) && !missed.holds(count)) {
                    const search_result result = search.find(count, false);
                    success = result.found;
                    // Every count strictly between the keys its probes met
                    // takes the same probes and closes on nothing too.
                    if (result.missed) {
                        const std::int64_t first = result.key_below == INT64_MIN
                                                       ? window_first
                                                       : floor_half(result.key_below) + 1;
                        const std::int64_t last = result.key_above == INT64_MAX
                                                      ? window_last
                                                      : floor_half(result.key_above - 1);
                        missed.keep(first > window_first ? first : window_first,
                                    last < window_last ? last : window_last);
                    }
                }
            }
            if (success) first_success = b;
            count_looks();
            // Without leap corrections the work is bounded by point 1 itself.
            if ((runs.corrects() && search.searched() > WORK_BUDGET) || over_budget(work)) {
                return false;
            }
        }
        if (first_success >= 0) {
            *found_pair = pair_place{a, first_success};
            return true;
        }
    }
    return false;
}

// The pair's record: the asked one with its adjustment and the retried
// flag; false when the adjustment overflows tm_sec (the pair is passed over).
bool pair_record(const zone_rules& rules, const tm& asked, const listed_types& listed,
                 pair_place pair, tm* record) {
    const std::int64_t seconds = std::int64_t(asked.tm_sec) +
                                 rules.types[listed.without_flag[pair.second]].utc_offset -
                                 rules.types[listed.with_flag[pair.first]].utc_offset;
    if (!fits_int(seconds)) return false;
    *record = asked;
    record->tm_sec = int(seconds);
    record->tm_isdst = !asked.tm_isdst;
    return true;
}

// What one search of the retry (a count with the retried flag) writes to
// tzname: its bisection's probes, and its hunt's up to what it found.
// False when the hunt's names ran past budget (those it wrote stand).
bool writes_of_search(const reading_runs& runs, const hunt_types& types, std::int64_t count,
                      int retried, char** written, long* work, long budget) {
    const long start = *work;
    const bisection_outcome bisected = bisect(runs, count, written);
    *work += bisected.probes + 1;
    if (!bisected.found || runs.rules().types[bisected.run.type_index].is_dst == retried) return true;
    const long left = budget - (*work - start);
    return hunt_daylight(runs, types, bisected.instant, count, retried, written, work,
                         left > 0 ? left : 0)
        .names_complete;
}

// Point 3: the names the pairs before `before` wrote last, from the last
// back, into names where still null; false when NAMES_BUDGET ran out first.
// A failed pair's first pass makes one of the first passes' searches (and
// writes what it writes, without a final reading); its second searches its
// count, the asked one plus its seconds.
bool names_of_failed_pairs(const reading_runs& runs, const hunt_types& types, const tm& asked,
                           const listed_types& listed, const retry_plan& plan, pair_place before,
                           char** names, long* work) {
    const zone_rules& rules = runs.rules();
    const int retried = !asked.tm_isdst;
    const long work_before = *work;
    const auto left = [&]() { return NAMES_BUDGET - (*work - work_before); };
    struct kept_writes {
        bool made = false;
        bool complete = true;
        char* names[2] = {nullptr, nullptr};
    };
    kept_writes general;
    kept_writes before_1970;
    kept_writes within[60];
    bool done = true;
    for (int a = before.first; a >= 0 && done; --a) {
        const int offset_a = rules.types[listed.with_flag[a]].utc_offset;
        for (int b = a == before.first ? before.second - 1 : listed.without_count - 1; b >= 0; --b) {
            if (names[0] != nullptr && names[1] != nullptr) break;
            if (left() < 0 || over_budget(work)) {
                done = false;
                break;
            }
            const std::int64_t seconds =
                std::int64_t(asked.tm_sec) + rules.types[listed.without_flag[b]].utc_offset - offset_a;
            if (!fits_int(seconds)) continue;
            char* second_writes[2] = {nullptr, nullptr};
            bool second_complete = true;
            if (plan.second_in_range(seconds)) {
                second_complete = writes_of_search(runs, types, plan.carried_count + seconds,
                                                   retried, second_writes, work, left());
            }
            char** first_writes = nullptr;
            bool first_complete = true;
            if (plan.first_in_range) {
                kept_writes* kept = nullptr;
                std::int64_t count = plan.first_count;
                if (seconds >= 0 && seconds <= 59) {
                    kept = &within[seconds];
                    count += seconds;
                } else if (plan.first_fields.tm_year > 69) {
                    kept = &general;
                } else if (fits_int(seconds - 59)) {
                    kept = &before_1970;
                    count += 59;
                }
                if (kept != nullptr) {
                    if (!kept->made) {
                        kept->made = true;
                        kept->complete = writes_of_search(runs, types, count, retried, kept->names,
                                                          work, left());
                    }
                    first_writes = kept->names;
                    first_complete = kept->complete;
                }
            }
            // The second pass's names are the later; a search cut short
            // still gives those it found, but says nothing of the others.
            for (int is_dst = 0; is_dst < 2; ++is_dst) {
                if (names[is_dst] != nullptr) continue;
                if (second_writes[is_dst] != nullptr) {
                    names[is_dst] = second_writes[is_dst];
                } else if (!second_complete) {
                    done = false;
                } else if (first_writes != nullptr && first_writes[is_dst] != nullptr) {
                    names[is_dst] = first_writes[is_dst];
                } else if (!first_complete) {
                    done = false;
                }
            }
            if (!done) break;
        }
    }
    return done;
}

// The literal retry's cost in probes, at most.
long literal_cost(const zone_rules& rules, const listed_types& listed, int retried) {
    long with = 0;
    for (int t = 0; t < rules.type_count; ++t) with += rules.types[t].is_dst == retried;
    const long hunt = with * (rules.type_count - with);
    return long(listed.with_count) * listed.without_count * 2 * (40 + hunt);
}

}  // namespace

time_t retry_between_types(reading_runs& runs, run_table& table, tm* record,
                           char** published_names, long* work) {
    const zone_rules& rules = runs.rules();
    const tm asked = *record;
    const listed_types listed(rules, asked.tm_isdst);
    if (listed.with_count == 0 || listed.without_count == 0) return MKTIME_FAILURE;
    int success;
    // As written, on the caller's record: each pair moves its seconds and
    // flag, and puts them back when it fails. (A rule set whose corrections
    // pass 32 bits, which no reader builds, takes this way too, whatever its
    // cost: a reading there may not fit a tm, and a failed pass then leaves
    // its flag in the record, which the literal retry carries on with.)
    if (literal_cost(rules, listed, !asked.tm_isdst) <= LITERAL_RETRY_PROBES ||
        !corrections_fit_int(rules)) {
        for (int a = 0; a < listed.with_count; ++a) {
            const int offset_a = rules.types[listed.with_flag[a]].utc_offset;
            for (int b = 0; b < listed.without_count; ++b) {
                if (over_budget(work)) return MKTIME_FAILURE;
                const std::int64_t shift =
                    std::int64_t(rules.types[listed.without_flag[b]].utc_offset) - offset_a;
                if (!fits_int(record->tm_sec + shift)) continue;
                record->tm_sec = int(record->tm_sec + shift);
                record->tm_isdst = !record->tm_isdst;
                const time_t t = find_over_runs(runs, record, &success, published_names, work);
                if (success) return t;
                record->tm_sec = int(record->tm_sec - shift);
                record->tm_isdst = !record->tm_isdst;
            }
        }
        return MKTIME_FAILURE;
    }
    // The seconds each pair asks for, and their range.
    std::int64_t least = INT64_MAX;
    std::int64_t most = INT64_MIN;
    for (int a = 0; a < listed.with_count; ++a) {
        for (int b = 0; b < listed.without_count; ++b) {
            const std::int64_t seconds = std::int64_t(asked.tm_sec) +
                                         rules.types[listed.without_flag[b]].utc_offset -
                                         rules.types[listed.with_flag[a]].utc_offset;
            if (!fits_int(seconds)) continue;
            least = seconds < least ? seconds : least;
            most = seconds > most ? seconds : most;
        }
    }
    *work += long(listed.with_count) * listed.without_count;
    if (least > most) return MKTIME_FAILURE;
    const retry_plan plan(asked, !asked.tm_isdst, least, most);
    // The readable counts are kept as runs by position: the table is laid
    // out here where the runs' own lookup made none (a few microseconds,
    // against the thousands of searches it spares).
    if (runs.table() == nullptr) {
        table.build(runs);
        runs.use(&table);
    }
    const hunt_types types(rules, !asked.tm_isdst);
    pair_place found{listed.with_count - 1, listed.without_count};
    const bool succeeded =
        first_successful_pair(runs, table, types, asked, listed, plan, least, most, &found, work);
    char* retried_names[2] = {nullptr, nullptr};
    time_t t = MKTIME_FAILURE;
    if (succeeded) {
        tm trial;
        pair_record(rules, asked, listed, found, &trial);
        t = find_over_runs(runs, &trial, &success, published_names != nullptr ? retried_names : nullptr,
                           work);
        if (success) {
            *record = trial;
        } else {
            t = MKTIME_FAILURE;
        }
    }
    if (published_names != nullptr) {
        names_of_failed_pairs(runs, types, asked, listed, plan, found, retried_names, work);
        for (int is_dst = 0; is_dst < 2; ++is_dst) {
            if (retried_names[is_dst] != nullptr) published_names[is_dst] = retried_names[is_dst];
        }
    }
    return t;
}

}  // namespace ztime
