#include "support/hostile_zones.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

namespace ztime::testing {

namespace {

// 256 types of distinct offsets, both flags, every one listed by a
// transition, then ten days of -50000 from 2000-01-01 and a jump to +50838:
// 2000-01-11 is skipped. Asked in the gap as standard time, the search and
// every one of the retry's 128 x 128 pairs fail.
tzif_description gap_256_types() {
    tzif_description zone;
    zone.version = '2';
    zone.designations = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw") + '\0';
    for (int k = 0; k < 256; ++k) zone.types.push_back({-50000 + k * 397, k % 2, "", k % 50});
    for (int k = 0; k < 255; ++k) zone.transitions.push_back({std::int64_t(k) * 100000, (k + 1) % 256});
    zone.transitions.push_back({946684800, 0});
    zone.transitions.push_back({946684800 + 864000, 254});
    return zone;
}

std::vector<tzif_leap> leaps_of(int count, std::int64_t first, std::int64_t step,
                                std::int32_t (*correction)(int)) {
    std::vector<tzif_leap> leaps;
    for (int k = 0; k < count; ++k) leaps.push_back({first + std::int64_t(k) * step, correction(k)});
    return leaps;
}

// Standard types ten minutes apart, daylight types of offsets spread over
// decades; each daylight run is one second between two standard runs, the
// later ten minutes ahead of the earlier (or back, where they wrap).
constexpr int PAIRS_APART_TRANSITIONS = 1200;
constexpr std::int64_t PAIRS_APART_STEP = 4294967295 / (PAIRS_APART_TRANSITIONS + 1);

tzif_description pairs_apart(int half) {
    tzif_description zone;
    zone.version = '2';
    std::mt19937 random(5);
    for (int t = 0; t < half; ++t) zone.types.push_back({t * 600, 0, "STD"});
    for (int t = 0; t < half; ++t) zone.types.push_back({std::int32_t(random()), 1, "DST"});
    for (int k = 0; k < PAIRS_APART_TRANSITIONS; ++k) {
        const int pair = k / 2;
        zone.transitions.push_back({std::int64_t(pair + 1) * PAIRS_APART_STEP * 2 + k % 2,
                                    k % 2 == 0 ? half + pair % half : pair % half});
    }
    return zone;
}

// The reading of a local count of seconds since 1970.
hostile_reading reading_of_count(std::int64_t count, int is_dst) {
    std::int64_t days = count / 86400;
    const int second_of_day = int(count % 86400);
    // Days to a civil date, counted in 400-year eras from 0000-03-01.
    days += 719468;
    const std::int64_t era = days / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const int mday = int(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = int(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    const int year = int(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
    return hostile_reading{year, month, mday, second_of_day / 3600, second_of_day / 60 % 60, is_dst,
                           second_of_day % 60};
}

// In the middle of gaps of pairs_apart, as standard time: under pair p the
// standard offset moves from (p - 1) % half to p % half ten-minute steps.
std::vector<hostile_reading> pairs_apart_readings(int half) {
    std::vector<hostile_reading> readings;
    for (int pair : {7, 300, 598}) {
        const std::int64_t at = std::int64_t(pair + 1) * PAIRS_APART_STEP * 2;
        const std::int64_t before = std::int64_t((pair - 1) % half) * 600;
        readings.push_back(reading_of_count(at + before + 300, 0));
    }
    return readings;
}

// A function, not a static object: the bench builds the classes while the
// program's statics are made.
std::vector<hostile_reading> gap_readings() {
    return {{2000, 1, 11, 6, 0, 0}, {2000, 1, 11, 7, 30, 0}, {2000, 1, 11, 6, 0, 1}, {2000, 1, 12, 6, 0, 1}};
}

}  // namespace

std::vector<hostile_zone> hostile_zones() {
    std::vector<hostile_zone> zones;

    // The attack's file: the gap layout with two adjacent times swapped, so
    // the times are out of order (the reader takes them as written).
    tzif_description swapped = gap_256_types();
    std::swap(swapped.transitions[100].time, swapped.transitions[101].time);
    zones.push_back({"swapped_256_types",
                     "256 types, two adjacent times swapped, asked in a gap: 2 s a call before",
                     swapped, false, gap_readings()});

    tzif_description swapped_leaps = swapped;
    swapped_leaps.leaps =
        leaps_of(50, 100000000, 50000000, [](int k) { return std::int32_t(k + 1); });
    zones.push_back({"swapped_256_types_leaps",
                     "the same with 50 leap records correcting 1 to 50 s: 7 s a call before",
                     swapped_leaps, false, gap_readings()});

    // Ascending, 256 types and 387 transitions, no leap records.
    tzif_description ascending;
    ascending.version = '2';
    std::mt19937 random(387);
    ascending.designations = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw") + '\0';
    for (int k = 0; k < 256; ++k) {
        ascending.types.push_back({int(random() % 100000) - 50000, int(random() % 2), "", k % 50});
    }
    std::vector<std::int64_t> times;
    for (int k = 0; k < 387; ++k) times.push_back(std::int64_t(random() % 4000000000u));
    std::sort(times.begin(), times.end());
    for (int k = 0; k < 387; ++k) ascending.transitions.push_back({times[k], k < 256 ? k : int(random() % 256)});
    zones.push_back({"ascending_256_types",
                     "256 types of random offsets and flags, 387 transitions in order: 2.4 ms before",
                     ascending, false,
                     {{2000, 1, 1, 12, 0, 0}, {2000, 1, 1, 12, 0, 1}, {2050, 6, 1, 3, 30, 1},
                      {2090, 2, 28, 23, 59, 0}}});

    // Offsets 1000 s apart, corrections of 1 to 24 s.
    tzif_description thousand = gap_256_types();
    for (int k = 0; k < 256; ++k) thousand.types[std::size_t(k)].utc_offset = (k - 128) * 1000;
    thousand.leaps = leaps_of(24, 78796800, 31536000, [](int k) { return std::int32_t(k + 1); });
    zones.push_back({"thousand_apart_leaps",
                     "256 types 1000 s apart, 24 leap records of 1 to 24 s: 90 ms before", thousand,
                     false, gap_readings()});

    // Wide corrections: leap records that move the readings by days, and
    // back, over the years of the transitions.
    tzif_description wide = gap_256_types();
    wide.leaps = leaps_of(50, 1000000, 20000000,
                          [](int k) { return std::int32_t((k % 2 ? -1 : 1) * (k + 1) * 86400); });
    zones.push_back({"wide_corrections", "the gap layout with corrections of days either way: 3.6 s before",
                     wide, false, gap_readings()});

    // The daylight hunt's instants: one reading met by 48 runs of daylight
    // types (2000-06-01 12:00 under each), and a standard type met first.
    tzif_description deep;
    deep.version = '2';
    deep.designations = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw") + '\0';
    const std::int64_t wanted = 959860800;  // 2000-06-01 12:00:00 as a count
    deep.types.push_back({0, 0, "", 0});
    for (int k = 0; k < 48; ++k) {
        deep.types.push_back({-(k + 1) * 3600, 1, "", 1 + k % 49});
        deep.types.push_back({(k + 1) * 3600 + 17, 0, "", 1 + (k + 7) % 49});
    }
    for (int k = 0; k < 48; ++k) {
        // A run of the daylight type 1 + 2k around the instant that reads
        // the wanted count under it, and a standard run after.
        const std::int64_t reads_wanted = wanted + (k + 1) * 3600;
        deep.transitions.push_back({reads_wanted - 100, 1 + 2 * k});
        deep.transitions.push_back({reads_wanted + 100, 2 + 2 * k});
    }
    std::sort(deep.transitions.begin(), deep.transitions.end(),
              [](const tzif_transition& a, const tzif_transition& b) { return a.time < b.time; });
    zones.push_back({"deep_fold",
                     "one reading met by 48 daylight runs and a standard one: the hunt's pairs",
                     deep, false, {{2000, 6, 1, 12, 0, 1}, {2000, 6, 1, 12, 0, 0}, {2000, 6, 1, 11, 0, 1}}});

    // A flag that nothing probes: 128 daylight types listed by transitions
    // that the next one overrides at the same instant (never in force) but
    // one, in force for a second; 128 standard types of offsets spread over
    // days. Asked as daylight time, every hunt's 128 x 128 probes meet
    // standard time only, so what they write of daylight time is looked for
    // through all of them.
    tzif_description absent;
    absent.version = '2';
    absent.designations = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw") + '\0';
    for (int k = 0; k < 128; ++k) {
        absent.types.push_back({(k - 64) * 1800 + 7, 0, "", k % 49});
        absent.types.push_back({(k - 64) * 2700 + 11, 1, "", 1 + k % 48});
    }
    for (int k = 0; k < 128; ++k) {
        const std::int64_t at = 100000000 + std::int64_t(k) * 20000000;
        absent.transitions.push_back({at, 2 * k + 1});
        absent.transitions.push_back({k == 64 ? at + 1 : at, 2 * k});
    }
    zones.push_back({"absent_flag",
                     "128 daylight types never in force but for a second, 128 standard: every hunt's probes",
                     absent, false, {{2000, 1, 1, 12, 0, 1}, {2040, 7, 1, 0, 30, 1}, {2000, 1, 1, 12, 0, 0}}});

    // Every pair apart: standard types a few seconds apart, daylight types
    // of offsets spread over decades, each daylight run one second long
    // between two standard runs of different offsets. Asked as standard
    // time in one of the small gaps, every pair's search finds standard
    // time, and its hunt for daylight time meets nothing.
    zones.push_back({"pairs_apart_11", "11 + 11 types over 1200 transitions, asked in a gap: the literal's retry",
                     pairs_apart(11), false, pairs_apart_readings(11)});
    zones.push_back({"pairs_apart_128", "128 + 128 types the same way: the most work a layout is known to need",
                     pairs_apart(128), false, pairs_apart_readings(128)});
    return zones;
}

const char* const HOSTILE_FOOTERS[HOSTILE_FOOTER_COUNT] = {
    "EST5EDT,M3.2.0,M11.1.0",
    "<+1345>-13:45<+1445>,M9.5.0/2:45,M4.1.0/3:45",
    "LONG-167SHORT167,0/0,365/-167",
    "AAA-14BBB12,M1.1.0,M12.5.6",
    "IST-1GMT0,M10.5.0,M3.5.0/1",
    "XXX3YYY,J60/0,J300/25",
    "JST-9",
};

tzif_description random_hostile_zone(std::uint64_t seed, int most_types) {
    std::mt19937_64 random(seed);
    const auto below = [&](std::uint64_t bound) { return bound == 0 ? 0 : random() % bound; };
    tzif_description zone;
    zone.version = '2';
    zone.designations = std::string("AAA\0BBB\0C\0DD\0", 13) + '\0';
    const int name_starts[] = {0, 4, 8, 10, 13};
    const int type_count = 1 + int(below(std::uint64_t(std::min(most_types, 256))));
    const std::int64_t spreads[] = {900, 7200, 90000, 2000000, 2147483647};
    const std::int64_t spread = spreads[below(5)];
    const bool quarter_hours = below(3) == 0;
    for (int t = 0; t < type_count; ++t) {
        std::int64_t offset = std::int64_t(below(std::uint64_t(2 * spread + 1))) - spread;
        if (quarter_hours) offset = offset / 900 * 900;
        zone.types.push_back({std::int32_t(offset), int(below(2)), "", name_starts[below(5)]});
    }
    const int count = below(4) == 0 ? int(below(40)) : int(below(1201));
    const std::int64_t around = std::int64_t(below(std::uint64_t(1) << 32));
    std::vector<std::int64_t> times;
    for (int k = 0; k < count; ++k) {
        switch (below(8)) {
            case 0: times.push_back(std::int64_t(below(std::uint64_t(1) << 34)) - (std::int64_t(1) << 33)); break;
            case 1: case 2: times.push_back(std::int64_t(below(std::uint64_t(1) << 32))); break;
            case 3: case 4: times.push_back(around + std::int64_t(below(200000))); break;
            case 5: times.push_back(around + std::int64_t(below(100))); break;
            default: times.push_back(times.empty() ? 0 : times.back()); break;
        }
    }
    std::sort(times.begin(), times.end());
    switch (below(4)) {
        case 0:  // in order
            break;
        case 1:  // a pair of neighbours swapped
            if (count > 1) {
                const std::size_t at = std::size_t(below(std::uint64_t(count - 1)));
                std::swap(times[at], times[at + 1]);
            }
            break;
        case 2:  // every seventh pair swapped
            for (std::size_t k = 0; k + 1 < times.size(); k += 7) std::swap(times[k], times[k + 1]);
            break;
        default:  // any order
            std::shuffle(times.begin(), times.end(), random);
            break;
    }
    for (int k = 0; k < count; ++k) {
        // Every type listed, where there are transitions enough.
        const int type = k < type_count ? k : int(below(std::uint64_t(type_count)));
        zone.transitions.push_back({times[std::size_t(k)], type});
    }
    const int leap_kind = int(below(6));
    if (leap_kind >= 3) {
        const int leap_count = 1 + int(below(50));
        std::int64_t correction = 0;
        std::int64_t when = std::int64_t(below(std::uint64_t(1) << 32));
        for (int k = 0; k < leap_count; ++k) {
            when = below(3) == 0 ? when + 1 : std::int64_t(below(std::uint64_t(1) << 32));
            if (leap_kind == 3) {
                correction += 1;
            } else if (leap_kind == 4) {
                correction += std::int64_t(below(4 * 3600 + 1)) - 2 * 3600;
            } else {
                correction = std::int32_t(std::uint32_t(random()));
            }
            zone.leaps.push_back({when, std::int32_t(correction)});
        }
        if (below(2) == 0) {
            std::sort(zone.leaps.begin(), zone.leaps.end(),
                      [](const tzif_leap& a, const tzif_leap& b) { return a.time < b.time; });
        }
    }
    if (below(4) == 0) zone.footer = HOSTILE_FOOTERS[below(HOSTILE_FOOTER_COUNT)];
    return zone;
}

}  // namespace ztime::testing
