// mktime's bisection over every instant, probe by probe as first written,
// with each probe's reading taken from its run (zone/reading_runs.h).
#include <climits>
#include <cstdint>

#include "mktime/search_steps.h"

namespace ztime {

bisection_outcome bisect(const reading_runs& runs, std::int64_t wanted_count,
                         char** published_names) {
    const zone_rules& rules = runs.rules();
    const std::int64_t wanted_key = 2 * wanted_count;
    bisection_outcome outcome{};
    outcome.key_below = INT64_MIN;
    outcome.key_above = INT64_MAX;
    const auto found = [&](time_t instant, const reading_run& run) {
        outcome.found = true;
        outcome.instant = instant;
        outcome.run = run;
        return outcome;
    };
    time_t lo = 0;
    time_t hi = MKTIME_FAILURE;
    reading_run run{1, 0, 0, 0, 0};  // no probe yet
    for (;;) {
        // Once the range lies inside the last probe's run (one instant of an
        // inserted second aside), every later probe lies there too, writes
        // the name that probe wrote, and compares as its instant compares
        // with the one instant of the run that reads the wanted count: the
        // bisection closes on that instant when the range holds it (each
        // step keeps it inside), else runs out at the end of the range next
        // to it, whose key is then the nearest on that side.
        if (run.hit == 0 && lo >= run.start && std::uint64_t(hi) < run.end) {
            const std::int64_t target = wanted_count - runs.shift(run);
            if (target >= std::int64_t(lo) && target <= std::int64_t(hi)) {
                return found(time_t(target), run);
            }
            if (target < std::int64_t(lo)) {
                const std::int64_t key = runs.key(run, lo);
                if (key < outcome.key_above) outcome.key_above = key;
            } else {
                const std::int64_t key = runs.key(run, hi);
                if (key > outcome.key_below) outcome.key_below = key;
            }
            return outcome;
        }
        time_t t = lo / 2 + hi / 2;
        if (t < lo) {
            t = lo;
        } else if (t > hi) {
            t = hi;
        }
        if (t < run.start || t >= run.end) run = runs.run_at(t);
        ++outcome.probes;
        write_name(rules, run.type_index, published_names);
        const std::int64_t key = runs.key(run, t);
        if (key == wanted_key) return found(t, run);
        const int direction = key > wanted_key ? 1 : -1;
        if (direction < 0 && key > outcome.key_below) outcome.key_below = key;
        if (direction > 0 && key < outcome.key_above) outcome.key_above = key;
        if (t == lo) {
            if (lo == MKTIME_FAILURE) return outcome;
            t = ++lo;
        } else if (t == hi) {
            if (hi == 0) return outcome;
            t = --hi;
        }
        if (lo > hi) return outcome;
        hi = direction > 0 ? t : hi;
        lo = direction > 0 ? lo : t;
    }
}

}  // namespace ztime
