// The POSIX face on 1, 2, 4 and 8 threads beside the host C library's:
// localtime_r and mktime with TZ fixed, every thread converting under the
// process's one local zone. Registered statically beside the rows of
// ztime_bench.cpp, whose main runs them.
//
// Per thread, scripts/bench-table shows the wall time per operation (the
// reported time times the thread count) and the CPU time per operation. On
// a quiet machine the two agree; where the machine is shared, CPU time
// grows with the wall time and shows that the cores, not the library,
// slowed down.
#include <benchmark/benchmark.h>

#include <stdlib.h>  // setenv
#include <time.h>    // the host's localtime_r and mktime

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ztime/ztime.h"

namespace {

constexpr char NEW_YORK[] = ":/usr/share/zoneinfo/America/New_York";
constexpr std::size_t INPUT_COUNT = 4096;
constexpr std::size_t INPUT_MASK = INPUT_COUNT - 1;

struct thread_inputs {
    std::vector<std::uint32_t> instants;
    std::vector<ztime::tm> readings;   // ztime's local readings, tm_isdst -1
    std::vector<::tm> host_readings;  // the same fields for the host
};

// 1970 to 2038-01-19 at random, so neighbours fall on unrelated
// transitions; the readings are those instants' local times.
const thread_inputs& inputs() {
    static const thread_inputs made = [] {
        thread_inputs result;
        ztime::putenv((std::string("TZ=") + NEW_YORK).c_str());
        ztime::tzset();
        std::mt19937 random(19700101);
        std::uniform_int_distribution<std::uint32_t> draw(0, 2147483647u);
        for (std::size_t k = 0; k < INPUT_COUNT; ++k) {
            const std::uint32_t instant = draw(random);
            result.instants.push_back(instant);
            ztime::tm reading{};
            ztime::localtime_r(&instant, &reading);
            reading.tm_isdst = -1;
            result.readings.push_back(reading);
            ::tm host{};
            host.tm_sec = reading.tm_sec;
            host.tm_min = reading.tm_min;
            host.tm_hour = reading.tm_hour;
            host.tm_mday = reading.tm_mday;
            host.tm_mon = reading.tm_mon;
            host.tm_year = reading.tm_year;
            host.tm_isdst = -1;
            result.host_readings.push_back(host);
        }
        return result;
    }();
    return made;
}

void select_new_york() {
    ztime::putenv((std::string("TZ=") + NEW_YORK).c_str());
    ztime::tzset();
    ::setenv("TZ", NEW_YORK, 1);
    ::tzset();
}

// The loop every row shares: operation(i) from the thread's own offset in
// the inputs, folded into an accumulator the compiler must keep.
template <class Operation>
void run_threaded(benchmark::State& state, Operation operation) {
    // The other threads wait at the loop's start, so this runs alone.
    if (state.thread_index() == 0) select_new_york();
    const thread_inputs& in = inputs();
    std::uint64_t accumulator = 0;
    std::size_t i = std::size_t(state.thread_index()) * (INPUT_COUNT / std::size_t(state.threads()));
    for (auto _ : state) {
        accumulator += operation(in, i);
        benchmark::DoNotOptimize(accumulator);
        i = (i + 1) & INPUT_MASK;
    }
}

std::uint64_t fold(int a, int b, int c, int d) {
    return std::uint64_t(a) + (std::uint64_t(b) << 8) + (std::uint64_t(c) << 16) +
           (std::uint64_t(d) << 24);
}

void posix_localtime_r_ztime(benchmark::State& state) {
    run_threaded(state, [](const thread_inputs& in, std::size_t i) {
        ztime::tm reading;
        ztime::localtime_r(&in.instants[i], &reading);
        return fold(reading.tm_hour, reading.tm_mday, reading.tm_yday, reading.tm_isdst);
    });
}

void posix_localtime_r_host(benchmark::State& state) {
    run_threaded(state, [](const thread_inputs& in, std::size_t i) {
        ::tm reading;
        const ::time_t instant = ::time_t(in.instants[i]);
        ::localtime_r(&instant, &reading);
        return fold(reading.tm_hour, reading.tm_mday, reading.tm_yday, reading.tm_isdst);
    });
}

void posix_mktime_ztime(benchmark::State& state) {
    run_threaded(state, [](const thread_inputs& in, std::size_t i) {
        ztime::tm record = in.readings[i];
        return std::uint64_t(ztime::mktime(&record)) + std::uint64_t(record.tm_isdst);
    });
}

void posix_mktime_host(benchmark::State& state) {
    run_threaded(state, [](const thread_inputs& in, std::size_t i) {
        ::tm record = in.host_readings[i];
        return std::uint64_t(::mktime(&record)) + std::uint64_t(record.tm_isdst);
    });
}

#define ZTIME_THREAD_ROW(function, name) \
    BENCHMARK(function)->Name(name)->UseRealTime()->Threads(1)->Threads(2)->Threads(4)->Threads(8)

ZTIME_THREAD_ROW(posix_localtime_r_ztime, "posix_threads_localtime_r/ztime");
ZTIME_THREAD_ROW(posix_localtime_r_host, "posix_threads_localtime_r/host");
ZTIME_THREAD_ROW(posix_mktime_ztime, "posix_threads_mktime/ztime");
ZTIME_THREAD_ROW(posix_mktime_host, "posix_threads_mktime/host");

}  // namespace
