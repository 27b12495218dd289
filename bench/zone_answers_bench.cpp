// ztime-bench-answers: a zone value's civil lookup, its choice and its next
// transition beside mktime's search under the same zone, and beside cctz's
// civil lookup and next_transition when cctz is built in; New York, the same
// seeded readings (a quarter of them within two hours of a change) for all.
//
//   ztime-bench-answers [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "ztime/ztime.h"

#if ZTIME_BENCH_CCTZ
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#endif

namespace {

// Times zone queries over two parallel arrays that set_up fills once, before any benchmark runs.
// Entry i of readings is the New York local time of entry i of instants, so civil and instant
// queries work on the same moments. With cctz built in, main first requires both libraries to give
// the same earlier-offset answer for each reading, and a mismatch ends the run before anything is
// timed.
constexpr std::size_t INPUT_COUNT = 4096;
// Works as a wrap-around only while INPUT_COUNT is a power of two: index 4095 stays 4095 and 4096
// becomes 0.
constexpr std::size_t INPUT_MASK = INPUT_COUNT - 1;
constexpr char ZONE_DIRECTORY[] = "/usr/share/zoneinfo";
constexpr char NEW_YORK[] = "America/New_York";

ztime::zone new_york;
std::vector<ztime::tm> readings;
std::vector<ztime::time_t> instants;

// Appends to both arrays, so a second call would grow them past INPUT_COUNT. On a failed load it
// returns false with both still empty.
bool set_up() {
    if (new_york.load_file(NEW_YORK, ZONE_DIRECTORY).status != ztime::zone_status::ok) return false;
    // A fixed seed gives the same draws on each run, which keeps timings comparable between runs.
    std::mt19937 random(20130310);
    for (std::size_t i = 0; i < INPUT_COUNT; ++i) {
        ztime::time_t instant = ztime::time_t(random());
        if (i % 4 == 0) {
            // Near a change: two hours either side of a transition.
            std::optional<ztime::zone_transition> next = new_york.next_transition(instant);
            // A remainder of 0 lands 7200 s before the change and 14399 lands 7199 s after it.
            // With no later transition, the first draw stands.
            if (next) instant = next->instant - 7200 + ztime::time_t(random() % 14400);
        }
        instants.push_back(instant);
        ztime::tm reading = new_york.to_local(instant);
        // Minus one leaves daylight time undecided, so the search must work it out from the wall
        // clock, as with mktime.
        reading.tm_isdst = -1;
        readings.push_back(reading);
    }
    return true;
}

void lookup_ztime(benchmark::State& state) {
    std::size_t i = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        sum += new_york.lookup(readings[i++ & INPUT_MASK]).pre;
    }
    // Using the sum after the loop keeps the compiler from dropping the lookups as unused.
    benchmark::DoNotOptimize(sum);
}

void choose_ztime(benchmark::State& state) {
    std::size_t i = 0;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum += new_york.choose_instant(readings[i++ & INPUT_MASK], ztime::civil_choice::compatible)
                   .value_or(0);
    }
    benchmark::DoNotOptimize(sum);
}

void mktime_search_ztime(benchmark::State& state) {
    std::size_t i = 0;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        // to_instant takes a mutable record, so each pass works on a copy and the shared reading
        // stays as set_up stored it. The copy is part of the measured time.
        ztime::tm record = readings[i++ & INPUT_MASK];
        sum += new_york.to_instant(&record);
    }
    benchmark::DoNotOptimize(sum);
}

void next_transition_ztime(benchmark::State& state) {
    std::size_t i = 0;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        std::optional<ztime::zone_transition> next =
            new_york.next_transition(instants[i++ & INPUT_MASK]);
        sum += next ? next->instant : 0;
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(lookup_ztime)->Name("civil_lookup/ztime");
BENCHMARK(choose_ztime)->Name("choose_compatible/ztime");
BENCHMARK(mktime_search_ztime)->Name("mktime_search/ztime");
BENCHMARK(next_transition_ztime)->Name("next_transition/ztime");

#if ZTIME_BENCH_CCTZ
cctz::time_zone cctz_new_york;

void lookup_cctz(benchmark::State& state) {
    std::size_t i = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        const ztime::tm& r = readings[i++ & INPUT_MASK];
        // tm counts years from 1900 and months from 0, so 113 and 2 become 2013 and 3.
        cctz::civil_second civil(r.tm_year + 1900, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min,
                                 r.tm_sec);
        sum += cctz_new_york.lookup(civil).pre.time_since_epoch().count();
    }
    benchmark::DoNotOptimize(sum);
}

void next_transition_cctz(benchmark::State& state) {
    std::size_t i = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        cctz::time_zone::civil_transition next;
        cctz::time_point<cctz::seconds> from(cctz::seconds(instants[i++ & INPUT_MASK]));
        // The transition comes back as civil times, not an instant, so a field of it feeds the
        // sum.
        if (cctz_new_york.next_transition(from, &next)) sum += next.to.hour();
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(lookup_cctz)->Name("civil_lookup/cctz");
BENCHMARK(next_transition_cctz)->Name("next_transition/cctz");
#endif

}  // namespace

int main(int argc, char** argv) {
    if (!set_up()) {
        std::fprintf(stderr, "ztime-bench-answers: %s/%s cannot be read\n", ZONE_DIRECTORY,
                     NEW_YORK);
        return 1;
    }
#if ZTIME_BENCH_CCTZ
    if (!cctz::load_time_zone(NEW_YORK, &cctz_new_york)) {
        std::fprintf(stderr, "ztime-bench-answers: cctz cannot read %s\n", NEW_YORK);
        return 1;
    }
    // The same answers before any timing.
    for (std::size_t i = 0; i < INPUT_COUNT; ++i) {
        const ztime::tm& r = readings[i];
        cctz::civil_second civil(r.tm_year + 1900, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min,
                                 r.tm_sec);
        // Compares pre alone; choices and next transitions are not checked here.
        if (cctz_new_york.lookup(civil).pre.time_since_epoch().count() != new_york.lookup(r).pre) {
            std::fprintf(stderr, "ztime-bench-answers: lookup %zu differs from cctz's\n", i);
            return 1;
        }
    }
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
