// Getting a zone: loads of New York from its file and from the embedded
// table beside cctz's uncached load, a TZ string's load, and a server's
// request loop over 100 zones (a zone by name, then one formatted instant)
// beside cctz's load_time_zone, date's locate_zone and the host C library's
// TZ switch, in the same run.
//
//   load_file/<library>      New York from /usr/share/zoneinfo, each load by
//                            a path spelled as no load before spelled it
//                            ("/usr/share/zoneinfo/./America//New_York"...),
//                            so that cctz's cache by name never answers
//   load_table/ztime         New York from the embedded table (when built)
//   load_tz_string/ztime     "EST5EDT,M3.2.0,M11.1.0" ("posixrules" kept)
//   find_zone/<library>      zone i % 100 of the same list by name, alone
//   zone_by_name/<library>   request i: zone i % 100 by name, instant i
//                            formatted "%Y-%m-%d %H:%M:%S %Z"; ztime through
//                            a zone_cache, the host with setenv and tzset,
//                            ztime_posix with ztime::putenv and ztime::tzset
#include <benchmark/benchmark.h>

#include <stdlib.h>  // setenv

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ztime/ztime.h"
#if ZTIME_BENCH_TZDB
#include "ztime/tzdb.h"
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

// Every zone_by_name row formats with this same text. With a four-digit year it comes to 20
// characters and the abbreviation, so "EST" makes 23, well inside the rows' 64-byte buffers.
constexpr char REQUEST_FORMAT[] = "%Y-%m-%d %H:%M:%S %Z";
// Sizes the list, the loops' modulo and both zone_cache objects, so a cache has as many places as
// there are names. It must change with the list: a count above the names given would leave null
// pointers at the end.
constexpr std::size_t REQUEST_ZONE_COUNT = 100;
// cctz keeps every name it loaded: a few hundred spellings a repetition
// keep its cache to tens of megabytes.
constexpr benchmark::IterationCount SPELLED_LOADS = 400;

// The order is the order of the requests. No name appears twice, so neighbouring requests never
// ask for the same zone.
const char* const REQUEST_ZONES[REQUEST_ZONE_COUNT] = {
    "America/New_York", "Africa/Abidjan", "Africa/Cairo", "Africa/El_Aaiun", "Africa/Khartoum",
    "Africa/Monrovia", "Africa/Sao_Tome", "Africa/Windhoek", "America/Araguaina",
    "America/Argentina/Cordoba", "America/Argentina/Mendoza", "America/Argentina/San_Juan",
    "America/Argentina/Ushuaia", "America/Bahia_Banderas", "America/Belize", "America/Boise",
    "America/Cancun", "America/Chicago", "America/Costa_Rica", "America/Danmarkshavn",
    "America/Denver", "America/Eirunepe", "America/Fortaleza", "America/Grand_Turk",
    "America/Guyana", "America/Hermosillo", "America/Indiana/Marengo", "America/Indiana/Vevay",
    "America/Inuvik", "America/Juneau", "America/La_Paz", "America/Maceio", "America/Martinique",
    "America/Menominee", "America/Mexico_City", "America/Monterrey", "America/Noronha",
    "America/North_Dakota/New_Salem", "America/Panama", "America/Port-au-Prince",
    "America/Punta_Arenas", "America/Regina", "America/Santarem", "America/Sao_Paulo",
    "America/St_Johns", "America/Thule", "America/Vancouver", "America/Yakutat",
    "Antarctica/Macquarie", "Antarctica/Rothera", "Asia/Almaty", "Asia/Aqtau", "Asia/Atyrau",
    "Asia/Bangkok", "Asia/Bishkek", "Asia/Damascus", "Asia/Dubai", "Asia/Gaza", "Asia/Hong_Kong",
    "Asia/Jakarta", "Asia/Kabul", "Asia/Kathmandu", "Asia/Krasnoyarsk", "Asia/Magadan",
    "Asia/Nicosia", "Asia/Omsk", "Asia/Pyongyang", "Asia/Qyzylorda", "Asia/Samarkand",
    "Asia/Singapore", "Asia/Tashkent", "Asia/Thimphu", "Asia/Ulaanbaatar", "Asia/Vladivostok",
    "Asia/Yekaterinburg", "Atlantic/Bermuda", "Atlantic/Faroe", "Atlantic/Stanley",
    "Australia/Broken_Hill", "Australia/Hobart", "Australia/Melbourne", "Europe/Andorra",
    "Europe/Belgrade", "Europe/Bucharest", "Europe/Dublin", "Europe/Istanbul", "Europe/Kyiv",
    "Europe/Madrid", "Europe/Moscow", "Europe/Riga", "Europe/Saratov", "Europe/Tallinn",
    "Europe/Vienna", "Europe/Warsaw", "Indian/Maldives", "Pacific/Auckland", "Pacific/Easter",
    "Pacific/Fiji", "Pacific/Guadalcanal", "Pacific/Kanton",
};

