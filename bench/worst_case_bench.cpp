// mktime on the hardest zones that pass the reader's checks, beside mktime
// on New York in the same run. Each zone is built here with the tests' TZif
// writer and read from a scratch directory as any zone file is:
//
// - gap_256_types: 256 types of distinct offsets, both flags, 257
//   transitions and 50 leap records that correct nothing; the wanted time
//   lies in a gap between two standard types, asked as standard time, so
//   the search fails, and so does the retry with every one of its 128 x 128
//   pairs of types (each pass once a daylight hunt over 128 x 128 pairs);
// - gap_256_types_leaps: the same with leap records that correct 1 to 50 s;
// - crowded_224_types: 224 types with offsets up to 23 days either way,
//   700 transitions within six hours of 2086 (a slim file, to fit the
//   9324 bytes a zone file is read to), the daylight types in force
//   only there, and a wanted time past 2106 as standard time: every pair of
//   the retry fails, and no probe meets a daylight type, so tzname's
//   daylight entry is what the first search left;
// - footer_254_types: a realistic large zone, 252 types and two a year from
//   1970, then a footer's two;
// - new_york: the system's America/New_York, the peer.
//
// Rows "worst_case/<zone>/mktime" go through ztime::mktime (TZ set to the
// file, tzname written as every probe writes it), "worst_case/<zone>/zone"
// through ztime::zone::to_instant. Each alternates two wanted readings.
//
// Then the attack's classes of support/hostile_zones.h, each with its own
// readings: "worst_case/<class>/zone" through ztime::zone::to_instant of the
// image, and "worst_case/<class>/mktime" where the whole file fits the bytes
// a zone file is read to. Each cycles through the class's readings, and its
// counter "slowest_us" is the slowest of them alone, the best of 20 calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/hostile_zones.h"
#include "support/tzif_writer.h"
#include "ztime/ztime.h"

namespace {

using ztime::testing::tzif_description;

struct worst_zone {
    const char* name;
    tzif_description (*describe)();
    bool slim;  // written in slim form
    // Two wanted readings: year, month, day, hour, minute, flag.
    int wanted[2][6];
};

tzif_description gap_zone(bool correcting) {
    tzif_description zone;
    zone.version = '2';
    for (int k = 0; k < 256; ++k) zone.types.push_back({-50000 + k * 397, k % 2, k % 2 ? "D" : "S"});
    // Every type listed early on, then ten days of -50000 from 2000-01-01
    // and a jump to +50838: 2000-01-11 is skipped.
    for (int k = 0; k < 255; ++k) zone.transitions.push_back({std::int64_t(k) * 100000, (k + 1) % 256});
    zone.transitions.push_back({946684800, 0});
    zone.transitions.push_back({946684800 + 864000, 254});
    for (int k = 0; k < 50; ++k) {
        zone.leaps.push_back({std::int64_t(100000000) + k * 50000000LL, correcting ? k + 1 : 0});
    }
    return zone;
}

tzif_description gap_256_types() { return gap_zone(false); }
tzif_description gap_256_types_leaps() { return gap_zone(true); }

tzif_description crowded_224_types() {
    tzif_description zone;
    zone.version = '2';
    std::mt19937 random(2);
    for (int k = 0; k < 224; ++k) {
        zone.types.push_back({int(random() % 4000000) - 2000000, k % 2, ""});
    }
    const std::int64_t around = 3665469424;  // 2086-02-25
    std::vector<std::int64_t> times;
    for (int k = 0; k < 700; ++k) times.push_back(around + random() % 20000);
    std::sort(times.begin(), times.end());
    for (int k = 0; k < 700; ++k) {
        // Daylight types only inside the crowd, a standard type at each end.
        const int type = k == 0 ? 0 : k == 699 ? 2 : int(random() % 224);
        zone.transitions.push_back({times[k], k < 224 && k > 0 && k < 699 ? k : type});
    }
    return zone;
}

tzif_description footer_254_types() {
    tzif_description zone;
    zone.version = '2';
    for (int k = 0; k < 252; ++k) {
        // Offsets of a quarter hour from -12 to +14 hours, as history has them.
        zone.types.push_back({(k % 105 - 48) * 900, k % 2, k % 2 ? "DST" : "STD"});
    }
    for (int year = 0; year < 68; ++year) {
        const std::int64_t start = std::int64_t(year) * 31556952;
        zone.transitions.push_back({start + 7000000, (2 * year + 1) % 252});
        zone.transitions.push_back({start + 26000000, (2 * year + 2) % 252});
    }
    zone.footer = "EST5EDT,M3.2.0,M11.1.0";
    return zone;
}

tzif_description no_description() { return tzif_description{}; }

const worst_zone ZONES[] = {
    {"gap_256_types", gap_256_types, false, {{2000, 1, 11, 6, 0, 0}, {2000, 1, 11, 7, 30, 0}}},
    {"gap_256_types_leaps", gap_256_types_leaps, false, {{2000, 1, 11, 6, 0, 0}, {2000, 1, 11, 7, 30, 0}}},
    {"crowded_224_types", crowded_224_types, true, {{2106, 2, 25, 9, 0, 0}, {2106, 3, 1, 9, 0, 0}}},
    {"footer_254_types", footer_254_types, false, {{2050, 3, 13, 2, 30, 0}, {2040, 7, 1, 12, 0, 0}}},
    {"new_york", no_description, false, {{2013, 3, 10, 2, 30, 0}, {2013, 7, 1, 12, 0, 0}}},
};

ztime::tm wanted_record(const int* fields) {
    ztime::tm record{};
    record.tm_year = fields[0] - 1900;
    record.tm_mon = fields[1] - 1;
    record.tm_mday = fields[2];
    record.tm_hour = fields[3];
    record.tm_min = fields[4];
    record.tm_isdst = fields[5];
    return record;
}

struct registered_zones {
    ztime::testing::scoped_zone_dir directory;
    std::vector<std::string> settings;  // "TZ=:path"
    std::vector<ztime::zone> values;

