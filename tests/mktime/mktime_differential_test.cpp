// mktime's search against the literal bisection it replaced, on seeded
// records over every zone of the system, TZ strings and seeded rule sets:
// the instant, every field of the record and both tzname entries after the
// call must be the same. 200,000 records by default; set
// ZTIME_DIFFERENTIAL_RECORDS for more (the full check runs 10,000,000).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "helpers/readings.h"
#include "helpers/rule_set.h"
#include "helpers/system_zones.h"
#include "mktime/mktime.h"
#include "support/literal_mktime.h"
#include "support/tzif_writer.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace {

using ztime::zone_rules;

char SENTINEL_STANDARD[] = "(tzname[0] before)";
char SENTINEL_DAYLIGHT[] = "(tzname[1] before)";

// One reading asked of the literal search and of the engine's, each writing
// tzname into a pair of its own that starts at the sentinels.
struct both_answers {
    ztime::time_t literal;
    ztime::tm literal_record;
    char* literal_names[2];
    ztime::time_t found;
    ztime::tm record;
    char* names[2];
};

both_answers ask_both(const zone_rules& rules, const ztime::tm& wanted) {
    both_answers answers{0, wanted, {SENTINEL_STANDARD, SENTINEL_DAYLIGHT},
                         0, wanted, {SENTINEL_STANDARD, SENTINEL_DAYLIGHT}};
    answers.literal = ztime::testing::literal_make_instant(rules, answers.literal_names,
                                                           &answers.literal_record);
    answers.found =
        ztime::make_instant(ztime::instant_search{rules, answers.names}, &answers.record);
    return answers;
}

const char* const TZ_STRINGS[] = {
    "EST5EDT,M3.2.0,M11.1.0",
    "EST5EDT",  // "posixrules" re-timed
    "CET-1CEST,M3.5.0,M10.5.0/3",
    "AEST-10AEDT,M10.1.0,M4.1.0/3",  // south of the equator
    "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
    "<+1345>-13:45<+1445>,M9.5.0/2:45,M4.1.0/3:45",
    "IST-1GMT0,M10.5.0,M3.5.0/1",  // daylight time in winter
    "XXX3YYY,J60/0,J300/25",
    "AAA-14BBB12,M1.1.0,M12.5.6",  // a spread of 26 hours
    "LONG-167SHORT167,0/0,365/-167",
    "JST-9",
    "UTC0",
    "ODD0:00:01EVEN0:00:00,J1/0,J2/0",  // one second apart
};

struct corpus_zone {
    std::string name;
    std::unique_ptr<zone_rules> rules;
};

void add_zone(std::vector<corpus_zone>* zones, std::string name,
              std::unique_ptr<zone_rules> rules) {
    zones->push_back({std::move(name), std::move(rules)});
}

// Types with offsets up to a few days either way, transitions crowded or
// spread, repeated, out of order, and a record with leap seconds.
std::unique_ptr<zone_rules> seeded_rule_set(std::mt19937& random, int kind) {
    ztime::testing::rule_set_description zone;
    const int type_count = 1 + int(random() % 5);
    for (int t = 0; t < type_count; ++t) {
        const int spread = kind % 3 == 0 ? 400000 : 30000;
        zone.types.push_back(
            {int(random() % unsigned(2 * spread)) - spread, int(random() % 2), t % 2 ? "D" : "S"});
    }
    const int count = int(random() % 60);
    const ztime::time_t around = ztime::time_t(random());
    std::vector<ztime::time_t> times;
    for (int k = 0; k < count; ++k) {
        if (random() % 3 == 0) {
            times.push_back(around + ztime::time_t(random() % 200000));
        } else {
            times.push_back(ztime::time_t(random()));
        }
        if (random() % 8 == 0) times.push_back(times.back());
    }
    if (kind % 7 != 1) std::sort(times.begin(), times.end());
    for (ztime::time_t t : times) {
        zone.transitions.push_back({t, int(random() % unsigned(type_count))});
    }
    zone.default_type = int(random() % unsigned(type_count));
    if (kind % 11 == 2) zone.leaps = {{78796800, 1}, {94694401, 2}, {126230402, 3}};
    auto rules = std::make_unique<zone_rules>();
    ztime::testing::build_rule_set(zone, rules.get());
    return rules;
}

