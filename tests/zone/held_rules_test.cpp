// The held form: every zone of the system, expanded and kept, reads from its
// block as from its record, wherever the block is copied, and unpacks into
// the same record; the trailing rule is found where a rule made the
// transitions; a hostile record packs and reads the same; room that is
// short is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "helpers/rule_set.h"
#include "helpers/system_zones.h"
#include "posix/posix_state.h"
#include "support/hostile_zones.h"
#include "support/tzif_writer.h"
#include "zone/calendar.h"
#include "zone/held_rules.h"
#include "zone/local_reading.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace {

using ztime::held_form;
using ztime::held_rules;
using ztime::pack_status;
using ztime::zone_rules;

// The system's zones, or the bundled ones on a machine without them.
std::vector<std::string> zone_files() {
    std::vector<std::string> files = ztime::testing::system_zone_files();
    if (!files.empty()) return files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(ZTIME_SOURCE_DIR "/zoneinfo")) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A block in storage of its own, 4-byte aligned, exactly its size.
struct block_storage {
    std::vector<std::uint32_t> words;
    const held_rules& block() const { return *reinterpret_cast<const held_rules*>(words.data()); }
};

block_storage packed(const zone_rules& rules, held_form form) {
    const std::size_t size = ztime::held_block_size(rules, form);
    EXPECT_GT(size, 0u);
    EXPECT_EQ(size % 4, 0u);
    block_storage storage{std::vector<std::uint32_t>(size / 4)};
    const ztime::pack_result result = ztime::pack_rules(rules, form, storage.words.data(), size);
    EXPECT_EQ(result.status, pack_status::packed);
    EXPECT_EQ(result.size, size);
    EXPECT_EQ(storage.block().size, size);
    return storage;
}

// Each transition and the second before it, the ends of the range, and
// drawn instants.
std::vector<ztime::time_t> probe_instants(const zone_rules& rules, std::mt19937& random,
                                          int drawn) {
    std::vector<ztime::time_t> instants = {0, 1, 2147483647u, 4294967294u, 4294967295u};
    for (int k = 0; k < rules.transition_count; ++k) {
        instants.push_back(rules.transition_times[k]);
        instants.push_back(rules.transition_times[k] - 1);
    }
    for (int i = 0; i < drawn; ++i) instants.push_back(ztime::time_t(random()));
    return instants;
}

// The instants at which the block's lookup differs from the record's; the
// first few are reported.
int lookups_differing(const zone_rules& rules, const held_rules& block,
                      const std::vector<ztime::time_t>& instants) {
    int differing = 0;
    for (ztime::time_t t : instants) {
        const int from_block = ztime::held_type_index_at(block, t);
        const int from_record = ztime::type_index_at(rules, t);
        if (from_block != from_record && ++differing <= 3) {
            ADD_FAILURE() << "at " << t << ": block " << from_block << ", record " << from_record;
        }
    }
    return differing;
}

// Every field a conversion reads, and the index where it is in force.
void expect_same_record(const zone_rules& unpacked, const zone_rules& rules) {
    ASSERT_EQ(unpacked.transition_count, rules.transition_count);
    ASSERT_EQ(unpacked.type_count, rules.type_count);
    ASSERT_EQ(unpacked.leap_count, rules.leap_count);
    EXPECT_EQ(unpacked.abbrev_length, rules.abbrev_length);
    EXPECT_EQ(unpacked.default_type, rules.default_type);
    EXPECT_EQ(unpacked.start_moved, rules.start_moved);
    const std::size_t count = std::size_t(rules.transition_count);
    EXPECT_EQ(std::memcmp(unpacked.transition_times, rules.transition_times, 4 * count), 0);
    EXPECT_EQ(std::memcmp(unpacked.transition_types, rules.transition_types, count), 0);
    for (int t = 0; t < rules.type_count; ++t) {
        const ztime::local_time_type& a = unpacked.types[t];
        const ztime::local_time_type& b = rules.types[t];
        EXPECT_TRUE(a.utc_offset == b.utc_offset && a.is_dst == b.is_dst &&
                    a.abbrev_index == b.abbrev_index && a.is_std == b.is_std && a.is_ut == b.is_ut)
            << "type " << t;
        EXPECT_STREQ(unpacked.abbrevs + a.abbrev_index, rules.abbrevs + b.abbrev_index);
    }
    EXPECT_EQ(std::memcmp(unpacked.abbrevs, rules.abbrevs, std::size_t(rules.abbrev_length)), 0);
    for (int k = 0; k < rules.leap_count; ++k) {
        EXPECT_EQ(unpacked.leaps[k].leap_time, rules.leaps[k].leap_time);
        EXPECT_EQ(unpacked.leaps[k].correction, rules.leaps[k].correction);
    }
    ASSERT_EQ(ztime::index_in_force(unpacked), ztime::index_in_force(rules));
    if (ztime::index_in_force(rules)) {
        EXPECT_EQ(unpacked.index.min_offset, rules.index.min_offset);
        EXPECT_EQ(unpacked.index.max_offset, rules.index.max_offset);
        EXPECT_EQ(unpacked.index.missing_flags, rules.index.missing_flags);
        EXPECT_EQ(std::memcmp(unpacked.index.first_at_or_after, rules.index.first_at_or_after,
                              2 * (ztime::INDEX_BUCKETS + 1)),
                  0);
    }
}

