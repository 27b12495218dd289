// Columns of text to instants: ztime's batch parse beside a loop of its
// one-at-a-time parser, of cctz's parse and of the host's strptime with
// mktime (local times) or timegm less the offset (RFC 3339), over the same
// texts in the same run. Rows are "batch_parse_<form>/<library>/<size>/
// <input>": form local ("%Y-%m-%d %H:%M:%S" under New York) or rfc3339
// ("2024-03-31T02:30:00-04:00", the offsets New York's); size and input as
// the other batch rows (4096 or 1048576 texts; random instants of
// 1970-2106, or sorted log-like ones from 2024). Each reports per_instant,
// the seconds a text.
#define _DEFAULT_SOURCE  // strptime, timegm and tm_gmtoff from the host
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>

#include "ztime/ztime.h"

#if ZTIME_BENCH_CCTZ
#include <cctz/time_zone.h>
#endif

namespace {

constexpr char PARSE_ZONE[] = "/usr/share/zoneinfo/America/New_York";
constexpr char LOCAL_FORMAT[] = "%Y-%m-%d %H:%M:%S";
constexpr char RFC3339_FORMAT[] = "%Y-%m-%dT%H:%M:%S%:z";
// The host's strptime and cctz read RFC 3339's offset with these.
constexpr char HOST_RFC3339_FORMAT[] = "%Y-%m-%dT%H:%M:%S%z";
constexpr char CCTZ_RFC3339_FORMAT[] = "%Y-%m-%dT%H:%M:%S%Ez";

const ztime::zone& parse_zone() {
    static const ztime::zone zone = [] {
        ztime::zone loaded;
        loaded.load_file(PARSE_ZONE);
        return loaded;
    }();
    return zone;
}

struct parse_inputs {
    std::vector<std::string> texts;
    std::vector<std::string_view> views;
    std::vector<ztime::time_t> instants;  // what each text reads as
};

// form 0: local, 1: RFC 3339.
const parse_inputs& inputs_for(int form, std::size_t size, int sorted) {
    static parse_inputs made[2][2][2];
    parse_inputs& inputs = made[form][size > 4096][sorted];
    if (inputs.texts.size() == size) return inputs;
    std::mt19937_64 random(size * 4 + std::size_t(sorted) * 2 + std::size_t(form));
    ztime::time_t t = 1704067200;  // 2024-01-01
    inputs.texts.resize(size);
    inputs.instants.resize(size);
    char text[40];
    for (std::size_t i = 0; i < size; ++i) {
        if (sorted) {
            t += ztime::time_t(random() % 4);
        } else {
            // Inside the range by a day, so every offset's reading is one.
            t = ztime::time_t(86400 + random() % (4294967295u - 2 * 86400));
        }
        const ztime::tm reading = parse_zone().to_local(t);
        parse_zone().format(text, sizeof text, form == 0 ? LOCAL_FORMAT : RFC3339_FORMAT, &reading);
        inputs.texts[i] = text;
        inputs.instants[i] = t;
    }
    inputs.views.assign(inputs.texts.begin(), inputs.texts.end());
    // A local reading in a fold reads as its earlier instant.
    if (form == 0) {
        ztime::batch_parse(parse_zone(), LOCAL_FORMAT, inputs.views.data(), size,
                           ztime::civil_choice::compatible, inputs.instants.data());
    }
    return inputs;
}

void count_texts(benchmark::State& state, std::size_t size) {
    state.SetItemsProcessed(std::int64_t(state.iterations() * size));
    state.counters["per_instant"] = benchmark::Counter(
        double(size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_instant"] = double(sizeof(ztime::time_t));
}

// A row whose answers are not the texts' instants says so instead of timing.
bool answers_hold(benchmark::State& state, const parse_inputs& in,
                  const std::vector<ztime::time_t>& out) {
    if (out == in.instants) return true;
    state.SkipWithError("the answers differ from the texts' instants");
    return false;
}

void batch_parse_local_ztime(benchmark::State& state) {
    const parse_inputs& in = inputs_for(0, std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.views.size());
    for (auto _ : state) {
        ztime::batch_parse(parse_zone(), LOCAL_FORMAT, in.views.data(), in.views.size(),
                           ztime::civil_choice::compatible, out.data());
        benchmark::ClobberMemory();
    }
    if (answers_hold(state, in, out)) count_texts(state, in.views.size());
}

void batch_parse_local_ztime_loop(benchmark::State& state) {
    const parse_inputs& in = inputs_for(0, std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.views.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.views.size(); ++i) {
            out[i] = ztime::parse_time(parse_zone(), LOCAL_FORMAT, in.views[i]).instant;
        }
        benchmark::ClobberMemory();
    }
    if (answers_hold(state, in, out)) count_texts(state, in.views.size());
}

// strptime, then mktime with tm_isdst -1, under TZ=America/New_York.
void batch_parse_local_host_loop(benchmark::State& state) {
    const parse_inputs& in = inputs_for(0, std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.views.size());
    ::setenv("TZ", ":America/New_York", 1);
    ::tzset();
    std::size_t differing = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.texts.size(); ++i) {
            struct ::tm fields = {};
            ::strptime(in.texts[i].c_str(), LOCAL_FORMAT, &fields);
            fields.tm_isdst = -1;
            out[i] = ztime::time_t(::mktime(&fields));
        }
        benchmark::ClobberMemory();
    }
    // The host's mktime may take the other instant of a gap or a fold.
    for (std::size_t i = 0; i < out.size(); ++i) differing += out[i] != in.instants[i];
    state.counters["differing"] = double(differing);
    count_texts(state, in.views.size());
}

