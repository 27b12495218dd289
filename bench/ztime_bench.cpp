// ztime-bench: ztime beside the host C library (and cctz and date when they
// are built in) on the same seeded inputs, in one process.
//
//   ztime-bench [benchmark flags]   checks agreement, then times every row
//   ztime-bench --list              prints the row names
//   ztime-bench --count [ROW]       runs every row (or ROW) once over its inputs
//                                   inside counted_loop: under callgrind with
//                                   --toggle-collect='*counted_loop*' each row
//                                   is dumped apart (scripts/run-bench)
//
// A row is "workload/library". Each operation takes input i of a 4096-entry
// array, i advancing by one per operation, and folds its result into an
// accumulator the compiler must keep. The instants are drawn at random, so
// consecutive operations land on unrelated transitions and no branch
// predictor or cache line learns the next answer.
//
// Two workloads use zones held as values (ztime::zone, cctz::time_zone,
// date::time_zone): two_zones alternates New York and Los Angeles from one
// operation to the next (the host C library, with one zone per process, sets
// TZ and calls tzset before each conversion: that is how it does the same
// job), and threads converts for New York on 1, 2, 4 and 8 threads at once,
// each thread starting at its own offset into the inputs; its time is the
// run's wall time over the operations of all threads together. The threaded
// rows are timed only: --count leaves them out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ztime/ztime.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZTIME_BENCH_CALLGRIND 1
#endif
#if ZTIME_BENCH_CCTZ
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#endif
#if ZTIME_BENCH_DATE
#include <date/date.h>
#include <date/tz.h>
#endif