// New York's file by a path no earlier call spelled: the bits of a counter
// as "/." or "/" between the directory's parts.
std::string spelled_new_york_path() {
    // One counter serves the whole process, so the ztime and cctz rows and their repetitions all
    // draw different numbers. Starting it again for each row would repeat paths.
    static unsigned spelled = 0;
    unsigned bits = ++spelled;
    std::string path = "/usr/share/zoneinfo";
    // The lowest bit comes first. Counter 5 (binary 101) adds "/.", "/", "/." and then 21 more
    // "/". A "." part and repeated slashes leave the file the same, while the text differs for
    // each of the first 2^24 counters.
    for (int bit = 0; bit < 24; ++bit, bits >>= 1) path += (bits & 1) != 0 ? "/." : "/";
    return path + "/America/New_York";
}

// Builds the paths ahead of the timed loop, so that joining strings is not counted as loading.
// Each call uses up count new spellings.
std::vector<std::string> spelled_paths(std::size_t count) {
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < count; ++k) paths.push_back(spelled_new_york_path());
    return paths;
}

// The seed is fixed and the standard defines mt19937_64's sequence, so each run of the program
// formats the same instants.
std::vector<ztime::time_t> request_instants() {
    std::mt19937_64 random(20240601);
    // The size is a power of two because the loops pick an instant with i & 4095. Another size
    // needs another mask, or they would read past the end or miss part of the list.
    std::vector<ztime::time_t> instants(4096);
    // Gives 1700000000 to 1799999999, that is November 2023 to January 2027, so the years have
    // four digits and both halves of the year occur.
    for (ztime::time_t& instant : instants) instant = ztime::time_t(1700000000 + random() % 100000000);
    return instants;
}

// Made at the first call and shared by the zone_by_name rows. Each row calls it before its loop,
// so the making is never timed.
const std::vector<ztime::time_t>& instants() {
    static const std::vector<ztime::time_t> made = request_instants();
    return made;
}

void load_file_ztime(benchmark::State& state) {
    // One path for each iteration, which keeps k++ inside the vector.
    const std::vector<std::string> paths = spelled_paths(std::size_t(state.max_iterations));
    // One zone is loaded over and over, so its allocation stays outside the timing.
    auto zone = std::make_unique<ztime::zone>();
    std::size_t k = 0;
    for (auto _ : state) {
        ztime::zone_result result = zone->load_file(paths[k++].c_str());
        benchmark::DoNotOptimize(result.status);
    }
    // Looks once, after the timing, at the zone as the last load left it. Fewer than 200
    // transitions turns the row into an error instead of a time.
    if (zone->transition_count() < 200) state.SkipWithError("New York did not load");
}
// The fixed count bounds how many paths are made. Left to choose for itself, the benchmark library
// would raise the iterations until the run was long enough.
BENCHMARK(load_file_ztime)->Name("load_file/ztime")->Iterations(SPELLED_LOADS);

#if ZTIME_BENCH_CCTZ
void load_file_cctz(benchmark::State& state) {
    const std::vector<std::string> paths = spelled_paths(std::size_t(state.max_iterations));
    std::size_t k = 0;
    bool loaded = true;
    for (auto _ : state) {
        cctz::time_zone zone;
        // The &= keeps a single failure to the end, so the check can wait until after the loop.
        loaded &= cctz::load_time_zone(paths[k++], &zone);
        benchmark::DoNotOptimize(zone);
    }
    if (!loaded) state.SkipWithError("New York did not load");
}
BENCHMARK(load_file_cctz)->Name("load_file/cctz")->Iterations(SPELLED_LOADS);
#endif

