// mktime's answer under a rule set: the search, and for a requested
// daylight flag that it cannot meet, the retry between types. The retry
// runs the search once per pair of listed types, up to 128 x 128 of them;
// it gives what running them all would give, tzname included, while
// running only those whose outcome is not already known:
// - the first pass of every pair whose seconds leave 0..59 searches the
//   same reading (the seconds are set aside), so that search is made once;
// - a second pass can only succeed for a reading that some instant reads
//   with the retried flag, which one look-up among sorted counts tells;
// - tzname after the call holds, for each flag, the name the newest probe
//   of that flag wrote, so the pairs' searches are made again with their
//   writes, from the last pair back, only until both names are known.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "mktime/search_steps.h"
#include "zone/transition_index.h"

namespace ztime {

namespace {

// With this many pairs or fewer, every pass is simply run.
constexpr int RETRY_PAIRS_MADE_ANYWAY = 64;

bool fits_int(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

// The counts that some instant reads under a type with one flag, as sorted
// disjoint intervals: each span of such a type reads its instants plus its
// offset, widened by what leap records can add or take.
class readable_counts {
public:
    void build(const zone_rules& rules, int is_dst) {
        const leap_spread spread = spread_of(rules);
        const time_t* times = rules.transition_times;
        count_ = 0;
        for (int k = 0; k <= rules.transition_count; ++k) {
            const std::int64_t start = k == 0 ? 0 : times[k - 1];
            const std::int64_t end = k == rules.transition_count ? std::int64_t(1) << 32 : times[k];
            const int type_index = k == 0 ? rules.default_type : rules.transition_types[k - 1];
            const local_time_type& type = rules.types[type_index];
            if (start >= end || type.is_dst != is_dst) continue;
            intervals_[count_++] = {start + type.utc_offset - spread.max_correction,
                                    end - 1 + type.utc_offset - spread.min_correction +
                                        spread.max_hit};
        }
        sort_by_first(intervals_, count_);
        int joined = 0;
        for (int k = 0; k < count_; ++k) {
            if (joined > 0 && intervals_[k].first <= intervals_[joined - 1].last + 1) {
                intervals_[joined - 1].last = std::max(intervals_[joined - 1].last, intervals_[k].last);
            } else {
                intervals_[joined++] = intervals_[k];
            }
        }
        count_ = joined;
    }

    bool holds(std::int64_t reading) const {
        const interval* after = std::upper_bound(
            intervals_, intervals_ + count_, reading,
            [](std::int64_t value, const interval& span) { return value < span.first; });
        return after != intervals_ && reading <= after[-1].last;
    }

private:
    struct interval {
        std::int64_t first;
        std::int64_t last;
    };

    // A heap sort, after a look for the order that the spans of a real
    // zone are in already: std::sort's introsort with its insertion sort and
    // its networks for three to five elements is some 3 KB of code in a
    // WebAssembly build, this a tenth of that, with the same O(n log n)
    // bound. The order of equal starts does not matter to the joining.
    static void sift_down(interval* heap, int root, int count) {
        const interval moved = heap[root];
        for (int child; (child = 2 * root + 1) < count; root = child) {
            if (child + 1 < count && heap[child].first < heap[child + 1].first) ++child;
            if (heap[child].first <= moved.first) break;
            heap[root] = heap[child];
        }
        heap[root] = moved;
    }
    static void sort_by_first(interval* items, int count) {
        int sorted = 1;
        while (sorted < count && items[sorted - 1].first <= items[sorted].first) ++sorted;
        if (sorted >= count) return;
        for (int root = count / 2; root-- > 0;) sift_down(items, root, count);
        for (int end = count - 1; end > 0; --end) {
            std::swap(items[0], items[end]);
            sift_down(items, 0, end);
        }
    }

    interval intervals_[MAX_TRANSITIONS + 1];
    int count_ = 0;
};

bool same_search(const tm& a, const tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec &&
           a.tm_isdst == b.tm_isdst;
}

// Fields small enough that no carry of any tm_sec into them can overflow.
bool moderate(const tm& record) {
    constexpr int BOUND = 1 << 24;
    for (int field : {record.tm_min, record.tm_hour, record.tm_mday, record.tm_mon, record.tm_year}) {
        if (field > BOUND || field < -BOUND) return false;
    }
    return true;
}

// What the retry's records, which differ from the asked record only in
// tm_sec and carry the retried flag, have in common. Apart from its
// seconds, the first pass brings the same fields into range for every pair,
// and searches one reading for all whose seconds leave 0..59. The second
// pass carries the seconds into the minutes, so its reading counts the
// asked one's with seconds 0 plus tm_sec.
class retry_passes {
public:
    retry_passes(const zone_rules& rules, const tm& asked) : rules_(rules), first_fields_(asked) {
        first_fields_.tm_sec = 0;
        first_fields_.tm_isdst = !asked.tm_isdst;
        int set_aside;
        first_in_range_ = !normalize_for_search(&first_fields_, 0, &set_aside);
        tm carried = asked;
        carried.tm_sec = 0;
        carried.tm_isdst = !asked.tm_isdst;
        counted_ = moderate(asked) && !normalize_for_search(&carried, 1, &set_aside);
        if (counted_) carried_count_ = reading_count(carried);
    }

protected:
    // The first pass's wanted reading and set-aside seconds for tm_sec;
    // false when the pass fails before its search.
    bool first_pass_wanted(int seconds, tm* wanted, int* set_aside) const {
        if (!first_in_range_) return false;
        *wanted = first_fields_;
        *set_aside = 0;
        if (seconds >= 0 && seconds <= 59) {
            wanted->tm_sec = seconds;
        } else if (wanted->tm_year > 69) {
            *set_aside = seconds;
        } else if (fits_int(std::int64_t(seconds) - 59)) {
            wanted->tm_sec = 59;
            *set_aside = seconds - 59;
        } else {
            return false;
        }
        return true;
    }

    // A second pass for a wanted count strictly between the nearest
    // readings of a bisection that missed takes its probes: it misses too.
    bool misses_as_before(std::int64_t wanted_count) const {
        return missed_ && 2 * wanted_count > missed_below_ && 2 * wanted_count < missed_above_;
    }
    void remember_miss(const found_instant& found) {
        if (!found.counted || !found.bisection_missed) return;
        missed_ = true;
        missed_below_ = found.reading_below;
        missed_above_ = found.reading_above;
    }

    const zone_rules& rules_;
    tm first_fields_;
    bool first_in_range_;
    bool counted_;
    std::int64_t carried_count_ = 0;
    bool missed_ = false;
    std::int64_t missed_below_ = 0;
    std::int64_t missed_above_ = 0;
};

// search_instant for the retry's records, writing no names: the first pass's
// search kept for the pairs that repeat it; for many pairs, the second pass
// run only when its count is read with the retried flag.
class retry_finder : retry_passes {
public:
    retry_finder(const zone_rules& rules, const tm& asked, bool filtered)
        : retry_passes(rules, asked), filtered_(filtered && counted_) {
        if (filtered_) readable_.build(rules, !asked.tm_isdst);
    }

    time_t find(tm* record, int* success) {
        const instant_search quiet{rules_, nullptr};
        *success = 0;
        const int seconds = record->tm_sec;
        tm wanted;
        int set_aside;
        if (first_pass_wanted(seconds, &wanted, &set_aside)) {
            if (!kept_ || !same_search(wanted, kept_wanted_)) {
                kept_ = true;
                kept_wanted_ = wanted;
                kept_found_ = find_reading(quiet, wanted, &kept_result_);
            }
            if (kept_found_) {
                time_t t = finish_pass(quiet, kept_result_, set_aside, record, success);
                if (*success) return t;
            }
        }
        if (filtered_ && !readable_.holds(carried_count_ + seconds)) return MKTIME_FAILURE;
        wanted = *record;
        if (normalize_for_search(&wanted, 1, &set_aside)) return MKTIME_FAILURE;
        const std::int64_t wanted_count = reading_count(wanted);
        if (misses_as_before(wanted_count)) return MKTIME_FAILURE;
        found_instant found;
        if (!find_reading(quiet, wanted, &found)) {
            remember_miss(found);
            return MKTIME_FAILURE;
        }
        return finish_pass(quiet, found, set_aside, record, success);
    }

private:
    const bool filtered_;
    bool kept_ = false;
    tm kept_wanted_{};
    bool kept_found_ = false;
    found_instant kept_result_{};
    readable_counts readable_;
};

void publish(char** published_names, char* const* written) {
    for (int is_dst = 0; is_dst < 2; ++is_dst) {
        if (written[is_dst] != nullptr) published_names[is_dst] = written[is_dst];
    }
}

// What search_instant writes to tzname for a retry's record, as its passes
// would write it: the first pass's search written once for every pair that
// repeats it, a second pass whose bisection missed written once for every
// count that takes its path.
class retry_replay : retry_passes {
public:
    retry_replay(const zone_rules& rules, const tm& asked)
        : retry_passes(rules, asked), reach_(flag_reach_of(rules)) {}

    // For a pair whose search_instant failed, only the writes of the flags in
    // needed (bits 1 << is_dst) are sure to be right.
    void writes_of(tm record, char** writes, bool failed, int needed) {
        const int seconds = record.tm_sec;
        tm wanted;
        int set_aside;
        int success = 0;
        if (first_pass_wanted(seconds, &wanted, &set_aside)) {
            if (!kept_ || !same_search(wanted, kept_wanted_)) {
                kept_ = true;
                kept_wanted_ = wanted;
                kept_writes_[0] = kept_writes_[1] = nullptr;
                kept_found_ = find_reading(instant_search{rules_, kept_writes_}, wanted, &kept_result_);
            }
            publish(writes, kept_writes_);
            if (kept_found_) {
                tm reading = record;
                finish_pass(instant_search{rules_, writes}, kept_result_, set_aside, &reading, &success);
                if (success) return;
            }
        }
        wanted = record;
        if (normalize_for_search(&wanted, 1, &set_aside)) return;
        const std::int64_t wanted_count = reading_count(wanted);
        if (misses_as_before(wanted_count)) {
            publish(writes, missed_writes_);
            return;
        }
        if (failed && !search_may_write(rules_, reach_, wanted_count, wanted.tm_isdst, needed)) return;
        char* pass_writes[2] = {nullptr, nullptr};
        found_instant found;
        const bool reading_found = find_reading(instant_search{rules_, pass_writes}, wanted, &found);
        publish(writes, pass_writes);
        if (!reading_found) {
            if (found.counted && found.bisection_missed) {
                remember_miss(found);
                missed_writes_[0] = pass_writes[0];
                missed_writes_[1] = pass_writes[1];
            }
            return;
        }
        tm reading = record;
        finish_pass(instant_search{rules_, writes}, found, set_aside, &reading, &success);
    }

private:
    bool kept_ = false;
    tm kept_wanted_{};
    bool kept_found_ = false;
    found_instant kept_result_{};
    char* kept_writes_[2] = {nullptr, nullptr};
    char* missed_writes_[2] = {nullptr, nullptr};
    const flag_reach reach_;
};

// Adjustments already tried, in a table that forgets on a collision: the
// outcome of a pair, and what its searches write, depend on its adjustment
// alone, so a pair whose adjustment is remembered is known without them.
class shift_memo {
public:
    bool holds(std::int64_t shift) const {
        const int slot = slot_of(shift);
        return used_[slot] && shifts_[slot] == shift;
    }
    void keep(std::int64_t shift) {
        const int slot = slot_of(shift);
        used_[slot] = true;
        shifts_[slot] = shift;
    }

private:
    static constexpr int SLOTS = 1024;
    static int slot_of(std::int64_t shift) {
        return int((std::uint64_t(shift) * 0x9E3779B97F4A7C15u) >> 54);
    }
    bool used_[SLOTS] = {};
    std::int64_t shifts_[SLOTS];
};

// The types of the transitions, newest first, each once.
struct listed_types {
    int types[MAX_TYPES];
    int count = 0;

    explicit listed_types(const zone_rules& rules) {
        bool seen[MAX_TYPES] = {};
        for (int k = rules.transition_count - 1; k >= 0; --k) {
            const int type = rules.transition_types[k];
            if (seen[type]) continue;
            seen[type] = true;
            types[count++] = type;
        }
    }
};

}  // namespace

time_t retry_between_types(const instant_search& search, tm* record) {
    const zone_rules& rules = search.rules;
    char** names = search.published_names;
    int success;
    time_t t = MKTIME_FAILURE;

    // Retry with the time moved by the difference between the offsets of a
    // type with the requested flag and one without, newest types first.
    const listed_types listed(rules);
    const tm asked = *record;
    const int flag = asked.tm_isdst;
    int with_flag = 0;
    for (int a = 0; a < listed.count; ++a) with_flag += rules.types[listed.types[a]].is_dst == flag;
    retry_finder finder(rules, asked, with_flag * (listed.count - with_flag) > RETRY_PAIRS_MADE_ANYWAY);
    int last_a = -1;
    int last_b = -1;
    bool found = false;
    shift_memo failed;
    for (int a = 0; a < listed.count && !found; ++a) {
        const local_time_type& from = rules.types[listed.types[a]];
        if (from.is_dst != flag) continue;
        for (int b = 0; b < listed.count; ++b) {
            const local_time_type& to = rules.types[listed.types[b]];
            if (to.is_dst == flag) continue;
            std::int64_t shift = std::int64_t(to.utc_offset) - from.utc_offset;
            // A pair whose adjustment would overflow tm_sec counts as failed.
            if (!fits_int(record->tm_sec + shift)) continue;
            last_a = a;
            last_b = b;
            if (failed.holds(shift)) continue;
            record->tm_sec = int(record->tm_sec + shift);
            record->tm_isdst = !record->tm_isdst;
            t = finder.find(record, &success);
            if (success) {
                found = true;
                break;
            }
            failed.keep(shift);
            record->tm_sec = int(record->tm_sec - shift);
            record->tm_isdst = !record->tm_isdst;
        }
    }

    if (names != nullptr) {
        // Each pair's search again, with its writes, newest first, until
        // both names are known; those still unknown keep what the first
        // search wrote.
        char* retried[2] = {nullptr, nullptr};
        retry_replay replay(rules, asked);
        // A pair whose adjustment was replayed already writes nothing that
        // is still wanted.
        shift_memo replayed;
        for (int a = last_a; a >= 0 && (retried[0] == nullptr || retried[1] == nullptr); --a) {
            const local_time_type& from = rules.types[listed.types[a]];
            if (from.is_dst != flag) continue;
            for (int b = a == last_a ? last_b : listed.count - 1;
                 b >= 0 && (retried[0] == nullptr || retried[1] == nullptr); --b) {
                const local_time_type& to = rules.types[listed.types[b]];
                if (to.is_dst == flag) continue;
                std::int64_t shift = std::int64_t(to.utc_offset) - from.utc_offset;
                if (!fits_int(asked.tm_sec + shift) || replayed.holds(shift)) continue;
                replayed.keep(shift);
                tm trial = asked;
                trial.tm_sec = int(trial.tm_sec + shift);
                trial.tm_isdst = !trial.tm_isdst;
                char* writes[2] = {nullptr, nullptr};
                const bool pair_failed = !found || a != last_a || b != last_b;
                const int needed = (retried[0] == nullptr ? 1 : 0) | (retried[1] == nullptr ? 2 : 0);
                replay.writes_of(trial, writes, pair_failed, needed);
                for (int is_dst = 0; is_dst < 2; ++is_dst) {
                    if (retried[is_dst] == nullptr) retried[is_dst] = writes[is_dst];
                }
            }
        }
        publish(names, retried);
    }
    return found ? t : MKTIME_FAILURE;
}

}  // namespace ztime