namespace {

constexpr std::size_t INPUT_COUNT = 4096;  // a power of two, indexed by mask
constexpr std::size_t INPUT_MASK = INPUT_COUNT - 1;
constexpr std::uint64_t SEED = 20130310;
// A zone switch is slow under callgrind; fewer of them give the same figure.
constexpr std::size_t COUNTED_SWITCHES = 512;

constexpr char ZONE_DIRECTORY_SETTING[] = "TZDIR=/usr/share/zoneinfo";
constexpr char NEW_YORK[] = "America/New_York";
constexpr char LOS_ANGELES[] = "America/Los_Angeles";
// ztime and the host read the same files through the same TZ text.
constexpr char NEW_YORK_TZ[] = ":/usr/share/zoneinfo/America/New_York";
constexpr char LOS_ANGELES_TZ[] = ":/usr/share/zoneinfo/America/Los_Angeles";
constexpr char NEW_YORK_SETTING[] = "TZ=:/usr/share/zoneinfo/America/New_York";
constexpr char LOS_ANGELES_SETTING[] = "TZ=:/usr/share/zoneinfo/America/Los_Angeles";
constexpr char FORMAT[] = "%Y-%m-%d %H:%M:%S %Z";

constexpr std::uint32_t YEAR_2013_START = 1356998400;  // 2013-01-01 00:00:00 UTC
constexpr std::uint32_t YEAR_2014_START = 1388534400;
constexpr std::uint32_t SPRING_2013 = 1362898800;      // New York's changes in 2013
constexpr std::uint32_t AUTUMN_2013 = 1383458400;
constexpr std::uint32_t LAST_31_BIT = 2147483647;      // 2038-01-19 03:14:07 UTC

// A broken-down time as any library gives it, fields as in struct tm.
struct reading {
    std::int64_t year;  // counted from 1900
    int mon, mday, hour, min, sec, wday, yday, isdst;
    long offset;
    const char* abbrev;
};

bool operator==(const reading& a, const reading& b) {
    return a.year == b.year && a.mon == b.mon && a.mday == b.mday && a.hour == b.hour &&
           a.min == b.min && a.sec == b.sec && a.wday == b.wday && a.yday == b.yday &&
           a.isdst == b.isdst && a.offset == b.offset && std::strcmp(a.abbrev, b.abbrev) == 0;
}

std::uint64_t fold(const reading& r) {
    return std::uint64_t(r.year) * 1000003 + std::uint64_t(r.mon) * 10007 +
           std::uint64_t(r.mday) * 101 + std::uint64_t(r.hour) * 61 + std::uint64_t(r.min) * 67 +
           std::uint64_t(r.sec) + std::uint64_t(r.wday) * 5 + std::uint64_t(r.yday) * 3 +
           std::uint64_t(r.isdst) + std::uint64_t(r.offset) + std::uint8_t(r.abbrev[0]);
}

reading read_ztime(const ztime::tm& t) {
    return {t.tm_year, t.tm_mon,  t.tm_mday,  t.tm_hour,         t.tm_min,         t.tm_sec,
            t.tm_wday, t.tm_yday, t.tm_isdst, t.tm_utc_offset, t.tm_zone_name};
}

reading read_host(const std::tm& t) {
    return {t.tm_year, t.tm_mon,  t.tm_mday,  t.tm_hour,  t.tm_min,  t.tm_sec,
            t.tm_wday, t.tm_yday, t.tm_isdst, t.tm_gmtoff, t.tm_zone};
}

// ---- Inputs -----------------------------------------------------------------

struct input_set {
    std::vector<std::uint32_t> instants_1970_2037;
    std::vector<std::uint32_t> instants_2013;
    std::vector<std::uint32_t> instants_2038_2106;
    std::vector<ztime::tm> ztime_readings;  // of instants_1970_2037
    std::vector<std::tm> host_readings;
    std::vector<ztime::tm> ztime_wanted;    // host_readings with tm_isdst -1
    std::vector<std::tm> host_wanted;
};
input_set inputs;

std::vector<std::uint32_t> draw(std::mt19937_64& random, std::uint32_t first, std::uint32_t last) {
    std::uniform_int_distribution<std::uint32_t> pick(first, last);
    std::vector<std::uint32_t> instants(INPUT_COUNT);
    for (auto& instant : instants) instant = pick(random);
    return instants;
}

void select_new_york() {
    ztime::putenv(NEW_YORK_SETTING);
    ztime::tzset();
    ::tzset();
}

void make_inputs() {
    std::mt19937_64 random(SEED);
    inputs.instants_1970_2037 = draw(random, 0, LAST_31_BIT);
    inputs.instants_2038_2106 = draw(random, LAST_31_BIT + 1u, 4294967295u);
    // 2013: one instant in four within two hours of a change, then shuffled.
    inputs.instants_2013 = draw(random, YEAR_2013_START, YEAR_2014_START - 1);
    std::uniform_int_distribution<std::int32_t> near(-7200, 7200);
    for (std::size_t i = 0; i < INPUT_COUNT; i += 4) {
        inputs.instants_2013[i] = std::uint32_t((i & 4 ? SPRING_2013 : AUTUMN_2013) + near(random));
    }
    std::shuffle(inputs.instants_2013.begin(), inputs.instants_2013.end(), random);

    select_new_york();
    for (std::uint32_t instant : inputs.instants_1970_2037) {
        inputs.ztime_readings.push_back(*ztime::localtime(&instant));
        std::time_t host_instant = instant;
        std::tm host{};
        localtime_r(&host_instant, &host);
        inputs.host_readings.push_back(host);
        host.tm_isdst = -1;
        inputs.host_wanted.push_back(host);
        ztime::tm wanted{};
        wanted.tm_year = host.tm_year;
        wanted.tm_mon = host.tm_mon;
        wanted.tm_mday = host.tm_mday;
        wanted.tm_hour = host.tm_hour;
        wanted.tm_min = host.tm_min;
        wanted.tm_sec = host.tm_sec;
        wanted.tm_isdst = -1;
        inputs.ztime_wanted.push_back(wanted);
    }
}

// ---- The operations, one per workload and library ---------------------------
// Each takes the input index and returns its folded result.

std::uint64_t ztime_local(const std::vector<std::uint32_t>& instants, std::size_t i) {
    return fold(read_ztime(*ztime::localtime(&instants[i])));
}

std::uint64_t host_local(const std::vector<std::uint32_t>& instants, std::size_t i) {
    std::time_t instant = instants[i];
    std::tm result;
    return fold(read_host(*localtime_r(&instant, &result)));
}

std::uint64_t ztime_utc(std::size_t i) {
    return fold(read_ztime(*ztime::gmtime(&inputs.instants_1970_2037[i])));
}

std::uint64_t host_utc(std::size_t i) {
    std::time_t instant = inputs.instants_1970_2037[i];
    std::tm result;
    return fold(read_host(*gmtime_r(&instant, &result)));
}

// The harness alone: the loop, a stored reading taken and folded as every
// conversion row folds its result. What a row takes beyond this is the
// library's.
std::uint64_t ztime_harness(std::size_t i) { return fold(read_ztime(inputs.ztime_readings[i])); }

std::uint64_t host_harness(std::size_t i) { return fold(read_host(inputs.host_readings[i])); }

std::uint64_t ztime_to_instant(std::size_t i) {
    ztime::tm record = inputs.ztime_wanted[i];
    ztime::time_t instant = ztime::mktime(&record);
    return instant + fold(read_ztime(record));
}

std::uint64_t host_to_instant(std::size_t i) {
    std::tm record = inputs.host_wanted[i];
    std::time_t instant = ::mktime(&record);
    return std::uint64_t(instant) + fold(read_host(record));
}

std::uint64_t ztime_format(std::size_t i) {
    char text[64];
    std::size_t length = ztime::strftime(text, sizeof text, FORMAT, &inputs.ztime_readings[i]);
    return length + std::uint8_t(text[length - 1]);
}

std::uint64_t host_format(std::size_t i) {
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, FORMAT, &inputs.host_readings[i]);
    return length + std::uint8_t(text[length - 1]);
}

