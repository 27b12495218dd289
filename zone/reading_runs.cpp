// The runs of a rule set's instants (zone/reading_runs.h).
#include "zone/reading_runs.h"

namespace ztime {

reading_runs::reading_runs(const zone_rules& rules)
    : rules_(rules), era_count_(1), corrects_(false), corrections_fit_(true) {
    eras_[0] = leap_era{0, 0, 0};
    const int count = rules.leap_count >= 0 && rules.leap_count <= MAX_LEAPS ? rules.leap_count : 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t correction = rules.leaps[i].correction;
        corrects_ |= correction != 0;
        corrections_fit_ &= correction >= INT32_MIN && correction <= INT32_MAX;
    }
    // Records that correct nothing insert no second either (a correction
    // above the one before it is what inserts one).
    if (!corrects_) return;
    // The records by time, the later of equal times after: the lookup takes
    // the newest record (the highest index) at or before an instant, so as
    // time goes on a record starts an era only when its index passes every
    // earlier one's.
    int order[MAX_LEAPS];
    for (int i = 0; i < count; ++i) {
        int k = i;
        for (; k > 0 && rules.leaps[order[k - 1]].leap_time > rules.leaps[i].leap_time; --k) {
            order[k] = order[k - 1];
        }
        order[k] = i;
    }
    int newest = -1;
    for (int k = 0; k < count; ++k) {
        const int i = order[k];
        if (i < newest) continue;
        newest = i;
        const leap_record& record = rules.leaps[i];
        leap_era era{record.leap_time, 0, record.correction};
        // As find_leap_second: a correction above the one before inserts
        // seconds, one more for each record before it, a second earlier and
        // one more, that makes a run with it.
        const std::int64_t previous = i > 0 ? rules.leaps[i - 1].correction : 0;
        if (record.correction > previous) {
            era.hit = 1;
            for (int r = i; r > 0 && rules.leaps[r].leap_time == rules.leaps[r - 1].leap_time + 1 &&
                            rules.leaps[r].correction == rules.leaps[r - 1].correction + 1;
                 --r) {
                ++era.hit;
            }
        }
        if (eras_[era_count_ - 1].start == era.start) {
            eras_[era_count_ - 1] = era;
        } else {
            eras_[era_count_++] = era;
        }
    }
}

int reading_runs::era_index_at(time_t instant) const {
    int lo = 0;
    int hi = era_count_;  // the era is the last whose start is at or before instant
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (eras_[mid].start <= instant) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

reading_run reading_runs::run_at(time_t instant) const {
    if (work_ != nullptr) *work_ += table_ != nullptr ? TABLE_LOOKUP_WORK : LOOKUP_WORK;
    return table_ != nullptr ? table_->run_at(instant) : run_looked_up(instant);
}

reading_run reading_runs::run_looked_up(time_t instant) const {
    const instant_span span = span_at(rules_, instant);
    if (!corrects_) return reading_run{span.start, span.end, span.type_index, 0, 0};
    const int index = era_index_at(instant);
    const leap_era& era = eras_[index];
    if (era.hit != 0 && instant == era.start) {
        return reading_run{era.start, std::uint64_t(era.start) + 1, span.type_index, era.correction,
                           era.hit};
    }
    const std::uint64_t era_start = std::uint64_t(era.start) + (era.hit != 0 ? 1 : 0);
    const std::uint64_t era_end = index + 1 < era_count_ ? eras_[index + 1].start : SPAN_INSTANT_COUNT;
    return reading_run{span.start > era_start ? span.start : era_start,
                       span.end < era_end ? span.end : era_end, span.type_index, era.correction, 0};
}

bool reading_runs::next(reading_run* run) const {
    if (run->end >= SPAN_INSTANT_COUNT) return false;
    *run = table_ != nullptr && run->position >= 0 ? table_->run(run->position + 1)
                                                   : run_at(time_t(run->end));
    return true;
}

void run_table::build(const reading_runs& runs) {
    runs_ = &runs;
    count_ = 0;
    reading_run run = runs.run_at(0);
    int era = 0;
    for (;;) {
        while (era + 1 < runs.era_count() && runs.era(era + 1).start <= run.start) ++era;
        starts_[count_] = std::uint32_t(run.start);
        types_[count_] = static_cast<unsigned char>(run.type_index);
        eras_[count_] = static_cast<unsigned char>(era);
        ++count_;
        if (count_ == RUNS_MAX || !runs.next(&run)) break;
    }
    int k = 0;
    for (int bucket = 0; bucket < BUCKETS; ++bucket) {
        const std::uint64_t first = std::uint64_t(bucket) << BUCKET_BITS;
        while (k + 1 < count_ && starts_[k + 1] <= first) ++k;
        first_in_bucket_[bucket] = static_cast<std::uint16_t>(k);
    }
    first_in_bucket_[BUCKETS] = static_cast<std::uint16_t>(count_ - 1);
}

int reading_runs::runs_between(time_t first, std::uint32_t width) const {
    const time_t last = first + width;
    if (table_ != nullptr) {
        const int from = table_->position_of(first);
        const int to = table_->position_of(last);
        return to >= from ? to - from + 1 : table_->count() - from + to + 1;
    }
    // Without the table the runs are the spans of the index (no leap record
    // corrects): the transitions between the two, a few more where equal
    // times or a record out of order make empty ones.
    if (!index_in_force(rules_)) return rules_.transition_count + 1;
    const int from = transitions_through(rules_, first);
    const int to = transitions_through(rules_, last);
    return to >= from ? to - from + 1 : rules_.transition_count - from + to + 2;
}

reading_run run_table::run_at(time_t instant) const { return run(position_of(instant)); }

int run_table::position_of(time_t instant) const {
    // The last run whose start is at or before instant: from the one that
    // holds the bucket's first instant up to the one that holds the next's.
    // Without a branch that the random instants of a search would mispredict.
    const std::uint32_t bucket = instant >> BUCKET_BITS;
    int lo = first_in_bucket_[bucket];
    for (int left = first_in_bucket_[bucket + 1] - lo + 1; left > 1;) {
        const int half = left / 2;
        lo = starts_[lo + half] <= instant ? lo + half : lo;
        left -= half;
    }
    return lo;
}

}  // namespace ztime