#if ZTIME_BENCH_TZDB
void load_table_ztime(benchmark::State& state) {
    auto zone = std::make_unique<ztime::zone>();
    for (auto _ : state) {
        // The name can stay the same here, and the iteration count is left to the benchmark
        // library. The zone is refilled in place.
        ztime::zone_result result = ztime::load_embedded_zone(*zone, "America/New_York");
        benchmark::DoNotOptimize(result.status);
    }
    if (zone->transition_count() < 200) state.SkipWithError("New York did not load");
}
BENCHMARK(load_table_ztime)->Name("load_table/ztime");
#endif

void load_tz_string_ztime(benchmark::State& state) {
    auto zone = std::make_unique<ztime::zone>();
    for (auto _ : state) {
        // The string means five hours west of Greenwich, with daylight time from March's second
        // Sunday to November's first.
        ztime::zone_result result = zone->load_tz_string("EST5EDT,M3.2.0,M11.1.0");
        benchmark::DoNotOptimize(result.status);
    }
}
BENCHMARK(load_tz_string_ztime)->Name("load_tz_string/ztime");

// ---- A zone by name alone, for the 100 names in turn ------------------------

void find_zone_ztime(benchmark::State& state) {
    // Static because the benchmark library may call this function several times while it settles
    // on an iteration count: later calls find the cache as earlier ones left it.
    // zone_by_name_ztime has its own cache, so neither row fills the other's.
    static auto cache = std::make_unique<ztime::zone_cache<REQUEST_ZONE_COUNT>>();
    std::size_t i = 0;
    for (auto _ : state) {
        const ztime::zone* zone = cache->find(REQUEST_ZONES[i % REQUEST_ZONE_COUNT]);
        benchmark::DoNotOptimize(zone);
        ++i;
    }
}
BENCHMARK(find_zone_ztime)->Name("find_zone/ztime");

#if ZTIME_BENCH_CCTZ
void find_zone_cctz(benchmark::State& state) {
    // cctz takes a std::string, so the strings are made once here and not at each lookup.
    std::vector<std::string> names(std::begin(REQUEST_ZONES), std::end(REQUEST_ZONES));
    std::size_t i = 0;
    for (auto _ : state) {
        cctz::time_zone zone;
        cctz::load_time_zone(names[i % REQUEST_ZONE_COUNT], &zone);
        benchmark::DoNotOptimize(zone);
        ++i;
    }
}
BENCHMARK(find_zone_cctz)->Name("find_zone/cctz");
#endif

#if ZTIME_BENCH_DATE
void find_zone_date(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        // The pointer belongs to date's time zone database, so there is nothing to free. A name
        // the database lacks throws.
        const date::time_zone* zone = date::locate_zone(REQUEST_ZONES[i % REQUEST_ZONE_COUNT]);
        benchmark::DoNotOptimize(zone);
        ++i;
    }
}
BENCHMARK(find_zone_date)->Name("find_zone/date");
#endif

// ---- A server's requests: a zone by name, one instant formatted ------------

void zone_by_name_ztime(benchmark::State& state) {
    static auto cache = std::make_unique<ztime::zone_cache<REQUEST_ZONE_COUNT>>();
    const std::vector<ztime::time_t>& when = instants();
    std::size_t i = 0;
    std::uint64_t folded = 0;
    for (auto _ : state) {
        const ztime::zone* zone = cache->find(REQUEST_ZONES[i % REQUEST_ZONE_COUNT]);
        ztime::tm reading;
        // Zones repeat after 100 requests and instants after 4096, so a pair returns only after
        // 102400. Request 4196, for example, takes zone 96 and instant 100.
        zone->to_local(when[i & 4095], &reading);
        char text[64];
        // Adding up the lengths makes each formatted text count towards a value the compiler has
        // to keep.
        folded += zone->format(text, sizeof text, REQUEST_FORMAT, &reading);
        benchmark::DoNotOptimize(folded);
        ++i;
    }
}
BENCHMARK(zone_by_name_ztime)->Name("zone_by_name/ztime");