// Two zones held at once: index 0 New York, 1 Los Angeles, as zone_switch
// picks them.
ztime::zone ztime_zones[2];

std::uint64_t ztime_held(const ztime::zone& zone, std::uint32_t instant) {
    ztime::tm result;
    return fold(read_ztime(*zone.to_local(instant, &result)));
}

std::uint64_t ztime_two_zones(std::size_t i) {
    return ztime_held(ztime_zones[i & 1], inputs.instants_2013[i]);
}

std::uint64_t ztime_threads(std::size_t i) {
    return ztime_held(ztime_zones[0], inputs.instants_1970_2037[i]);
}

std::uint64_t ztime_switch(std::size_t i) {
    ztime::putenv(i & 1 ? LOS_ANGELES_SETTING : NEW_YORK_SETTING);
    return fold(read_ztime(*ztime::localtime(&inputs.instants_2013[i])));
}

std::uint64_t host_switch(std::size_t i) {
    setenv("TZ", i & 1 ? LOS_ANGELES_TZ : NEW_YORK_TZ, 1);
    ::tzset();
    std::time_t instant = inputs.instants_2013[i];
    std::tm result;
    return fold(read_host(*localtime_r(&instant, &result)));
}

// One zone per process: the host's way to alternate is a switch each time.
std::uint64_t host_two_zones(std::size_t i) { return host_switch(i); }

// Under the TZ set once, as local_1970_2037.
std::uint64_t host_threads(std::size_t i) { return host_local(inputs.instants_1970_2037, i); }

#if ZTIME_BENCH_CCTZ
cctz::time_zone cctz_new_york;
const std::string cctz_names[2] = {NEW_YORK, LOS_ANGELES};

cctz::time_point<cctz::seconds> cctz_instant(std::uint32_t instant) {
    return cctz::time_point<cctz::seconds>(cctz::seconds(instant));
}

