// Many instants at once: ztime's batch calls beside a loop of its own
// one-at-a-time calls and of cctz's and date's equivalents, over the same
// arrays in the same run. Rows are "batch_<work>/<library>/<size>/<input>":
// size 4096 (in the caches) or 1048576 (4 MiB of instants: memory), input 0
// random instants of 1970-2106, 1 sorted log-like ones (a start in 2024,
// 0-3 seconds apart). Every row reports ns_per_instant (the counter
// "per_instant", in seconds) and the bytes it writes per instant.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ztime/ztime.h"

#if ZTIME_BENCH_CCTZ
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#endif
#if ZTIME_BENCH_DATE
#include <date/date.h>
#include <date/tz.h>
#endif

namespace {

// The cctz and date rows ask for the same zone by its name, "America/New_York", so a change of
// zone here has to be made in cctz_zone and batch_tm_date_loop too, or the rows stop doing the
// same work.
constexpr char BATCH_ZONE[] = "/usr/share/zoneinfo/America/New_York";
constexpr char BATCH_FORMAT[] = "%Y-%m-%d %H:%M:%S";
// Also the stride of the text buffers: the text of instant i starts at i * SLOT. A change to
// BATCH_FORMAT that alters the length of its text needs a new SLOT.
constexpr std::size_t SLOT = 20;  // the format's 19 characters and the NUL

// The two arrays run in parallel: readings[i] is made from instants[i], and both have the size
// asked of inputs_for.
struct batch_inputs {
    std::vector<ztime::time_t> instants;
    std::vector<ztime::tm> readings;  // each instant's local reading, tm_isdst -1
};

// Loaded on the first call and kept for the whole run. inputs_for calls it while it makes the
// arrays, before a row's timed loop starts, so reading the zone file is in no row's time.
const ztime::zone& batch_zone() {
    static const ztime::zone zone = [] {
        ztime::zone loaded;
        loaded.load_file(BATCH_ZONE);
        return loaded;
    }();
    return zone;
}

// Keeps one set of arrays per size class and order, so rows with the same arguments read the very
// same memory. sorted is used as an index and must be 0 or 1. Sizes above 4096 share a slot:
// asking for a different one refills it in place, and references handed out earlier then see the
// new contents.
const batch_inputs& inputs_for(std::size_t size, int sorted) {
    static batch_inputs made[2][2];
    batch_inputs& inputs = made[size > 4096][sorted];
    if (inputs.instants.size() == size) return inputs;
    // The seed depends on the arguments alone, so each run draws the same instants. The four sets
    // get different seeds: 8192 and 8193 for size 4096, 2097152 and 2097153 for 1048576.
    std::mt19937_64 random(size * 2 + std::size_t(sorted));
    inputs.instants.resize(size);
    ztime::time_t t = 1704067200;  // 2024-01-01
    for (std::size_t i = 0; i < size; ++i) {
        if (sorted) {
            // Steps of 0 to 3 seconds give a nondecreasing array with repeats. At 1.5 seconds on
            // average, 1048576 instants span about 18 days, and at most 36, so the sorted input
            // ends before New York's change to daylight time in March 2024.
            t += ztime::time_t(random() % 4);
            inputs.instants[i] = t;
        } else {
            // The conversion keeps the low 32 bits of the 64-bit draw, which spreads the instants
            // evenly over the whole range of time_t.
            inputs.instants[i] = ztime::time_t(random());
        }
    }
    inputs.readings.resize(size);
    ztime::batch_to_local(batch_zone(), inputs.instants.data(), size, inputs.readings.data());
    // The conversion above fills in the flag of each instant. With -1, which in the C library's
    // convention means unknown, the rows that go back to instants have to work out the offset from
    // the fields.
    for (ztime::tm& reading : inputs.readings) reading.tm_isdst = -1;
    return inputs;
}

// Call it after the timed loop: state.iterations() is the final count only then.
void count_instants(benchmark::State& state, std::size_t size, std::size_t bytes_per_instant) {
    state.SetItemsProcessed(std::int64_t(state.iterations() * size));
    // The library multiplies size by the iterations, divides by the time and inverts the result,
    // which leaves seconds per instant. For 4096 instants and 1000 iterations in 8.192 ms: 4096000
    // / 0.008192 s is 500 million a second, inverted 2 ns.
    state.counters["per_instant"] = benchmark::Counter(
        double(size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_instant"] = double(bytes_per_instant);
}

// ---- Instants to local fields --------------------------------------------------

void batch_fields_ztime(benchmark::State& state) {
    // range(0) is the size and range(1) the order of the input, as sizes_and_inputs registers
    // them.
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    // Allocated before the loop, since the library times only the iterations over state.
    std::vector<ztime::local_fields> out(in.instants.size());
    for (auto _ : state) {
        ztime::batch_to_local_fields(batch_zone(), in.instants.data(), in.instants.size(),
                                     out.data());
        // Makes the compiler take the output as read here, so the stores of one iteration can't be
        // dropped because the next one overwrites them.
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), sizeof(ztime::local_fields));
}

void batch_tm_ztime(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::tm> out(in.instants.size());
    for (auto _ : state) {
        ztime::batch_to_local(batch_zone(), in.instants.data(), in.instants.size(), out.data());
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), sizeof(ztime::tm));
}

void batch_tm_ztime_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::tm> out(in.instants.size());
    // Bound once, so the loop doesn't repeat the check of the function's static for every instant.
    const ztime::zone& zone = batch_zone();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.instants.size(); ++i) zone.to_local(in.instants[i], &out[i]);
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), sizeof(ztime::tm));
}