std::vector<corpus_zone> corpus_zones() {
    std::vector<corpus_zone> zones;
    auto value = std::make_unique<ztime::zone>();
    for (const std::string& path : ztime::testing::system_zone_files()) {
        const std::vector<unsigned char> image = ztime::testing::file_image(path);
        if (value->load_image(image.data(), image.size()).status != ztime::zone_status::ok) continue;
        add_zone(&zones, path, std::make_unique<zone_rules>(ztime::rules_of(*value)));
    }
    for (const char* text : TZ_STRINGS) {
        EXPECT_EQ(value->load_tz_string(text).status, ztime::zone_status::ok) << text;
        add_zone(&zones, text, std::make_unique<zone_rules>(ztime::rules_of(*value)));
    }
    std::mt19937 random(1362898800);
    for (int k = 0; k < 200; ++k) {
        add_zone(&zones, "seeded rule set " + std::to_string(k), seeded_rule_set(random, k));
    }
    return zones;
}

// A wanted reading: mostly one near a transition or a random instant,
// moved by up to a day; then fields drawn wide, and now and then at the
// ends of the int range.
ztime::tm seeded_record(const zone_rules& rules, std::mt19937_64& random) {
    ztime::tm record = ztime::testing::poisoned_record();
    const int isdst_choices[] = {-1, -1, 0, 1, 0, 1, 2, -3};
    const unsigned style = unsigned(random() % 16);
    if (style < 12) {
        ztime::time_t t = ztime::time_t(random());
        if (style < 8 && rules.transition_count > 0) {
            t = rules.transition_times[random() % unsigned(rules.transition_count)];
        }
        const std::int64_t moved = std::int64_t(random() % 172801) - 86400;
        t = ztime::time_t(std::int64_t(t) + (style % 2 ? moved : moved / 60));
        ztime::to_local(rules, t, &record);
        if (style == 11) record.tm_sec += int(random() % 7200) - 3600;
    } else if (style < 15) {
        record.tm_year = 60 + int(random() % 150);
        record.tm_mon = int(random() % 40) - 14;
        record.tm_mday = int(random() % 800) - 400;
        record.tm_hour = int(random() % 100) - 50;
        record.tm_min = int(random() % 400) - 200;
        record.tm_sec = int(random() % 20000) - 10000;
    } else {
        const int ends[] = {INT_MIN, INT_MIN + 1, -1, 0, 59, 60, INT_MAX - 1, INT_MAX};
        int* fields[] = {&record.tm_year, &record.tm_mon, &record.tm_mday,
                         &record.tm_hour, &record.tm_min, &record.tm_sec};
        record.tm_year = 70 + int(random() % 136);
        record.tm_mon = int(random() % 12);
        record.tm_mday = 1 + int(random() % 28);
        record.tm_hour = int(random() % 24);
        record.tm_min = int(random() % 60);
        record.tm_sec = int(random() % 60);
        *fields[random() % 6] = ends[random() % 8];
    }
    record.tm_isdst = isdst_choices[random() % 8];
    return record;
}

long record_count() {
    const char* setting = std::getenv("ZTIME_DIFFERENTIAL_RECORDS");
    return setting != nullptr ? std::atol(setting) : 200000;
}

TEST(MktimeDifferential, TheSearchFindsWhatTheLiteralBisectionFinds) {
    const std::vector<corpus_zone> zones = corpus_zones();
    ASSERT_GT(zones.size(), 200u);
    const long count = record_count();
    std::mt19937_64 random(20131103);
    long failures = 0;
    long differing = 0;
    for (long i = 0; i < count; ++i) {
        const corpus_zone& zone = zones[random() % zones.size()];
        const zone_rules& rules = *zone.rules;
        const ztime::tm wanted = seeded_record(rules, random);

        auto [literal, literal_record, literal_names, found, record, names] =
            ask_both(rules, wanted);

        // A zone value writes no names and finds the same.
        ztime::tm value_record = wanted;
        const ztime::time_t value_found =
            ztime::make_instant(ztime::instant_search{rules, nullptr}, &value_record);

        failures += literal == ztime::MKTIME_FAILURE;
        const bool same = found == literal && value_found == literal &&
                          ztime::testing::same_record(literal_record, record) &&
                          ztime::testing::same_record(literal_record, value_record) &&
                          names[0] == literal_names[0] && names[1] == literal_names[1];
        if (!same && ++differing <= 5) {
            ADD_FAILURE() << zone.name << ", record " << i << ": "
                          << ztime::testing::reading_of(wanted) << " isdst " << wanted.tm_isdst
                          << ": literal " << literal << ", found " << found << ", zone value "
                          << value_found << "; "
                          << ztime::testing::same_record(literal_record, record).message()
                          << "; tzname " << (names[0] == literal_names[0] ? "same" : "differs")
                          << "/" << (names[1] == literal_names[1] ? "same" : "differs");
        }
    }
    std::printf("%ld records over %zu zones, %ld failures, %ld differing\n", count, zones.size(),
                failures, differing);
    EXPECT_EQ(differing, 0);
    // The seeds reach the skipped and repeated hours and the failure value.
    EXPECT_GT(failures, count / 100);
}