reading cctz_reading(const cctz::time_zone::absolute_lookup& lookup) {
    const cctz::civil_second& cs = lookup.cs;
    cctz::civil_day day(cs);
    int wday = (int(cctz::get_weekday(day)) + 1) % 7;  // cctz counts from Monday
    return {cs.year() - 1900, cs.month() - 1, cs.day(), cs.hour(), cs.minute(), cs.second(),
            wday, cctz::get_yearday(day) - 1, lookup.is_dst, lookup.offset, lookup.abbr};
}

std::uint64_t cctz_local(const std::vector<std::uint32_t>& instants, std::size_t i) {
    return fold(cctz_reading(cctz_new_york.lookup(cctz_instant(instants[i]))));
}

std::uint64_t cctz_utc(std::size_t i) {
    static const cctz::time_zone utc = cctz::utc_time_zone();
    return fold(cctz_reading(utc.lookup(cctz_instant(inputs.instants_1970_2037[i]))));
}

std::uint64_t cctz_to_instant(std::size_t i) {
    const std::tm& w = inputs.host_wanted[i];
    cctz::civil_second cs(w.tm_year + 1900, w.tm_mon + 1, w.tm_mday, w.tm_hour, w.tm_min,
                          w.tm_sec);
    return std::uint64_t(cctz_new_york.lookup(cs).pre.time_since_epoch().count());
}

std::uint64_t cctz_format(std::size_t i) {
    std::string text = cctz::format(FORMAT, cctz_instant(inputs.instants_1970_2037[i]), cctz_new_york);
    return text.size() + std::uint8_t(text.back());
}

std::uint64_t cctz_switch(std::size_t i) {
    cctz::time_zone zone;
    cctz::load_time_zone(cctz_names[i & 1], &zone);
    return fold(cctz_reading(zone.lookup(cctz_instant(inputs.instants_2013[i]))));
}

cctz::time_zone cctz_zones[2];

std::uint64_t cctz_two_zones(std::size_t i) {
    return fold(cctz_reading(cctz_zones[i & 1].lookup(cctz_instant(inputs.instants_2013[i]))));
}

std::uint64_t cctz_threads(std::size_t i) { return cctz_local(inputs.instants_1970_2037, i); }
#endif

#if ZTIME_BENCH_DATE
const date::time_zone* date_new_york;

// The reading of a local time with its sys_info; abbrev points into info.
reading date_reading(date::local_seconds local, const date::sys_info& info) {
    using namespace date;
    auto day = floor<days>(local);
    year_month_day ymd{day};
    hh_mm_ss<std::chrono::seconds> time{local - day};
    int yday = int((day - local_days{ymd.year() / January / 1}).count());
    return {int(ymd.year()) - 1900,
            int(unsigned(ymd.month())) - 1,
            int(unsigned(ymd.day())),
            int(time.hours().count()),
            int(time.minutes().count()),
            int(time.seconds().count()),
            int(weekday{day}.c_encoding()),
            yday,
            info.save != std::chrono::minutes{0},
            long(info.offset.count()),
            info.abbrev.c_str()};
}

template <class Use>
auto date_local_use(const date::time_zone* zone, std::uint32_t instant, Use use) {
    date::sys_seconds when{std::chrono::seconds{instant}};
    date::sys_info info = zone->get_info(when);
    return use(date_reading(date::local_seconds{(when + info.offset).time_since_epoch()}, info));
}

std::uint64_t date_local(const std::vector<std::uint32_t>& instants, std::size_t i) {
    return date_local_use(date_new_york, instants[i], fold);
}

std::uint64_t date_utc(std::size_t i) {
    static const date::sys_info utc{date::sys_seconds{}, date::sys_seconds{},
                                    std::chrono::seconds{0}, std::chrono::minutes{0}, "UTC"};
    date::sys_seconds when{std::chrono::seconds{inputs.instants_1970_2037[i]}};
    return fold(date_reading(date::local_seconds{when.time_since_epoch()}, utc));
}