#if ZTIME_BENCH_CCTZ
// Called ahead of the timed loops, so the load by name, done on the first call, stays out of the
// times.
const cctz::time_zone& cctz_zone() {
    static const cctz::time_zone zone = [] {
        cctz::time_zone loaded;
        cctz::load_time_zone("America/New_York", &loaded);
        return loaded;
    }();
    return zone;
}

// lookup, then the civil fields a tm holds (weekday and day of the year too).
void batch_tm_cctz_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::tm> out(in.instants.size());
    const cctz::time_zone& zone = cctz_zone();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.instants.size(); ++i) {
            const auto lookup =
                zone.lookup(cctz::time_point<cctz::seconds>(cctz::seconds(in.instants[i])));
            const cctz::civil_second& cs = lookup.cs;
            // Weekday and day of the year are functions of a civil_day, so the second is first cut
            // down to its day.
            const cctz::civil_day day(cs);
            ztime::tm& r = out[i];
            r.tm_sec = cs.second();
            r.tm_min = cs.minute();
            r.tm_hour = cs.hour();
            r.tm_mday = cs.day();
            r.tm_mon = cs.month() - 1;
            r.tm_year = int(cs.year() - 1900);
            // cctz counts weekdays from Monday as 0, tm from Sunday as 0: Sunday goes from 6 to 7
            // % 7 = 0, Monday from 0 to 1.
            r.tm_wday = (int(cctz::get_weekday(day)) + 1) % 7;
            // cctz numbers the days of the year from 1, tm from 0.
            r.tm_yday = cctz::get_yearday(day) - 1;
            r.tm_isdst = lookup.is_dst;
            r.tm_zone_name = lookup.abbr;
            r.tm_utc_offset = lookup.offset;
        }
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), sizeof(ztime::tm));
}
#endif

#if ZTIME_BENCH_DATE
void batch_tm_date_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::tm> out(in.instants.size());
    // The search by name is done once, outside the timed loop; the loop pays only for get_info and
    // the calendar.
    const date::time_zone* zone = date::locate_zone("America/New_York");
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.instants.size(); ++i) {
            const date::sys_seconds when{std::chrono::seconds{in.instants[i]}};
            const date::sys_info info = zone->get_info(when);
            const auto local = when + info.offset;
            // floor rounds down for negative counts too, which the first hours of 1970 need.
            // Instant 0 in New York is local second -18000: the day is -1, 31 December 1969, and
            // the time left is 68400 seconds, 19:00:00.
            const auto day = date::floor<date::days>(local);
            const date::year_month_day ymd{day};
            const date::hh_mm_ss<std::chrono::seconds> time{local - day};
            ztime::tm& r = out[i];
            r.tm_sec = int(time.seconds().count());
            r.tm_min = int(time.minutes().count());
            r.tm_hour = int(time.hours().count());
            r.tm_mday = int(unsigned(ymd.day()));
            r.tm_mon = int(unsigned(ymd.month())) - 1;
            r.tm_year = int(ymd.year()) - 1900;
            // c_encoding already counts from Sunday as 0, so no shift is needed as it is for cctz.
            r.tm_wday = int(date::weekday{day}.c_encoding());
            // Days since 1 January of the same year, so 1 January gives 0 and 1 February 31.
            r.tm_yday = int((day - date::sys_days{ymd.year() / date::January / 1}).count());
            r.tm_isdst = info.save != std::chrono::minutes{0};
            r.tm_zone_name = info.abbrev.c_str();
            r.tm_utc_offset = int(info.offset.count());
        }
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), sizeof(ztime::tm));
}
#endif

