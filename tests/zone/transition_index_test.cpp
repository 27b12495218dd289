// The transition index: every builder leaves it in force, a lookup through it
// finds the type the binary search finds on every zone of the system and on
// seeded rule sets, and a record it no longer describes is searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "helpers/rule_set.h"
#include "helpers/system_zones.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "reader/zone_file.h"
#include "support/tzif_writer.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace {

using ztime::zone_rules;

// Each transition, the seconds on either side, the ends of the range, the
// edges of the buckets around each transition, and seeded instants.
std::vector<ztime::time_t> probe_instants(const zone_rules& rules, std::mt19937& random,
                                          int random_count) {
    std::vector<ztime::time_t> instants = {0, 1, 2147483647u, 4294967294u, 4294967295u};
    for (int k = 0; k < rules.transition_count; ++k) {
        const ztime::time_t t = rules.transition_times[k];
        const ztime::time_t bucket_start = t >> ztime::INDEX_BUCKET_BITS << ztime::INDEX_BUCKET_BITS;
        for (ztime::time_t near : {t - 1, t, t + 1, bucket_start, bucket_start - 1}) {
            instants.push_back(near);
        }
    }
    for (int i = 0; i < random_count; ++i) instants.push_back(ztime::time_t(random()));
    return instants;
}

// The number of instants at which the two lookups differ; the first few
// are reported.
int lookups_differing(const zone_rules& rules, const std::vector<ztime::time_t>& instants) {
    int differing = 0;
    for (ztime::time_t t : instants) {
        const int indexed = ztime::type_index_at(rules, t);
        const int searched = ztime::type_index_by_search(rules, t);
        if (indexed != searched && ++differing <= 3) {
            ADD_FAILURE() << "at " << t << ": index " << indexed << ", search " << searched;
        }
    }
    return differing;
}

// The most transitions any one bucket of the index holds.
int fullest_bucket(const zone_rules& rules) {
    int most = 0;
    const std::uint16_t* first = rules.index.first_at_or_after;
    for (int b = 0; b < ztime::INDEX_BUCKETS; ++b) most = std::max(most, first[b + 1] - first[b]);
    return most;
}

TEST(TransitionIndex, FindsTheSearchedTypeOnEveryZoneOfTheSystem) {
    const std::vector<std::string> files = ztime::testing::system_zone_files();
    if (files.empty()) GTEST_SKIP() << ztime::testing::SYSTEM_ZONEINFO << " is not installed";
    std::mt19937 random(20130310);
    int most_in_a_bucket = 0;
    long instants_checked = 0;
    auto zone = std::make_unique<ztime::zone>();
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::vector<unsigned char> image = ztime::testing::file_image(path);
        if (zone->load_image(image.data(), image.size()).status != ztime::zone_status::ok) continue;
        const zone_rules& rules = ztime::rules_of(*zone);
        ASSERT_TRUE(ztime::index_in_force(rules));
        const std::vector<ztime::time_t> instants = probe_instants(rules, random, 200);
        instants_checked += long(instants.size());
        ASSERT_EQ(lookups_differing(rules, instants), 0);
        most_in_a_bucket = std::max(most_in_a_bucket, fullest_bucket(rules));
    }
    std::printf("%zu zone files, %ld instants; at most %d transitions in a bucket\n", files.size(),
                instants_checked, most_in_a_bucket);
    EXPECT_GT(instants_checked, 400000);
}

// Seeded rule sets: transitions spread over the range, crowded into one
// bucket, repeated at one instant, at 0 and at the last instant.
TEST(TransitionIndex, FindsTheSearchedTypeOnSeededRuleSets) {
    std::mt19937 random(1383458400);
    auto rules = std::make_unique<zone_rules>();
    for (int set = 0; set < 400; ++set) {
        SCOPED_TRACE(set);
        ztime::testing::rule_set_description zone;
        const int type_count = 1 + int(random() % 6);
        for (int t = 0; t < type_count; ++t) {
            zone.types.push_back({int(random() % 100000) - 50000, int(random() % 2), "T"});
        }
        const int count = std::vector<int>{0, 1, 2, 7, 300, ztime::MAX_TRANSITIONS}[set % 6];
        const std::uint32_t crowd = std::uint32_t(random());
        std::vector<ztime::time_t> times;
        for (int k = 0; k < count; ++k) {
            switch (random() % 5) {
                case 0: times.push_back(crowd + random() % 5000); break;  // one bucket
                case 1: times.push_back(times.empty() ? 0 : times.back()); break;
                case 2: times.push_back(k % 2 ? 0 : 4294967295u); break;
                default: times.push_back(ztime::time_t(random())); break;
            }
        }
        std::sort(times.begin(), times.end());
        for (ztime::time_t t : times) zone.transitions.push_back({t, int(random() % unsigned(type_count))});
        zone.default_type = int(random() % unsigned(type_count));
        ztime::testing::build_rule_set(zone, rules.get());
        ASSERT_TRUE(ztime::index_in_force(*rules));
        ASSERT_EQ(lookups_differing(*rules, probe_instants(*rules, random, 300)), 0);
    }
}