// Rule sets as large as the reader takes: up to 48 types here (the literal
// search costs the square of the pairs of types, squared again), many
// distinct offsets a second to a day apart (each type its own name, most of
// them empty, so that 50 bytes hold them), transitions crowded around a
// few instants, and leap records that correct nothing, a little or much.
std::unique_ptr<zone_rules> large_rule_set(std::mt19937& random, int kind) {
    ztime::testing::rule_set_description zone;
    const int type_count = 9 + int(random() % 40);
    const int spread = kind % 3 == 0 ? 90000 : kind % 3 == 1 ? 7200 : 600;
    for (int t = 0; t < type_count; ++t) {
        zone.types.push_back({int(random() % unsigned(2 * spread)) - spread,
                              int(random() % 5 < 2), t < 2 ? (t ? "D" : "S") : ""});
    }
    const int count = type_count + int(random() % 200);
    std::vector<ztime::time_t> times;
    const ztime::time_t around = ztime::time_t(random());
    for (int k = 0; k < count; ++k) {
        times.push_back(random() % 2 ? around + ztime::time_t(random() % 400000)
                                     : ztime::time_t(random()));
    }
    std::sort(times.begin(), times.end());
    for (int k = 0; k < count; ++k) {
        // Every type is listed by some transition.
        zone.transitions.push_back({times[k], k < type_count ? k : int(random() % unsigned(type_count))});
    }
    std::shuffle(zone.transitions.begin(), zone.transitions.end(), random);
    std::sort(zone.transitions.begin(), zone.transitions.end(),
              [](const auto& a, const auto& b) { return a.time < b.time; });
    zone.default_type = int(random() % unsigned(type_count));
    const int leap_kind = kind % 4;
    if (leap_kind != 0) {
        const int leap_count = 1 + int(random() % 50);
        std::vector<ztime::time_t> leap_times;
        for (int k = 0; k < leap_count; ++k) leap_times.push_back(ztime::time_t(random()));
        std::sort(leap_times.begin(), leap_times.end());
        std::int64_t correction = 0;
        for (int k = 0; k < leap_count; ++k) {
            if (leap_kind == 2) correction += 1;
            if (leap_kind == 3) correction += int(random() % 7200) - 3600;
            zone.leaps.push_back({leap_times[k], correction});
        }
    }
    auto rules = std::make_unique<zone_rules>();
    ztime::testing::build_rule_set(zone, rules.get());
    return rules;
}