    registered_zones() : values(sizeof ZONES / sizeof ZONES[0]) {
        for (std::size_t k = 0; k < sizeof ZONES / sizeof ZONES[0]; ++k) {
            const worst_zone& zone = ZONES[k];
            std::string path = "/usr/share/zoneinfo/America/New_York";
            if (zone.describe != no_description) {
                std::vector<unsigned char> image = ztime::testing::build_tzif(zone.describe());
                if (zone.slim) image = ztime::testing::slim_form(image);
                path = directory.write(zone.name, image);
            }
            settings.push_back("TZ=:" + path);
            if (values[k].load_file(path.c_str()).status != ztime::zone_status::ok ||
                (zone.describe != no_description &&
                 values[k].transition_count() < int(zone.describe().transitions.size()))) {
                std::fprintf(stderr, "worst_case: %s does not load whole\n", zone.name);
                std::exit(1);
            }
            register_rows(k);
        }
    }

    void register_rows(std::size_t k) {
        const std::string prefix = std::string("worst_case/") + ZONES[k].name;
        benchmark::RegisterBenchmark((prefix + "/mktime").c_str(), [this, k](benchmark::State& state) {
            ztime::putenv(settings[k].c_str());
            const ztime::tm wanted[2] = {wanted_record(ZONES[k].wanted[0]),
                                         wanted_record(ZONES[k].wanted[1])};
            std::size_t i = 0;
            for (auto _ : state) {
                ztime::tm record = wanted[i++ & 1];
                benchmark::DoNotOptimize(ztime::mktime(&record));
            }
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((prefix + "/zone").c_str(), [this, k](benchmark::State& state) {
            const ztime::tm wanted[2] = {wanted_record(ZONES[k].wanted[0]),
                                         wanted_record(ZONES[k].wanted[1])};
            std::size_t i = 0;
            for (auto _ : state) {
                ztime::tm record = wanted[i++ & 1];
                benchmark::DoNotOptimize(values[k].to_instant(&record));
            }
        })->Unit(benchmark::kMicrosecond);
    }
};

ztime::tm hostile_record(const ztime::testing::hostile_reading& reading) {
    ztime::tm record{};
    record.tm_year = reading.year - 1900;
    record.tm_mon = reading.month - 1;
    record.tm_mday = reading.mday;
    record.tm_hour = reading.hour;
    record.tm_min = reading.minute;
    record.tm_sec = reading.second;
    record.tm_isdst = reading.is_dst;
    return record;
}

// The slowest of the readings alone, in microseconds: the best of 20 calls
// of each.
template <class Call>
double slowest_us(const std::vector<ztime::tm>& readings, Call call) {
    double slowest = 0;
    for (const ztime::tm& wanted : readings) {
        double best = 1e300;
        for (int k = 0; k < 20; ++k) {
            ztime::tm record = wanted;
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(call(&record));
            const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
            best = std::min(best, spent.count());
        }
        slowest = std::max(slowest, best);
    }
    return slowest;
}

struct hostile_class_zones {
    ztime::testing::scoped_zone_dir directory;
    std::vector<ztime::testing::hostile_zone> classes = ztime::testing::hostile_zones();
    std::vector<ztime::zone> values;
    std::vector<std::string> settings;  // "TZ=:path", empty where the file does not load

    hostile_class_zones() : values(classes.size()) {
        for (std::size_t k = 0; k < classes.size(); ++k) {
            std::vector<unsigned char> image = ztime::testing::build_tzif(classes[k].zone);
            if (classes[k].slim) image = ztime::testing::slim_form(image);
            if (values[k].load_image(image.data(), image.size()).status != ztime::zone_status::ok) {
                std::fprintf(stderr, "worst_case: %s does not load\n", classes[k].name.c_str());
                std::exit(1);
            }
            const std::string path = directory.write(classes[k].name, image);
            // A file cut at the bytes a zone file is read to may still load
            // from its first block: then it is another zone.
            ztime::zone from_file;
            const bool whole = from_file.load_file(path.c_str()).status == ztime::zone_status::ok &&
                               from_file.transition_count() == values[k].transition_count();
            settings.push_back(whole ? "TZ=:" + path : "");
            register_rows(k);
        }
    }

    void register_rows(std::size_t k) {
        const std::string prefix = "worst_case/" + classes[k].name;
        std::vector<ztime::tm> readings;
        for (const ztime::testing::hostile_reading& reading : classes[k].readings) {
            readings.push_back(hostile_record(reading));
        }
        if (!settings[k].empty()) {
            benchmark::RegisterBenchmark((prefix + "/mktime").c_str(), [this, k, readings](benchmark::State& state) {
                ztime::putenv(settings[k].c_str());
                state.counters["slowest_us"] =
                    slowest_us(readings, [](ztime::tm* record) { return ztime::mktime(record); });
                std::size_t i = 0;
                for (auto _ : state) {
                    ztime::tm record = readings[i++ % readings.size()];
                    benchmark::DoNotOptimize(ztime::mktime(&record));
                }
            })->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark((prefix + "/zone").c_str(), [this, k, readings](benchmark::State& state) {
            const ztime::zone& zone = values[k];
            state.counters["slowest_us"] =
                slowest_us(readings, [&zone](ztime::tm* record) { return zone.to_instant(record); });
            std::size_t i = 0;
            for (auto _ : state) {
                ztime::tm record = readings[i++ % readings.size()];
                benchmark::DoNotOptimize(zone.to_instant(&record));
            }
        })->Unit(benchmark::kMicrosecond);
    }
};

// Registered before main runs the benchmarks; the directories live as long
// as the process.
const registered_zones& zones() {
    static const registered_zones instance;
    return instance;
}
const registered_zones& registered = zones();

const hostile_class_zones& hostile_classes() {
    static const hostile_class_zones instance;
    return instance;
}
const hostile_class_zones& registered_classes = hostile_classes();

}  // namespace