// Every way the engine builds a rule set ends with an index in force.
TEST(TransitionIndex, EveryBuilderLeavesItInForce) {
    using ztime::testing::tzif_description;
    tzif_description with_footer;
    with_footer.version = '2';
    with_footer.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    with_footer.transitions = {{644223600, 1}, {646815600, 0}};
    with_footer.footer = "EST5EDT,M3.2.0,M11.1.0";
    tzif_description version_one;
    version_one.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
    for (int k = 0; k < 40; ++k) version_one.transitions.push_back({100000000 + 7000000 * k, k % 2});
    const std::vector<unsigned char> footer_image = ztime::testing::build_tzif(with_footer);
    const std::vector<unsigned char> plain_image = ztime::testing::build_tzif(version_one);

    struct row {
        const char* name;
        std::function<void(zone_rules*)> build;
    };
    const row rows[] = {
        {"zone image", [&](zone_rules* r) {
             ztime::load_zone_image(plain_image.data(), plain_image.size(), r, 1);
         }},
        {"zone image with its footer merged", [&](zone_rules* r) {
             ztime::load_zone_image(footer_image.data(), footer_image.size(), r, 1);
         }},
        {"TZ string with rules", [](zone_rules* r) { ztime::parse_tz_rule("EST5EDT,M3.2.0,M11.1.0", r, 0); }},
        {"TZ string south of the equator",
         [](zone_rules* r) { ztime::parse_tz_rule("AEST-10AEDT,M10.1.0,M4.1.0/3", r, 0); }},
        {"TZ string re-timing posixrules", [](zone_rules* r) { ztime::parse_tz_rule("CET-1CEST", r, 0); }},
        {"TZ string, standard time only", [](zone_rules* r) { ztime::parse_tz_rule("JST-9", r, 0); }},
        {"TZ string, last ditch", [](zone_rules* r) { ztime::parse_tz_rule("Nowhere/Zone", r, 1); }},
        {"TZ string refused after posixrules", [](zone_rules* r) { ztime::parse_tz_rule("EST5EDT,X", r, 0); }},
        {"empty TZ value", [](zone_rules* r) { ztime::build_empty_value_utc(r); }},
        {"UTC rules", [](zone_rules* r) { ztime::load_utc_rules(r); }},
        {"zone value, default", [](zone_rules* r) { *r = ztime::rules_of(ztime::zone()); }},
        {"zone value, loaded", [](zone_rules* r) {
             ztime::zone value;
             value.load("EST5EDT,M3.2.0,M11.1.0");
             *r = ztime::rules_of(value);
         }},
        {"rule set by hand", [](zone_rules* r) {
             ztime::testing::build_rule_set(ztime::testing::new_york_2013(), r);
         }},
    };
    std::mt19937 random(1);
    auto rules = std::make_unique<zone_rules>();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Whatever index the record held before must not survive.
        ztime::testing::build_rule_set(ztime::testing::new_york_2013(), rules.get());
        r.build(rules.get());
        EXPECT_TRUE(ztime::index_in_force(*rules));
        EXPECT_EQ(lookups_differing(*rules, probe_instants(*rules, random, 1000)), 0);
    }
}

// A record changed after its index was built, or one whose times are out of
// order, is searched: the lookup gives what the binary search gives.
TEST(TransitionIndex, ARecordItNoLongerDescribesIsSearched) {
    ztime::testing::tzif_description unordered;
    unordered.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
    unordered.transitions = {{300000000, 1}, {200000000, 0}, {400000000, 1}, {100000000, 0}};
    const std::vector<unsigned char> image = ztime::testing::build_tzif(unordered);
    auto rules = std::make_unique<zone_rules>();
    std::mt19937 random(2);

    ASSERT_EQ(ztime::load_zone_image(image.data(), image.size(), rules.get(), 0).reason,
              ztime::zone_reason::loaded);
    EXPECT_FALSE(ztime::index_in_force(*rules));
    EXPECT_EQ(lookups_differing(*rules, probe_instants(*rules, random, 1000)), 0);

    ztime::testing::build_rule_set(ztime::testing::new_york_2013(), rules.get());
    rules->transition_count = 1;  // the second transition taken away by hand
    EXPECT_FALSE(ztime::index_in_force(*rules));
    EXPECT_EQ(ztime::type_index_at(*rules, 1383458400), 1);
    EXPECT_EQ(lookups_differing(*rules, probe_instants(*rules, random, 1000)), 0);
}

}  // namespace