// A block read where it was packed, then copied elsewhere with memcpy of its
// size and its first home scribbled over, then unpacked.
void expect_block_reads_the_same(const zone_rules& rules, held_form form, std::mt19937& random,
                                 int drawn) {
    block_storage first_home = packed(rules, form);
    const std::size_t size = first_home.block().size;
    std::vector<std::uint32_t> elsewhere(size / 4 + 3);
    held_rules* moved = reinterpret_cast<held_rules*>(elsewhere.data() + 3);
    std::memcpy(moved, first_home.words.data(), size);
    std::memset(first_home.words.data(), 0xA5, size);
    ASSERT_EQ(lookups_differing(rules, *moved, probe_instants(rules, random, drawn)), 0);
    auto unpacked = ztime::testing::dirty_rules();
    ASSERT_EQ(ztime::unpack_rules(*moved, unpacked.get()), 0);
    expect_same_record(*unpacked, rules);
}

struct form_sizes {
    long total = 0;
    std::size_t largest = 0;
    std::string largest_zone;
};

TEST(HeldRules, EveryZoneReadsTheSameExpandedAndKept) {
    const std::vector<std::string> files = zone_files();
    ASSERT_FALSE(files.empty());
    std::mt19937 random(20070311);
    auto rules = std::make_unique<zone_rules>();
    form_sizes sizes[2];
    int zones = 0;
    int with_rule = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::vector<unsigned char> image = ztime::testing::file_image(path);
        const ztime::zone_load_result loaded =
            ztime::load_zone_image(image.data(), image.size(), rules.get(), 1);
        if (loaded.reason != ztime::zone_reason::loaded) continue;
        ++zones;
        for (held_form form : {held_form::expanded, held_form::kept}) {
            SCOPED_TRACE(form == held_form::kept ? "kept" : "expanded");
            expect_block_reads_the_same(*rules, form, random, 2000);
            if (HasFatalFailure()) return;
            const std::size_t size = ztime::held_block_size(*rules, form);
            form_sizes& of_form = sizes[int(form)];
            of_form.total += long(size);
            if (size > of_form.largest) {
                of_form.largest = size;
                of_form.largest_zone = path;
            }
        }
        // Where a footer's rule made the last transitions, a rule is found
        // (from the file's own regular years where they follow it too).
        const block_storage kept = packed(*rules, held_form::kept);
        const bool has_rule = kept.block().rule_first_year != 0;
        with_rule += has_rule;
        const int count = rules->transition_count;
        if (loaded.footer == ztime::footer_outcome::merged && count > 0 &&
            rules->transition_types[count - 1] >= rules->type_count - 2) {
            EXPECT_TRUE(has_rule);
        }
        const std::string name = path.substr(path.find("zoneinfo/") + 9);
        if (name == "America/New_York") {
            EXPECT_EQ(kept.block().rule_first_year, 2007);
        }
        if (name == "America/New_York" || name == "Asia/Tokyo") {
            std::printf("%s: %d transitions, %d types; expanded %zu bytes, kept %zu bytes "
                        "(%d explicit transitions, rule from %d, 0: none)\n",
                        name.c_str(), rules->transition_count, rules->type_count,
                        ztime::held_block_size(*rules, held_form::expanded),
                        std::size_t(kept.block().size), kept.block().transition_count,
                        kept.block().rule_first_year);
        }
    }
    std::printf("%d zones (%d kept with a trailing rule): expanded %ld bytes in all, largest %zu (%s); "
                "kept %ld bytes in all, largest %zu (%s); the record is %zu bytes\n",
                zones, with_rule, sizes[0].total, sizes[0].largest, sizes[0].largest_zone.c_str(),
                sizes[1].total, sizes[1].largest, sizes[1].largest_zone.c_str(), sizeof(zone_rules));
}