void batch_parse_rfc3339_ztime(benchmark::State& state) {
    const parse_inputs& in = inputs_for(1, std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.views.size());
    for (auto _ : state) {
        ztime::batch_parse_rfc3339(in.views.data(), in.views.size(), out.data());
        benchmark::ClobberMemory();
    }
    if (answers_hold(state, in, out)) count_texts(state, in.views.size());
}

void batch_parse_rfc3339_ztime_loop(benchmark::State& state) {
    const parse_inputs& in = inputs_for(1, std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.views.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.views.size(); ++i) {
            out[i] = ztime::parse_rfc3339(in.views[i]).instant;
        }
        benchmark::ClobberMemory();
    }
    if (answers_hold(state, in, out)) count_texts(state, in.views.size());
}

// strptime's %z (which takes +hh:mm), then timegm less the offset.
void batch_parse_rfc3339_host_loop(benchmark::State& state) {
    const parse_inputs& in = inputs_for(1, std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.views.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.texts.size(); ++i) {
            struct ::tm fields = {};
            ::strptime(in.texts[i].c_str(), HOST_RFC3339_FORMAT, &fields);
            const long offset = fields.tm_gmtoff;
            out[i] = ztime::time_t(::timegm(&fields) - offset);
        }
        benchmark::ClobberMemory();
    }
    if (answers_hold(state, in, out)) count_texts(state, in.views.size());
}

#if ZTIME_BENCH_CCTZ
const cctz::time_zone& cctz_zone() {
    static const cctz::time_zone zone = [] {
        cctz::time_zone loaded;
        cctz::load_time_zone("America/New_York", &loaded);
        return loaded;
    }();
    return zone;
}

// cctz's parse takes std::string: the texts are kept as such.
void parse_with_cctz(benchmark::State& state, int form) {
    const parse_inputs& in = inputs_for(form, std::size_t(state.range(0)), int(state.range(1)));
    std::vector<ztime::time_t> out(in.views.size());
    const std::string format = form == 0 ? LOCAL_FORMAT : CCTZ_RFC3339_FORMAT;
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.texts.size(); ++i) {
            cctz::time_point<cctz::seconds> point;
            cctz::parse(format, in.texts[i], cctz_zone(), &point);
            out[i] = ztime::time_t(point.time_since_epoch().count());
        }
        benchmark::ClobberMemory();
    }
    if (answers_hold(state, in, out)) count_texts(state, in.views.size());
}

void batch_parse_local_cctz_loop(benchmark::State& state) { parse_with_cctz(state, 0); }
void batch_parse_rfc3339_cctz_loop(benchmark::State& state) { parse_with_cctz(state, 1); }
#endif

void sizes_and_inputs(benchmark::internal::Benchmark* row) {
    row->ArgNames({"size", "sorted"});
    for (std::int64_t size : {4096, 1 << 20}) {
        for (std::int64_t sorted : {0, 1}) row->Args({size, sorted});
    }
}

BENCHMARK(batch_parse_local_ztime)->Apply(sizes_and_inputs);
BENCHMARK(batch_parse_local_ztime_loop)->Apply(sizes_and_inputs);
BENCHMARK(batch_parse_local_host_loop)->Apply(sizes_and_inputs);
BENCHMARK(batch_parse_rfc3339_ztime)->Apply(sizes_and_inputs);
BENCHMARK(batch_parse_rfc3339_ztime_loop)->Apply(sizes_and_inputs);
BENCHMARK(batch_parse_rfc3339_host_loop)->Apply(sizes_and_inputs);
#if ZTIME_BENCH_CCTZ
BENCHMARK(batch_parse_local_cctz_loop)->Apply(sizes_and_inputs);
BENCHMARK(batch_parse_rfc3339_cctz_loop)->Apply(sizes_and_inputs);
#endif

}  // namespace