std::uint64_t date_to_instant(std::size_t i) {
    using namespace date;
    const std::tm& w = inputs.host_wanted[i];
    local_seconds local = local_days{year{w.tm_year + 1900} / (w.tm_mon + 1) / w.tm_mday} +
                          std::chrono::hours{w.tm_hour} + std::chrono::minutes{w.tm_min} +
                          std::chrono::seconds{w.tm_sec};
    return std::uint64_t(date_new_york->to_sys(local, choose::earliest).time_since_epoch().count());
}

std::uint64_t date_format(std::size_t i) {
    date::sys_seconds when{std::chrono::seconds{inputs.instants_1970_2037[i]}};
    std::string text = date::format(FORMAT, date::make_zoned(date_new_york, when));
    return text.size() + std::uint8_t(text.back());
}

std::uint64_t date_switch(std::size_t i) {
    const date::time_zone* zone = date::locate_zone(i & 1 ? LOS_ANGELES : NEW_YORK);
    return date_local_use(zone, inputs.instants_2013[i], fold);
}

const date::time_zone* date_zones[2];

std::uint64_t date_two_zones(std::size_t i) {
    return date_local_use(date_zones[i & 1], inputs.instants_2013[i], fold);
}

std::uint64_t date_threads(std::size_t i) { return date_local(inputs.instants_1970_2037, i); }
#endif

// ---- Agreement with the host C library ----------------------------------------

reading ztime_local_reading(std::uint32_t instant) { return read_ztime(*ztime::localtime(&instant)); }

template <class Compare>
void report_row(const char* workload, const char* library, Compare disagrees) {
    int count = 0;
    for (std::size_t i = 0; i < INPUT_COUNT; ++i) count += disagrees(i) ? 1 : 0;
    std::printf("  %-16s %-6s %5d of %zu\n", workload, library, count, INPUT_COUNT);
}

void check_local(const char* workload, const std::vector<std::uint32_t>& instants) {
    auto host_of = [&](std::size_t i, std::tm* storage) {
        std::time_t instant = instants[i];
        return read_host(*localtime_r(&instant, storage));
    };
    report_row(workload, "ztime", [&](std::size_t i) {
        std::tm host;
        return !(ztime_local_reading(instants[i]) == host_of(i, &host));
    });
#if ZTIME_BENCH_CCTZ
    report_row(workload, "cctz", [&](std::size_t i) {
        std::tm host;
        return !(cctz_reading(cctz_new_york.lookup(cctz_instant(instants[i]))) == host_of(i, &host));
    });
#endif
#if ZTIME_BENCH_DATE
    report_row(workload, "date", [&](std::size_t i) {
        std::tm host;
        return date_local_use(date_new_york, instants[i],
                              [&](const reading& r) { return !(r == host_of(i, &host)); });
    });
#endif
}

void check_utc() {
    report_row("utc", "ztime", [](std::size_t i) {
        std::time_t instant = inputs.instants_1970_2037[i];
        std::tm host;
        reading theirs = read_host(*gmtime_r(&instant, &host));
        reading ours = read_ztime(*ztime::gmtime(&inputs.instants_1970_2037[i]));
        // The host names UTC "GMT" too; compare the name as well.
        return !(ours == theirs);
    });
}

// The repeated hour is ambiguous with tm_isdst -1: ztime takes the instant its
// search meets first, the host may take the other one. Such a pair is listed
// apart, as a difference by design.
void check_to_instant() {
    int differ = 0;
    int repeated_hour = 0;
    for (std::size_t i = 0; i < INPUT_COUNT; ++i) {
        ztime::tm ours = inputs.ztime_wanted[i];
        std::tm theirs = inputs.host_wanted[i];
        ztime::time_t our_instant = ztime::mktime(&ours);
        std::time_t their_instant = ::mktime(&theirs);
        if (std::time_t(our_instant) == their_instant && read_ztime(ours) == read_host(theirs)) {
            continue;
        }
        const std::tm& w = inputs.host_wanted[i];
        bool same_wall_clock = ours.tm_year == w.tm_year && ours.tm_mon == w.tm_mon &&
                               ours.tm_mday == w.tm_mday && ours.tm_hour == w.tm_hour &&
                               ours.tm_min == w.tm_min && ours.tm_sec == w.tm_sec;
        if (same_wall_clock && theirs.tm_hour == w.tm_hour && our_instant != their_instant) {
            ++repeated_hour;
        } else {
            ++differ;
        }
    }
    std::printf("  %-16s %-6s %5d of %zu (and %d in a repeated hour, by design)\n", "to_instant",
                "ztime", differ, INPUT_COUNT, repeated_hour);
}