// TZ strings, whose every transition a rule made: kept, nothing is left
// explicit, whatever kind of date and time of day the rule has, also where a
// year's change falls in the year before.
TEST(HeldRules, KeptTzStringsHoldOnlyTheirRule) {
    struct row {
        const char* name;
        const char* tz;
        int explicit_count = 0;
    };
    const row rows[] = {
        {"month, week and weekday", "EST5EDT,M3.2.0,M11.1.0"},
        {"south of the equator", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
        {"a negative time, the day before", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0"},
        {"past midnight, the day after", "IST-2IDT,M3.4.4/26,M10.5.0"},
        {"Julian days", "AAA3BBB,J60/2,J300/2"},
        {"days of the year counted from 0", "AAA3BBB,59/2,299/1:30"},
        {"the whole week of hours", "AAA-5BBB,M4.1.0/167,M9.5.6/-167"},
        // Its first change falls in 1969 and is held at instant 0: no rule's.
        {"a change in the days before its year", "AAA3BBB,J1/-100,J300/2", 1},
    };
    std::mt19937 random(1362898800);
    auto rules = std::make_unique<zone_rules>();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(ztime::parse_tz_rule(r.tz, rules.get(), 0), 0);
        ASSERT_GT(rules->transition_count, 200);
        const block_storage kept = packed(*rules, held_form::kept);
        EXPECT_EQ(kept.block().transition_count, r.explicit_count);
        EXPECT_EQ(kept.block().rule_first_year, 1970);
        expect_block_reads_the_same(*rules, held_form::kept, random, 500);
    }
}

// The rule is checked against every change it stands for: a transition a
// second off the rule's date, or a year without one, shortens the rule, and
// every instant still reads as the record does.
TEST(HeldRules, ARuleThatMissesOneChangeOnlyCostsBytes) {
    auto rules = std::make_unique<zone_rules>();
    ASSERT_EQ(ztime::parse_tz_rule("EST5EDT,M3.2.0,M11.1.0", rules.get(), 0), 0);
    const zone_rules whole = *rules;
    struct row {
        const char* name;
        int position;   // of the transition changed
        int moved_by;   // seconds; 0 removes it with the one after
        bool rule;      // the dates are read from the last changes: one off there, no rule
    };
    const row rows[] = {
        {"a change of 2050 a second late", 2 * (2050 - 1970), 1, true},
        {"a change of 2090 a second early", 2 * (2090 - 1970) + 1, -1, true},
        {"the year 2000 left out", 2 * (2000 - 1970), 0, true},
        {"the last change but one a second late", whole.transition_count - 2, 1, false},
    };
    std::mt19937 random(1383458400);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        *rules = whole;
        if (r.moved_by != 0) {
            rules->transition_times[r.position] += ztime::time_t(r.moved_by);
        } else {
            std::memmove(rules->transition_times + r.position, rules->transition_times + r.position + 2,
                         4 * std::size_t(rules->transition_count - r.position - 2));
            std::memmove(rules->transition_types + r.position, rules->transition_types + r.position + 2,
                         std::size_t(rules->transition_count - r.position - 2));
            rules->transition_count -= 2;
        }
        ztime::index_transitions(rules.get());
        const block_storage kept = packed(*rules, held_form::kept);
        // What the rule no longer regenerates stays explicit.
        EXPECT_GE(kept.block().transition_count, r.position + (r.moved_by != 0 ? 1 : 0));
        EXPECT_EQ(kept.block().rule_first_year != 0, r.rule);
        expect_block_reads_the_same(*rules, held_form::kept, random, 2000);
    }
}

// Changes made by a rule, two a year through 2106, on clocks two years east
// of UTC (a file may bring any offset): the changes of a year then lie two
// years before it, where a lookup that starts from the instant's year would
// miss them.
TEST(HeldRules, ARuleOnFarClocksReadsTheSame) {
    constexpr int TWO_YEARS = 2 * 365 * 86400;
    ztime::testing::rule_set_description zone;
    zone.types = {{TWO_YEARS, 0, "FAR"}, {TWO_YEARS + 3600, 1, "FARD"}};
    const ztime::rule_date start{ztime::RULE_MONTH_WEEK_DAY, 0, 2, 3, 7200};
    const ztime::rule_date end{ztime::RULE_MONTH_WEEK_DAY, 0, 1, 11, 7200};
    for (int year = 1972; year <= 2106; ++year) {
        const std::int64_t year_start = std::int64_t(ztime::calendar::days_from_civil(year, 0, 1)) * 86400;
        const std::int64_t changes[2] = {
            ztime::rule_instant_wide(year_start, year, start, -TWO_YEARS),
            ztime::rule_instant_wide(year_start, year, end, -(TWO_YEARS + 3600))};
        for (int slot = 0; slot < 2; ++slot) {
            if (changes[slot] >= 0 && changes[slot] <= 4294967295) {
                zone.transitions.push_back({ztime::time_t(changes[slot]), 1 - slot});
            }
        }
    }
    auto rules = std::make_unique<zone_rules>();
    ztime::testing::build_rule_set(zone, rules.get());
    ASSERT_TRUE(ztime::index_in_force(*rules));
    std::mt19937 random(63072000);
    expect_block_reads_the_same(*rules, held_form::kept, random, 20000);
    // Such a rule is not kept: every change stays explicit.
    EXPECT_EQ(packed(*rules, held_form::kept).block().rule_first_year, 0);
}