// ---- Formatting -----------------------------------------------------------------

void batch_format_ztime(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    // One buffer for all texts, a slot of SLOT bytes for each instant, laid out alike in the three
    // format rows.
    std::vector<char> text(in.instants.size() * SLOT);
    for (auto _ : state) {
        ztime::batch_format(batch_zone(), BATCH_FORMAT, in.instants.data(), in.instants.size(),
                            text.data(), SLOT, nullptr);
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), SLOT);
}

void batch_format_ztime_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<char> text(in.instants.size() * SLOT);
    const ztime::zone& zone = batch_zone();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.instants.size(); ++i) {
            ztime::tm record;
            // One at a time, a text takes two calls: the instant's local reading, then the format
            // of that reading. The batch call above takes the instants directly.
            zone.to_local(in.instants[i], &record);
            zone.format(text.data() + i * SLOT, SLOT, BATCH_FORMAT, &record);
        }
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), SLOT);
}

#if ZTIME_BENCH_CCTZ
// cctz formats an instant into a std::string.
void batch_format_cctz_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<char> text(in.instants.size() * SLOT);
    const cctz::time_zone& zone = cctz_zone();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.instants.size(); ++i) {
            const std::string s = cctz::format(
                BATCH_FORMAT, cctz::time_point<cctz::seconds>(cctz::seconds(in.instants[i])), zone);
            // Copies 19 characters and the NUL, so the string must be exactly that long. It is for
            // these instants, whose local years, 1969 to 2106, have four digits; a shorter text
            // would be read past its end and a longer one cut without a NUL.
            std::memcpy(text.data() + i * SLOT, s.c_str(), SLOT);
        }
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), SLOT);
}
#endif

// ---- Readings back to instants ---------------------------------------------------

void batch_to_instant_ztime(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.readings.size());
    for (auto _ : state) {
        ztime::batch_to_instant(batch_zone(), in.readings.data(), in.readings.size(), out.data());
        benchmark::ClobberMemory();
    }
    // Counts only the instants written. The tm records read are the larger part of this row's
    // traffic and don't show in bytes_per_instant.
    count_instants(state, in.readings.size(), sizeof(ztime::time_t));
}

void batch_to_instant_ztime_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.readings.size());
    const ztime::zone& zone = batch_zone();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.readings.size(); ++i) {
            // to_instant takes a pointer to a tm it may change, while the readings are const and
            // shared with the other rows. The copy is part of the time measured.
            ztime::tm copy = in.readings[i];
            out[i] = zone.to_instant(&copy);
        }
        benchmark::ClobberMemory();
    }
    count_instants(state, in.readings.size(), sizeof(ztime::time_t));
}

// The civil lookup's answers, a fold taking the earlier instant and a gap
// moving forward: what cctz's lookup(...).pre gives.
void batch_to_instant_choice_ztime(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.readings.size());
    for (auto _ : state) {
        // The readings come from real instants, so the fold is the case that matters here: a
        // reading from the second pass of a repeated hour gives the instant of the first, and out
        // can differ from the instants the readings were made from.
        ztime::batch_choose_instant(batch_zone(), in.readings.data(), in.readings.size(),
                                    ztime::civil_choice::compatible, out.data());
        benchmark::ClobberMemory();
    }
    count_instants(state, in.readings.size(), sizeof(ztime::time_t));
}

void batch_to_instant_choice_ztime_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.readings.size());
    const ztime::zone& zone = batch_zone();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.readings.size(); ++i) {
            // Takes the reading by value or const reference, so no copy is needed here as it is
            // for to_instant. An empty answer is stored as FAILURE_INSTANT, which keeps out one
            // plain instant per element.
            out[i] = zone.choose_instant(in.readings[i], ztime::civil_choice::compatible)
                         .value_or(ztime::FAILURE_INSTANT);
        }
        benchmark::ClobberMemory();
    }
    count_instants(state, in.readings.size(), sizeof(ztime::time_t));
}