void zone_by_name_ztime_posix(benchmark::State& state) {
    const std::vector<ztime::time_t>& when = instants();
    // The whole "TZ=:name" settings are joined beforehand, so the loop times the switch of zone
    // and not the building of its string.
    std::vector<std::string> settings;
    for (const char* name : REQUEST_ZONES) settings.push_back(std::string("TZ=:") + name);
    std::size_t i = 0;
    std::uint64_t folded = 0;
    for (auto _ : state) {
        // The order matters: the setting first, then tzset to take it up, then the conversion,
        // since POSIX does not require localtime_r to look at TZ itself.
        ztime::putenv(settings[i % REQUEST_ZONE_COUNT].c_str());
        ztime::tzset();
        ztime::tm reading;
        ztime::time_t instant = when[i & 4095];
        ztime::localtime_r(&instant, &reading);
        char text[64];
        folded += ztime::strftime(text, sizeof text, REQUEST_FORMAT, &reading);
        benchmark::DoNotOptimize(folded);
        ++i;
    }
}
BENCHMARK(zone_by_name_ztime_posix)->Name("zone_by_name/ztime_posix");

// Changes the process's own TZ at each request and removes it after the loop, so that later rows
// do not run under the last zone of the list.
void zone_by_name_host(benchmark::State& state) {
    const std::vector<ztime::time_t>& when = instants();
    std::vector<std::string> values;
    // Only the value, without "TZ=", since setenv takes the variable's name separately.
    for (const char* name : REQUEST_ZONES) values.push_back(std::string(":") + name);
    std::size_t i = 0;
    std::uint64_t folded = 0;
    for (auto _ : state) {
        ::setenv("TZ", values[i % REQUEST_ZONE_COUNT].c_str(), 1);
        ::tzset();
        std::tm reading;
        // The host reads the instant through a pointer to its own time_t, so the value is
        // converted and not the pointer cast.
        std::time_t instant = std::time_t(when[i & 4095]);
        ::localtime_r(&instant, &reading);
        char text[64];
        folded += std::strftime(text, sizeof text, REQUEST_FORMAT, &reading);
        benchmark::DoNotOptimize(folded);
        ++i;
    }
    ::unsetenv("TZ");
    ::tzset();
}
BENCHMARK(zone_by_name_host)->Name("zone_by_name/host");

#if ZTIME_BENCH_CCTZ
void zone_by_name_cctz(benchmark::State& state) {
    const std::vector<ztime::time_t>& when = instants();
    std::vector<std::string> names(std::begin(REQUEST_ZONES), std::end(REQUEST_ZONES));
    std::size_t i = 0;
    std::uint64_t folded = 0;
    for (auto _ : state) {
        cctz::time_zone zone;
        cctz::load_time_zone(names[i % REQUEST_ZONE_COUNT], &zone);
        auto instant = std::chrono::system_clock::from_time_t(std::time_t(when[i & 4095]));
        // cctz returns a new string for each request, and making it is part of the time measured.
        // Its size is the same length the other rows add up.
        folded += cctz::format(REQUEST_FORMAT, instant, zone).size();
        benchmark::DoNotOptimize(folded);
        ++i;
    }
}
BENCHMARK(zone_by_name_cctz)->Name("zone_by_name/cctz");
#endif

#if ZTIME_BENCH_DATE
void zone_by_name_date(benchmark::State& state) {
    const std::vector<ztime::time_t>& when = instants();
    std::size_t i = 0;
    std::uint64_t folded = 0;
    for (auto _ : state) {
        const date::time_zone* zone = date::locate_zone(REQUEST_ZONES[i % REQUEST_ZONE_COUNT]);
        // Whole seconds on purpose of the format: date prints a fraction for %S when the instant's
        // unit is finer than a second, which would lengthen the text.
        date::sys_seconds instant{std::chrono::seconds(when[i & 4095])};
        // make_zoned joins the zone to the instant, which gives format both the local time and the
        // abbreviation for %Z.
        folded += date::format(REQUEST_FORMAT, date::make_zoned(zone, instant)).size();
        benchmark::DoNotOptimize(folded);
        ++i;
    }
}
BENCHMARK(zone_by_name_date)->Name("zone_by_name/date");
#endif

}  // namespace