// A record no zone file of today has but a file may bring: 256 types, 1200
// transitions in any order, 50 leap records of any correction. Expanded it
// carries no index (the record's is not in force), kept no rule; both read
// and unpack the same. Then drawn hostile files, through the reader.
TEST(HeldRules, HostileRecordsPackAndReadTheSame) {
    std::mt19937 random(4294967295u);
    auto rules = std::make_unique<zone_rules>();
    std::memset(rules.get(), 0, sizeof *rules);
    const char names[] = "AAA\0BB\0\0CCCCCCC";
    std::memcpy(rules->abbrevs, names, sizeof names);
    rules->abbrev_length = int(sizeof names) - 1;
    const int name_starts[] = {0, 4, 7, 8};
    rules->type_count = ztime::MAX_TYPES;
    for (int t = 0; t < rules->type_count; ++t) {
        rules->types[t] = ztime::local_time_type{int(random() % 200000) - 100000, t & 1,
                                                 name_starts[t % 4], (t >> 1) & 1, (t >> 2) & 1};
    }
    rules->transition_count = ztime::MAX_TRANSITIONS;
    for (int k = 0; k < rules->transition_count; ++k) {
        rules->transition_times[k] = ztime::time_t(random());
        rules->transition_types[k] = static_cast<unsigned char>(random());
    }
    rules->leap_count = ztime::MAX_LEAPS;
    for (int k = 0; k < rules->leap_count; ++k) {
        rules->leaps[k] = ztime::leap_record{ztime::time_t(random()),
                                             std::int64_t(random()) * 4096 - (std::int64_t(1) << 40)};
    }
    rules->default_type = 255;
    ztime::index_transitions(rules.get());
    ASSERT_FALSE(ztime::index_in_force(*rules));
    for (held_form form : {held_form::expanded, held_form::kept}) {
        const block_storage block = packed(*rules, form);
        EXPECT_EQ(ztime::held_index(block.block()), nullptr);
        EXPECT_EQ(ztime::held_trailing_rule(block.block()), nullptr);
        expect_block_reads_the_same(*rules, form, random, 5000);
    }

    int loaded = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<unsigned char> image =
            ztime::testing::build_tzif(ztime::testing::random_hostile_zone(seed, 256));
        if (ztime::load_zone_image(image.data(), image.size(), rules.get(), 1).reason !=
            ztime::zone_reason::loaded) {
            continue;
        }
        ++loaded;
        for (held_form form : {held_form::expanded, held_form::kept}) {
            expect_block_reads_the_same(*rules, form, random, 500);
        }
    }
    EXPECT_GT(loaded, 30);
}

// Room one byte short, storage off the 4-byte grid and a record no builder
// leaves are refused, and nothing is written.
TEST(HeldRules, PackRefusesWhatItCannotHold) {
    auto rules = std::make_unique<zone_rules>();
    ztime::testing::build_rule_set(ztime::testing::new_york_2013(), rules.get());
    const std::size_t size = ztime::held_block_size(*rules, held_form::kept);
    auto not_built = std::make_unique<zone_rules>(*rules);
    not_built->transition_types[1] = 2;
    struct row {
        const char* name;
        const zone_rules& rules;
        std::size_t room;
        std::size_t misalign;
        pack_status status;
        std::size_t size;
    };
    const row rows[] = {
        {"room enough", *rules, size, 0, pack_status::packed, size},
        {"room a byte short", *rules, size - 1, 0, pack_status::room_short, size},
        {"storage misaligned", *rules, size, 2, pack_status::misaligned, size},
        {"a type past the count", *not_built, size, 0, pack_status::not_built, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::uint32_t> storage(size / 4 + 2, 0xA5A5A5A5u);
        const std::vector<std::uint32_t> before = storage;
        unsigned char* at = reinterpret_cast<unsigned char*>(storage.data()) + r.misalign;
        const ztime::pack_result result = ztime::pack_rules(r.rules, held_form::kept, at, r.room);
        EXPECT_EQ(result.status, r.status);
        EXPECT_EQ(result.size, r.size);
        EXPECT_EQ(storage == before, r.status != pack_status::packed);
    }
    EXPECT_EQ(ztime::held_block_size(*not_built, held_form::expanded), 0u);
}

}  // namespace
