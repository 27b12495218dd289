// The daylight hunt: for a requested flag the bisection's match lacks, the
// same reading under a type that has it, one pair of offsets at a time.
#include <climits>
#include <cstdint>

#include "mktime/search_steps.h"

namespace ztime {

namespace {

// Instants that read the wanted count with the flag, found among the runs
// a hunt can reach, before the pairs are looked at: more than this many
// (a reading met again and again, in hostile zones only), and the pairs
// are simply tried one by one.
constexpr int HUNT_CANDIDATES_MAX = 32;

// The least and the greatest shift of a run (offset less correction), and
// the most an inserted second adds: every instant that reads a count lies
// within these of it.
struct shift_spread {
    std::int64_t least;
    std::int64_t most;
    int hit;
};

shift_spread spread_of(const reading_runs& runs) {
    const zone_rules& rules = runs.rules();
    std::int64_t least_offset = INT64_MAX;
    std::int64_t most_offset = INT64_MIN;
    for (int t = 0; t < rules.type_count; ++t) {
        const std::int64_t offset = rules.types[t].utc_offset;
        least_offset = offset < least_offset ? offset : least_offset;
        most_offset = offset > most_offset ? offset : most_offset;
    }
    std::int64_t least_correction = 0;
    std::int64_t most_correction = 0;
    int hit = 0;
    for (int e = 0; e < runs.era_count(); ++e) {
        const leap_era& era = runs.era(e);
        least_correction = era.correction < least_correction ? era.correction : least_correction;
        most_correction = era.correction > most_correction ? era.correction : most_correction;
        hit = era.hit > hit ? era.hit : hit;
    }
    return shift_spread{least_offset - most_correction, most_offset - least_correction, hit};
}

}  // namespace

hunt_types::hunt_types(const zone_rules& rules, int wanted_is_dst) {
    for (int t = rules.type_count - 1; t >= 0; --t) {
        if (rules.types[t].is_dst == wanted_is_dst) {
            with_[with_count_++] = static_cast<unsigned char>(t);
        } else {
            without_offsets_[without_count_] = rules.types[t].utc_offset;
            without_index_[without_count_++] = static_cast<unsigned char>(t);
        }
    }
    // By offset, and of equal offsets the highest index first, which alone
    // stays: a heap sort, in place and in n log n, for 256 types as for 2.
    const auto before = [&](int a, int b) {
        return without_offsets_[a] != without_offsets_[b] ? without_offsets_[a] < without_offsets_[b]
                                                           : without_index_[a] > without_index_[b];
    };
    const auto swap_entries = [&](int a, int b) {
        const std::int32_t offset = without_offsets_[a];
        without_offsets_[a] = without_offsets_[b];
        without_offsets_[b] = offset;
        const unsigned char index = without_index_[a];
        without_index_[a] = without_index_[b];
        without_index_[b] = index;
    };
    const auto sift_down = [&](int root, int count) {
        for (int child; (child = 2 * root + 1) < count; root = child) {
            if (child + 1 < count && before(child, child + 1)) ++child;
            if (!before(root, child)) break;
            swap_entries(root, child);
        }
    };
    for (int root = without_count_ / 2; root-- > 0;) sift_down(root, without_count_);
    for (int end = without_count_ - 1; end > 0; --end) {
        swap_entries(0, end);
        sift_down(0, end);
    }
    int kept = 0;
    for (int k = 0; k < without_count_; ++k) {
        if (kept > 0 && without_offsets_[kept - 1] == without_offsets_[k]) continue;
        without_offsets_[kept] = without_offsets_[k];
        without_index_[kept++] = without_index_[k];
    }
    without_count_ = kept;
}

int hunt_types::without_flag_of(std::int32_t offset) const {
    int lo = 0;
    int hi = without_count_;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (without_offsets_[mid] < offset) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo < without_count_ && without_offsets_[lo] == offset ? without_index_[lo] : -1;
}

namespace {

// Where in the hunt's order a probe stands: row (into hunt_types' types with
// the flag) and column (a type index without it, from the last down).
struct hunt_position {
    int row;
    int column;
};

// The first pair found, and where it stands; row -1 when none reads the
// wanted count with the flag.
struct found_pair {
    hunt_outcome outcome;
    hunt_position at;
};

found_pair first_pair(const reading_runs& runs, const hunt_types& types, time_t matched,
                      std::int64_t wanted_count, int wanted_is_dst, long* work) {
    const zone_rules& rules = runs.rules();
    found_pair none{hunt_outcome{false, 0, reading_run{1, 0, 0, 0, 0}}, hunt_position{-1, -1}};
    if (types.empty()) return none;
    // A probe can only succeed on an instant that reads the wanted count with
    // the flag, and those lie within the shifts' spread of it.
    const shift_spread spread = spread_of(runs);
    std::int64_t first = wanted_count - spread.most - spread.hit;
    std::int64_t last = wanted_count - spread.least;
    if (first < 0) first = 0;
    if (last > std::int64_t(MKTIME_FAILURE)) last = MKTIME_FAILURE;
    if (first > last) return none;
    // The pairs one by one, as the literal hunts: where a reading is met
    // again and again, or where the runs to walk outnumber the pairs.
    const auto pair_by_pair = [&]() {
        reading_run run{1, 0, 0, 0, 0};
        for (int row = 0; row < types.with_flag_count(); ++row) {
            if (over_budget(work)) return none;
            const int i = types.with_flag(row);
            for (int j = rules.type_count - 1; j >= 0; --j) {
                if (rules.types[j].is_dst == wanted_is_dst) continue;
                const time_t moved =
                    matched + time_t(rules.types[j].utc_offset) - time_t(rules.types[i].utc_offset);
                if (moved < run.start || moved >= run.end) run = runs.run_at(moved);
                if (work != nullptr) ++*work;
                if (rules.types[run.type_index].is_dst == wanted_is_dst &&
                    runs.key(run, moved) == 2 * wanted_count) {
                    return found_pair{hunt_outcome{true, moved, run}, hunt_position{row, j}};
                }
            }
        }
        return none;
    };
    const long pairs = long(types.with_flag_count()) * (rules.type_count - types.with_flag_count());
    if (runs.runs_between(time_t(first), std::uint32_t(last - first)) > pairs) {
        if (work != nullptr) ++*work;
        return pair_by_pair();
    }
    time_t candidates[HUNT_CANDIDATES_MAX];
    reading_run candidate_runs[HUNT_CANDIDATES_MAX];
    int candidate_count = 0;
    long looked_at = RUN_STEP_WORK;
    reading_run run = runs.run_at(time_t(first));
    for (;; looked_at += RUN_STEP_WORK) {
        if (work != nullptr && *work + looked_at > CALL_WORK_BUDGET) {
            *work += looked_at;
            return none;
        }
        if (rules.types[run.type_index].is_dst == wanted_is_dst) {
            std::int64_t instant = wanted_count - runs.shift(run);
            if (run.hit != 0) {
                instant = runs.key(run, time_t(run.start)) == 2 * wanted_count ? std::int64_t(run.start)
                                                                              : -1;
            }
            if (instant >= std::int64_t(run.start) && instant < std::int64_t(run.end)) {
                if (candidate_count == HUNT_CANDIDATES_MAX) break;
                candidates[candidate_count] = time_t(instant);
                candidate_runs[candidate_count++] = run;
            }
        }
        if (run.end > std::uint64_t(last) || !runs.next(&run)) break;
    }
    if (work != nullptr) *work += looked_at;
    if (candidate_count == 0) return none;
    // Each row looks for each candidate's offset: no more than the pairs.
    if (candidate_count == HUNT_CANDIDATES_MAX ||
        long(types.with_flag_count()) * candidate_count > pairs) {
        return pair_by_pair();
    }
    if (work != nullptr) *work += long(types.with_flag_count()) * candidate_count;
    // The pairs in the hunt's order: the first row whose probes meet a
    // candidate, and in it the first column, the highest index whose offset
    // moves the match onto one.
    for (int row = 0; row < types.with_flag_count(); ++row) {
        const std::int32_t offset_i = rules.types[types.with_flag(row)].utc_offset;
        int best = -1;
        int best_candidate = 0;
        for (int c = 0; c < candidate_count; ++c) {
            // matched + offset_j - offset_i == candidate, wrapping: offset_j
            // is the difference as a 32-bit value.
            const std::uint32_t needed =
                std::uint32_t(candidates[c] - matched) + std::uint32_t(offset_i);
            const int j = types.without_flag_of(std::int32_t(needed));
            if (j > best) {
                best = j;
                best_candidate = c;
            }
        }
        if (best >= 0) {
            return found_pair{hunt_outcome{true, candidates[best_candidate], candidate_runs[best_candidate]},
                              hunt_position{row, best}};
        }
    }
    return none;
}

// What the hunt's probes up to `to` (every one when to.row is -1) leave in
// published_names: for each flag the last probe of it, looked for from `to`
// back until both are known. The probe at `to` reads the wanted flag.
bool write_names_of_hunt(const reading_runs& runs, const hunt_types& types, time_t matched,
                         int wanted_is_dst, const found_pair& found, char** published_names,
                         long* work, long names_budget) {
    const zone_rules& rules = runs.rules();
    char* written[2] = {nullptr, nullptr};
    int row = found.at.row;
    int column = found.at.column;
    if (row >= 0) {
        const local_time_type& type = rules.types[found.outcome.run.type_index];
        written[type.is_dst] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
    } else {
        row = types.with_flag_count() - 1;
        column = -1;  // past the row's last column
    }
    reading_run run{1, 0, 0, 0, 0};
    long probes = 0;
    // Whether a run of the flag still wanted lies among first..last (within
    // the range), looked at run by run: a row of probes that meets none
    // writes nothing wanted, which costs the runs of its span, not a probe
    // for each of its columns, where there are fewer of them.
    const auto meets_wanted = [&](std::uint64_t first, std::uint64_t last, int still) {
        reading_run at = runs.run_at(time_t(first));
        for (;;) {
            probes += RUN_STEP_WORK;
            if (rules.types[at.type_index].is_dst == still) return true;
            if (at.end > last || !runs.next(&at)) return false;
        }
    };
    bool complete = true;
    for (; row >= 0 && (written[0] == nullptr || written[1] == nullptr); --row, column = -1) {
        if (probes > names_budget) {
            complete = false;
            break;
        }
        const int i = types.with_flag(row);
        if (column < 0 && (written[0] == nullptr) != (written[1] == nullptr) &&
            types.without_flag_count() > 0) {
            // The row's probes lie from matched + the least offset without the
            // flag less offset_i to the same with the greatest, wrapping.
            const int still = written[0] == nullptr ? 0 : 1;
            const std::uint32_t first =
                matched + std::uint32_t(types.least_without()) - std::uint32_t(rules.types[i].utc_offset);
            const std::uint32_t width =
                std::uint32_t(types.greatest_without()) - std::uint32_t(types.least_without());
            if (runs.runs_between(first, width) <= types.without_flag_count()) {
                const std::uint64_t end = std::uint64_t(first) + width;
                const bool met = end < SPAN_INSTANT_COUNT
                                     ? meets_wanted(first, end, still)
                                     : meets_wanted(first, SPAN_INSTANT_COUNT - 1, still) ||
                                           meets_wanted(0, end - SPAN_INSTANT_COUNT, still);
                if (!met) continue;
            }
        }
        // The row's columns before `column` in the hunt's order: the higher
        // indices, met from the nearest on.
        for (int j = column + 1; j < rules.type_count; ++j) {
            if (rules.types[j].is_dst == wanted_is_dst) continue;
            const time_t moved =
                matched + time_t(rules.types[j].utc_offset) - time_t(rules.types[i].utc_offset);
            if (moved < run.start || moved >= run.end) run = runs.run_at(moved);
            ++probes;
            const local_time_type& type = rules.types[run.type_index];
            if (written[type.is_dst] == nullptr) {
                written[type.is_dst] = const_cast<char*>(rules.abbrevs + type.abbrev_index);
                if (written[0] != nullptr && written[1] != nullptr) break;
            }
        }
    }
    if (work != nullptr) *work += probes;
    for (int is_dst = 0; is_dst < 2; ++is_dst) {
        if (written[is_dst] != nullptr) published_names[is_dst] = written[is_dst];
    }
    return complete;
}

}  // namespace

hunt_outcome hunt_daylight(const reading_runs& runs, const hunt_types& types, time_t matched,
                           std::int64_t wanted_count, int wanted_is_dst, char** published_names,
                           long* work, long names_budget) {
    const found_pair found = first_pair(runs, types, matched, wanted_count, wanted_is_dst, work);
    hunt_outcome outcome = found.outcome;
    if (published_names != nullptr) {
        if (work != nullptr) {
            const long left = CALL_WORK_BUDGET - *work;
            names_budget = left < names_budget ? (left > 0 ? left : 0) : names_budget;
        }
        outcome.names_complete = write_names_of_hunt(runs, types, matched, wanted_is_dst, found,
                                                     published_names, work, names_budget);
    }
    return outcome;
}

}  // namespace ztime