void check_format() {
    report_row("format", "ztime", [](std::size_t i) {
        char ours[64];
        char theirs[64];
        ztime::strftime(ours, sizeof ours, FORMAT, &inputs.ztime_readings[i]);
        std::strftime(theirs, sizeof theirs, FORMAT, &inputs.host_readings[i]);
        return std::strcmp(ours, theirs) != 0;
    });
}

void check_switch() {
    report_row("zone_switch", "ztime", [](std::size_t i) {
        ztime::putenv(i & 1 ? LOS_ANGELES_SETTING : NEW_YORK_SETTING);
        reading ours = read_ztime(*ztime::localtime(&inputs.instants_2013[i]));
        setenv("TZ", i & 1 ? LOS_ANGELES_TZ : NEW_YORK_TZ, 1);
        ::tzset();
        std::time_t instant = inputs.instants_2013[i];
        std::tm host;
        return !(ours == read_host(*localtime_r(&instant, &host)));
    });
    select_new_york();
}

// The host's reading of input i of two_zones: its zone switched to the one
// input i uses.
reading host_two_zones_reading(std::size_t i, std::tm* storage) {
    setenv("TZ", i & 1 ? LOS_ANGELES_TZ : NEW_YORK_TZ, 1);
    ::tzset();
    std::time_t instant = inputs.instants_2013[i];
    return read_host(*localtime_r(&instant, storage));
}

// Each held zone against the host, switched each time. ztime is also held
// against cctz, whose reading of the two files is the independent one.
void check_two_zones() {
    auto ztime_of = [](std::size_t i, ztime::tm* storage) {
        return read_ztime(*ztime_zones[i & 1].to_local(inputs.instants_2013[i], storage));
    };
    report_row("two_zones", "ztime", [&](std::size_t i) {
        std::tm host;
        ztime::tm ours;
        return !(ztime_of(i, &ours) == host_two_zones_reading(i, &host));
    });
#if ZTIME_BENCH_CCTZ
    auto cctz_of = [](std::size_t i) {
        return cctz_reading(cctz_zones[i & 1].lookup(cctz_instant(inputs.instants_2013[i])));
    };
    report_row("two_zones", "cctz", [&](std::size_t i) {
        std::tm host;
        return !(cctz_of(i) == host_two_zones_reading(i, &host));
    });
    int against_cctz = 0;
    for (std::size_t i = 0; i < INPUT_COUNT; ++i) {
        ztime::tm ours;
        against_cctz += ztime_of(i, &ours) == cctz_of(i) ? 0 : 1;
    }
    std::printf("  %-16s %-6s %5d of %zu (ztime against cctz)\n", "two_zones", "ztime",
                against_cctz, INPUT_COUNT);
#endif
#if ZTIME_BENCH_DATE
    report_row("two_zones", "date", [&](std::size_t i) {
        std::tm host;
        return date_local_use(date_zones[i & 1], inputs.instants_2013[i],
                              [&](const reading& r) {
                                  return !(r == host_two_zones_reading(i, &host));
                              });
    });
#endif
    select_new_york();
}

// The threaded rows convert as local_1970_2037 does (cctz and date with the
// same held zone, checked there); ztime's held zone is checked here.
void check_threads() {
    report_row("threads", "ztime", [](std::size_t i) {
        std::time_t instant = inputs.instants_1970_2037[i];
        std::tm host;
        ztime::tm ours;
        return !(read_ztime(*ztime_zones[0].to_local(inputs.instants_1970_2037[i], &ours)) ==
                 read_host(*localtime_r(&instant, &host)));
    });
}