TEST(MktimeDifferential, LargeRuleSetsGiveTheLiteralAnswers) {
    std::mt19937 random(1383458400);
    std::mt19937_64 record_random(20130310);
    long differing = 0;
    long retried = 0;
    for (int k = 0; k < 160; ++k) {
        const std::unique_ptr<zone_rules> rules = large_rule_set(random, k);
        for (int i = 0; i < 60; ++i) {
            ztime::tm wanted = seeded_record(*rules, record_random);
            if (i % 2 == 0 && wanted.tm_isdst < 0) wanted.tm_isdst = i % 4 == 0;
            auto [literal, literal_record, literal_names, found, record, names] =
                ask_both(*rules, wanted);
            ztime::tm value_record = wanted;
            const ztime::time_t value_found =
                ztime::make_instant(ztime::instant_search{*rules, nullptr}, &value_record);
            retried += literal == ztime::MKTIME_FAILURE || literal_record.tm_isdst != wanted.tm_isdst;
            const bool same = found == literal && value_found == literal &&
                              ztime::testing::same_record(literal_record, record) &&
                              ztime::testing::same_record(literal_record, value_record) &&
                              names[0] == literal_names[0] && names[1] == literal_names[1];
            if (!same && ++differing <= 5) {
                ADD_FAILURE() << "rule set " << k << " (" << rules->type_count << " types, "
                              << rules->leap_count << " leap records), record " << i << ": "
                              << ztime::testing::reading_of(wanted) << " isdst " << wanted.tm_isdst
                              << ": literal " << literal << ", found " << found << ", zone value "
                              << value_found << "; tzname "
                              << (names[0] == literal_names[0] ? "same" : "differs") << "/"
                              << (names[1] == literal_names[1] ? "same" : "differs");
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // Enough records reach the retry between types.
    EXPECT_GT(retried, 100);
}

// The zone the attack on 0.2.0 built, as a file the reader takes: 256
// types of distinct offsets (50 distinct names among them), every one
// listed, and a gap between two standard types. Asked as standard time
// inside the gap, the search and the whole retry between types fail (the
// literal search takes a second over it); a day later the retry succeeds.
TEST(MktimeDifferential, EveryTypeOfTheFormatGivesTheLiteralAnswers) {
    ztime::testing::tzif_description zone;
    zone.version = '2';
    zone.designations = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw") + '\0';
    for (int k = 0; k < 256; ++k) zone.types.push_back({-50000 + k * 397, k % 2, "", k % 50});
    for (int k = 0; k < 255; ++k) {
        zone.transitions.push_back({std::int64_t(k) * 100000, (k + 1) % 256});
    }
    zone.transitions.push_back({946684800, 0});  // 2000-01-01, offset -50000
    zone.transitions.push_back({946684800 + 864000, 254});  // ten days on, +50838
    const std::vector<unsigned char> image = ztime::testing::build_tzif(zone);
    auto value = std::make_unique<ztime::zone>();
    ASSERT_EQ(value->load_image(image.data(), image.size()).status, ztime::zone_status::ok);
    const zone_rules& rules = ztime::rules_of(*value);
    ASSERT_EQ(rules.type_count, 256);

    struct row {
        const char* name;
        int mday, hour, isdst;
        bool found;
    };
    const row rows[] = {
        {"in the gap as standard time", 11, 6, 0, false},
        {"in the gap as daylight time", 11, 6, 1, true},
        {"a day after the gap as daylight time", 12, 6, 1, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ztime::tm wanted{};
        wanted.tm_year = 100;
        wanted.tm_mday = r.mday;
        wanted.tm_hour = r.hour;
        wanted.tm_isdst = r.isdst;
        auto [literal, literal_record, literal_names, found, record, names] =
            ask_both(rules, wanted);
        EXPECT_EQ(literal != ztime::MKTIME_FAILURE, r.found);
        EXPECT_EQ(found, literal);
        EXPECT_TRUE(ztime::testing::same_record(literal_record, record));
        EXPECT_EQ(names[0], literal_names[0]);
        EXPECT_EQ(names[1], literal_names[1]);
    }
}

// Matches where the bisection's probes are most irregular (next to powers of
// two and their multiples, and at the ends of the range), in spans a few
// seconds wide or wider, between spans of the other flag: which probe wrote
// tzname last must come out as the bisection's.
TEST(MktimeDifferential, ProbesAroundPowersOfTwo) {
    std::vector<ztime::time_t> matches;
    for (int k = 1; k <= 32; ++k) {
        const std::int64_t power = std::int64_t(1) << k;
        for (std::int64_t near : {power - 1, power - 2, power, 3 * power / 2, 3 * power / 2 - 2}) {
            for (int d = -3; d <= 3; ++d) {
                if (near + d >= 0 && near + d <= 4294967295) matches.push_back(ztime::time_t(near + d));
            }
        }
    }
    const std::int64_t widths[] = {1, 2, 3, 4, 5, 9, 1000, 1 << 20};
    const std::int64_t neighbours[] = {1, 3, 100000, 1 << 24};
    auto rules = std::make_unique<zone_rules>();
    long checked = 0;
    for (ztime::time_t match : matches) {
        for (std::int64_t before : widths) {
            for (std::int64_t after : widths) {
                for (std::int64_t neighbour : neighbours) {
                    const std::int64_t times[] = {std::int64_t(match) - before - neighbour,
                                                  std::int64_t(match) - before,
                                                  std::int64_t(match) + after,
                                                  std::int64_t(match) + after + neighbour};
                    ztime::testing::rule_set_description zone;
                    zone.types = {{0, 0, "S0"}, {0, 1, "D1"}, {0, 0, "S2"}, {0, 1, "D3"}};
                    zone.default_type = 2;
                    const int types_from[] = {1, 0, 3, 2};
                    for (int k = 0; k < 4; ++k) {
                        if (times[k] >= 0 && times[k] <= 4294967295) {
                            zone.transitions.push_back({ztime::time_t(times[k]), types_from[k]});
                        }
                    }
                    ztime::testing::build_rule_set(zone, rules.get());
                    ztime::tm wanted;
                    ztime::to_local(*rules, match, &wanted);
                    wanted.tm_isdst = -1;

                    auto [literal, literal_record, literal_names, found, record, names] =
                        ask_both(*rules, wanted);
                    ASSERT_EQ(literal, match);
                    ASSERT_EQ(found, literal) << match;
                    ASSERT_TRUE(ztime::testing::same_record(literal_record, record)) << match;
                    ASSERT_EQ(names[0], literal_names[0]) << match << " " << before << " " << after;
                    ASSERT_EQ(names[1], literal_names[1]) << match << " " << before << " " << after;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 50000);
}

}  // namespace