#if ZTIME_BENCH_CCTZ
void batch_to_instant_cctz_loop(benchmark::State& state) {
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.readings.size());
    const cctz::time_zone& zone = cctz_zone();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.readings.size(); ++i) {
            const ztime::tm& w = in.readings[i];
            // A tm counts years from 1900 and months from 0, a civil_second takes the full year
            // and months from 1.
            const cctz::civil_second cs(w.tm_year + 1900, w.tm_mon + 1, w.tm_mday, w.tm_hour,
                                        w.tm_min, w.tm_sec);
            out[i] = ztime::time_t(zone.lookup(cs).pre.time_since_epoch().count());
        }
        benchmark::ClobberMemory();
    }
    count_instants(state, in.readings.size(), sizeof(ztime::time_t));
}
#endif

// ---- The memory floor ---------------------------------------------------------

// The same traffic without the work: the instants read and bytes_per_instant
// (range 2) written per instant, which tells whether a row is bound by
// memory.
void batch_floor(benchmark::State& state) {
    // Reads the random input whatever range(1) says; the order of the instants makes no difference
    // to a plain pass over them.
    const batch_inputs& in = inputs_for(std::size_t(state.range(0)), 0);
    const std::size_t bytes = std::size_t(state.range(2));
    std::vector<unsigned char> out(in.instants.size() * bytes);
    for (auto _ : state) {
        // Folding every instant into one value forces the whole array to be read. The value then
        // picks the fill byte of memset, so the compiler can't drop the pass.
        std::uint32_t folded = 0;
        for (ztime::time_t t : in.instants) folded ^= t;
        std::memset(out.data(), int(folded & 0xff), out.size());
        benchmark::ClobberMemory();
    }
    count_instants(state, in.instants.size(), bytes);
}

// Gives a row four runs, both sizes with both orders. The values of sorted index the cache in
// inputs_for and have to stay 0 and 1.
void sizes_and_inputs(benchmark::internal::Benchmark* row) {
    row->ArgNames({"size", "sorted"});
    for (std::int64_t size : {4096, 1 << 20}) {
        for (std::int64_t sorted : {0, 1}) row->Args({size, sorted});
    }
}

// Compare a row with the floor of the same size and bytes_per_instant; 20 is SLOT, the figure of
// the format rows. At 1048576 instants the floor writes 16, 20 or 56 MiB an iteration, at 4096
// just 64 KiB. A changed record or slot size needs its floor row changed as well.
BENCHMARK(batch_floor)
    ->ArgNames({"size", "sorted", "bytes"})
    ->Args({4096, 0, 16})
    ->Args({1 << 20, 0, 16})
    ->Args({1 << 20, 0, 20})
    ->Args({1 << 20, 0, 56});
BENCHMARK(batch_fields_ztime)->Apply(sizes_and_inputs);
BENCHMARK(batch_tm_ztime)->Apply(sizes_and_inputs);
BENCHMARK(batch_tm_ztime_loop)->Apply(sizes_and_inputs);
#if ZTIME_BENCH_CCTZ
BENCHMARK(batch_tm_cctz_loop)->Apply(sizes_and_inputs);
#endif
#if ZTIME_BENCH_DATE
BENCHMARK(batch_tm_date_loop)->Apply(sizes_and_inputs);
#endif
BENCHMARK(batch_format_ztime)->Apply(sizes_and_inputs);
BENCHMARK(batch_format_ztime_loop)->Apply(sizes_and_inputs);
#if ZTIME_BENCH_CCTZ
BENCHMARK(batch_format_cctz_loop)->Apply(sizes_and_inputs);
#endif
BENCHMARK(batch_to_instant_ztime)->Apply(sizes_and_inputs);
BENCHMARK(batch_to_instant_ztime_loop)->Apply(sizes_and_inputs);
BENCHMARK(batch_to_instant_choice_ztime)->Apply(sizes_and_inputs);
BENCHMARK(batch_to_instant_choice_ztime_loop)->Apply(sizes_and_inputs);
#if ZTIME_BENCH_CCTZ
BENCHMARK(batch_to_instant_cctz_loop)->Apply(sizes_and_inputs);
#endif

}  // namespace