void check_agreement() {
    std::printf("Disagreements with the host C library (%s), on each workload's inputs:\n",
                NEW_YORK);
    check_local("local_1970_2037", inputs.instants_1970_2037);
    check_local("local_2013", inputs.instants_2013);
    check_utc();
    check_to_instant();
    check_format();
    check_switch();
    check_two_zones();
    check_threads();
    std::printf("  beyond 2037 (the host reads the zone's footer rule too):\n");
    check_local("local_2038_2106", inputs.instants_2038_2106);
    std::fflush(stdout);
}

// ---- Rows -----------------------------------------------------------------

struct row {
    std::string name;
    std::function<std::uint64_t(std::size_t)> count;  // runs counted_loop; empty if timed only
};
std::vector<row> rows;

// Under callgrind each row's count goes into a dump of its own, named after
// the row; elsewhere these do nothing.
void start_count() {
#if ZTIME_BENCH_CALLGRIND
    CALLGRIND_ZERO_STATS;
#endif
}

void end_count(const std::string& name) {
#if ZTIME_BENCH_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(name.c_str());
#else
    (void)name;
#endif
}

// The loop that callgrind counts: n operations, nothing else.
template <class Operation>
__attribute__((noinline)) std::uint64_t counted_loop(const Operation& operation, std::size_t n) {
    std::uint64_t accumulator = 0;
    for (std::size_t k = 0; k < n; ++k) {
        accumulator += operation(k & INPUT_MASK);
        benchmark::DoNotOptimize(accumulator);
    }
    return accumulator;
}

template <class Operation>
void add_row(const char* workload, const char* library, Operation operation) {
    std::string name = std::string(workload) + "/" + library;
    benchmark::RegisterBenchmark(name.c_str(), [operation](benchmark::State& state) {
        select_new_york();
        std::uint64_t accumulator = 0;
        std::size_t i = 0;
        for (auto _ : state) {
            accumulator += operation(i);
            benchmark::DoNotOptimize(accumulator);
            i = (i + 1) & INPUT_MASK;
        }
        select_new_york();
    });
    rows.push_back({name, [operation](std::size_t n) {
                        select_new_york();
                        // First touches (lazy loads, caches) stay out of the count.
                        for (std::size_t k = 0; k < INPUT_COUNT; ++k) {
                            std::uint64_t warm = operation(k);
                            benchmark::DoNotOptimize(warm);
                        }
                        start_count();
                        return counted_loop(operation, n);
                    }});
}

// Per-thread figures at 1, 2, 4 and 8 threads. Google Benchmark reports the
// wall time over all threads' operations; per thread that is the time times
// the thread count (scripts/bench-table). Each thread starts at its own
// offset, so threads do not convert the same instant at the same moment.
template <class Operation>
void add_threaded_row(const char* workload, const char* library, Operation operation) {
    std::string name = std::string(workload) + "/" + library;
    benchmark::RegisterBenchmark(name.c_str(), [operation](benchmark::State& state) {
        // The other threads wait at the loop's start, so this is alone.
        if (state.thread_index() == 0) select_new_york();
        std::uint64_t accumulator = 0;
        std::size_t i = std::size_t(state.thread_index()) * (INPUT_COUNT / std::size_t(state.threads()));
        for (auto _ : state) {
            accumulator += operation(i);
            benchmark::DoNotOptimize(accumulator);
            i = (i + 1) & INPUT_MASK;
        }
    })
        ->UseRealTime()
        ->Threads(1)
        ->Threads(2)
        ->Threads(4)
        ->Threads(8);
    rows.push_back({name, {}});
}

#define ZTIME_BENCH_ROWS(library)                                                              \
    add_row("local_1970_2037", #library,                                                      \
            [](std::size_t i) { return library##_local(inputs.instants_1970_2037, i); });      \
    add_row("local_2013", #library,                                                           \
            [](std::size_t i) { return library##_local(inputs.instants_2013, i); });           \
    add_row("utc", #library, [](std::size_t i) { return library##_utc(i); });                 \
    add_row("to_instant", #library, [](std::size_t i) { return library##_to_instant(i); });   \
    add_row("format", #library, [](std::size_t i) { return library##_format(i); });           \
    add_row("zone_switch", #library, [](std::size_t i) { return library##_switch(i); });      \
    add_row("local_2038_2106", #library,                                                      \
            [](std::size_t i) { return library##_local(inputs.instants_2038_2106, i); });      \
    add_row("two_zones", #library, [](std::size_t i) { return library##_two_zones(i); })

#define ZTIME_BENCH_THREADED_ROWS(library) \
    add_threaded_row("threads", #library, [](std::size_t i) { return library##_threads(i); })

void add_rows() {
    ZTIME_BENCH_ROWS(ztime);
    ZTIME_BENCH_ROWS(host);
#if ZTIME_BENCH_CCTZ
    ZTIME_BENCH_ROWS(cctz);
#endif
#if ZTIME_BENCH_DATE
    ZTIME_BENCH_ROWS(date);
#endif
    add_row("harness", "ztime", [](std::size_t i) { return ztime_harness(i); });
    add_row("harness", "host", [](std::size_t i) { return host_harness(i); });
    ZTIME_BENCH_THREADED_ROWS(ztime);
    ZTIME_BENCH_THREADED_ROWS(host);
#if ZTIME_BENCH_CCTZ
    ZTIME_BENCH_THREADED_ROWS(cctz);
#endif
#if ZTIME_BENCH_DATE
    ZTIME_BENCH_THREADED_ROWS(date);
#endif
}

void set_up_zones() {
    // The TZ text the host reads, so both read the same files.
    const char* const values[2] = {NEW_YORK_TZ, LOS_ANGELES_TZ};
    for (int k = 0; k < 2; ++k) {
        ztime::zone_result result = ztime_zones[k].load(values[k]);
        if (result.status != ztime::zone_status::ok) {
            char why[200];
            ztime::describe(result, why, sizeof why);
            std::fprintf(stderr, "ztime cannot load %s: %s\n", values[k], why);
            std::exit(1);
        }
    }
#if ZTIME_BENCH_CCTZ
    if (!cctz::load_time_zone(NEW_YORK, &cctz_new_york) ||
        !cctz::load_time_zone(cctz_names[0], &cctz_zones[0]) ||
        !cctz::load_time_zone(cctz_names[1], &cctz_zones[1])) {
        std::fprintf(stderr, "cctz cannot load %s or %s\n", NEW_YORK, LOS_ANGELES);
        std::exit(1);
    }
#endif
#if ZTIME_BENCH_DATE
    date_new_york = date::locate_zone(NEW_YORK);
    date_zones[0] = date_new_york;
    date_zones[1] = date::locate_zone(LOS_ANGELES);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Both engines read /usr/share/zoneinfo: ztime also takes "posixrules"
    // (for the footer's rule) and "GMT" from there.
    ztime::putenv(ZONE_DIRECTORY_SETTING);
    make_inputs();
    set_up_zones();
    add_rows();

    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const row& r : rows) std::printf("%s\n", r.name.c_str());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--count") == 0) {
        // Every row in turn (or the one named), each inside its own
        // counted_loop; callgrind dumps after each (see scripts/run-bench).
        for (const row& r : rows) {
            if (argc >= 3 && r.name != argv[2]) continue;
            if (!r.count) continue;  // threaded: timed only
            bool switches = r.name.rfind("zone_switch/", 0) == 0 || r.name == "two_zones/host";
            std::size_t n = switches ? COUNTED_SWITCHES : INPUT_COUNT;
            std::uint64_t folded = r.count(n);
            end_count(r.name);
            std::printf("%s %zu %llu\n", r.name.c_str(), n, static_cast<unsigned long long>(folded));
        }
        return 0;
    }
    check_agreement();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
