// mktime on zone files the reader takes but no tzdata holds: the attack's
// classes (support/hostile_zones.h) and files drawn the same way, their
// times out of order, crowded types, leap records of any size. Each call
// must give the literal algorithm's answer (support/literal_mktime.h: the
// instant, every field of the record, both tzname entries) and stay within
// its counted budget (mktime/search_steps.h), which bounds its time. The
// literal costs seconds a call on the large classes, so their answers are
// pinned from it; the drawn files are kept to types the literal affords.
// 2000 drawn files by default; set ZTIME_HOSTILE_FILES for more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "helpers/readings.h"
#include "mktime/search_steps.h"
#include "support/hostile_zones.h"
#include "support/literal_mktime.h"
#include "support/tzif_writer.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace {

using ztime::zone_rules;

char SENTINEL_STANDARD[] = "(tzname[0] before)";
char SENTINEL_DAYLIGHT[] = "(tzname[1] before)";

bool load(ztime::zone* value, const ztime::testing::hostile_zone& hostile) {
    std::vector<unsigned char> image = ztime::testing::build_tzif(hostile.zone);
    if (hostile.slim) image = ztime::testing::slim_form(image);
    return value->load_image(image.data(), image.size()).status == ztime::zone_status::ok;
}

ztime::tm record_of(const ztime::testing::hostile_reading& reading) {
    ztime::tm record = ztime::testing::record_reading(reading.year, reading.month - 1, reading.mday,
                                                      reading.hour, reading.minute, reading.second);
    record.tm_isdst = reading.is_dst;
    return record;
}

// One call, counted, with and without tzname.
struct counted_answer {
    ztime::time_t found;
    ztime::tm record;
    char* names[2];
    long work;
};

counted_answer ask(const zone_rules& rules, const ztime::tm& wanted, bool with_names) {
    counted_answer answer{0, wanted, {SENTINEL_STANDARD, SENTINEL_DAYLIGHT}, 0};
    answer.found = ztime::make_instant_counted(
        ztime::instant_search{rules, with_names ? answer.names : nullptr}, &answer.record,
        &answer.work);
    return answer;
}

// What the literal algorithm answers for each class's readings, in order
// (4294967295: no instant). Found once with literal_make_instant, which
// takes up to five seconds a call on these (tzname was the same too); the
// cheap classes are asked again below.
struct pinned_class {
    const char* name;
    std::vector<ztime::time_t> instants;
};

const pinned_class PINNED[] = {
    {"swapped_256_types", {4294967295u, 4294967295u, 947519165u, 947605565u}},
    {"swapped_256_types_leaps", {4294967295u, 4294967295u, 947519182u, 947605582u}},
    {"ascending_256_types", {946617934u, 946711929u, 2537695959u, 3791907681u}},
    {"thousand_apart_leaps", {4294967295u, 4294967295u, 947443424u, 947529824u}},
    {"wide_corrections", {943372362u, 943377762u, 943371965u, 943458365u}},
    {"deep_fold", {960033600u, 959860800u, 960202817u}},
    {"absent_flag", {946710889u, 2224583089u, 946767593u}},
    {"pairs_apart_11", {4294967295u, 4294967295u, 4294967295u}},
    {"pairs_apart_128", {4294967295u, 4294967295u, 4294967295u}},
};

const pinned_class* pinned(const std::string& name) {
    for (const pinned_class& entry : PINNED) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

TEST(HostileZones, EveryClassGivesThePinnedAnswersWithinItsBudget) {
    auto value = std::make_unique<ztime::zone>();
    for (const ztime::testing::hostile_zone& hostile : ztime::testing::hostile_zones()) {
        SCOPED_TRACE(hostile.name);
        ASSERT_TRUE(load(value.get(), hostile));
        const zone_rules& rules = ztime::rules_of(*value);
        const pinned_class* expected = pinned(hostile.name);
        ASSERT_NE(expected, nullptr) << "a class without pinned answers";
        ASSERT_EQ(expected->instants.size(), hostile.readings.size());
        for (std::size_t k = 0; k < hostile.readings.size(); ++k) {
            const ztime::tm wanted = record_of(hostile.readings[k]);
            SCOPED_TRACE(ztime::testing::reading_of(wanted));
            for (bool with_names : {false, true}) {
                const counted_answer answer = ask(rules, wanted, with_names);
                EXPECT_EQ(answer.found, expected->instants[k]);
                // Within the budget: the call did not give up.
                EXPECT_LE(answer.work, ztime::CALL_WORK_BUDGET);
                if (answer.found != ztime::MKTIME_FAILURE) {
                    ztime::tm reading = ztime::testing::poisoned_record();
                    ztime::to_local(rules, answer.found, &reading);
                    EXPECT_TRUE(ztime::testing::same_record(reading, answer.record));
                }
            }
        }
    }
}

// The classes the literal answers within a millisecond or two a call: all
// of the answer, tzname included.
TEST(HostileZones, TheCheapClassesGiveTheLiteralAnswersAndNames) {
    const std::vector<std::string> cheap = {"ascending_256_types", "wide_corrections", "deep_fold",
                                            "absent_flag", "pairs_apart_11"};
    auto value = std::make_unique<ztime::zone>();
    for (const ztime::testing::hostile_zone& hostile : ztime::testing::hostile_zones()) {
        if (std::find(cheap.begin(), cheap.end(), hostile.name) == cheap.end()) continue;
        SCOPED_TRACE(hostile.name);
        ASSERT_TRUE(load(value.get(), hostile));
        const zone_rules& rules = ztime::rules_of(*value);
        for (const ztime::testing::hostile_reading& reading : hostile.readings) {
            const ztime::tm wanted = record_of(reading);
            ztime::tm literal_record = wanted;
            char* literal_names[2] = {SENTINEL_STANDARD, SENTINEL_DAYLIGHT};
            const ztime::time_t literal =
                ztime::testing::literal_make_instant(rules, literal_names, &literal_record);
            const counted_answer answer = ask(rules, wanted, true);
            EXPECT_EQ(answer.found, literal);
            EXPECT_TRUE(ztime::testing::same_record(literal_record, answer.record));
            EXPECT_EQ(answer.names[0], literal_names[0]);
            EXPECT_EQ(answer.names[1], literal_names[1]);
        }
    }
}

// A wanted reading: near a transition or a leap record of the rule set or
// anywhere, moved by up to a day, now and then with seconds or minutes far
// out of range; every flag.
ztime::tm drawn_record(const zone_rules& rules, std::mt19937_64& random) {
    ztime::tm record = ztime::testing::poisoned_record();
    ztime::time_t t = ztime::time_t(random());
    if (random() % 2 == 0 && rules.transition_count > 0) {
        t = rules.transition_times[random() % unsigned(rules.transition_count)];
    } else if (random() % 4 == 0 && rules.leap_count > 0) {
        t = rules.leaps[random() % unsigned(rules.leap_count)].leap_time;
    }
    t = ztime::time_t(std::int64_t(t) + std::int64_t(random() % 172801) - 86400);
    ztime::to_local(rules, t, &record);
    if (random() % 8 == 0) record.tm_sec += int(random() % 7200) - 3600;
    if (random() % 16 == 0) record.tm_min = int(random() % 2000000) - 1000000;
    const int flags[] = {-1, 0, 1, 0, 1, 2};
    record.tm_isdst = flags[random() % 6];
    return record;
}

long drawn_file_count() {
    const char* setting = std::getenv("ZTIME_HOSTILE_FILES");
    return setting != nullptr ? std::atol(setting) : 2000;
}

// Drawn files of up to 24 types, where the literal's retry takes at most a
// few hundred milliseconds: every answer and name the literal's.
TEST(HostileDifferential, DrawnFilesGiveTheLiteralAnswers) {
    auto value = std::make_unique<ztime::zone>();
    std::mt19937_64 random(29);
    const long files = drawn_file_count();
    long calls = 0;
    long retried = 0;
    long differing = 0;
    for (long k = 0; k < files; ++k) {
        const ztime::testing::tzif_description description =
            ztime::testing::random_hostile_zone(0x29000000u + std::uint64_t(k), 24);
        const std::vector<unsigned char> image = ztime::testing::build_tzif(description);
        if (value->load_image(image.data(), image.size()).status != ztime::zone_status::ok) continue;
        const zone_rules& rules = ztime::rules_of(*value);
        for (int i = 0; i < 8; ++i) {
            const ztime::tm wanted = drawn_record(rules, random);
            ztime::tm literal_record = wanted;
            char* literal_names[2] = {SENTINEL_STANDARD, SENTINEL_DAYLIGHT};
            const ztime::time_t literal =
                ztime::testing::literal_make_instant(rules, literal_names, &literal_record);
            const counted_answer answer = ask(rules, wanted, true);
            ++calls;
            retried += wanted.tm_isdst >= 0 && (literal == ztime::MKTIME_FAILURE ||
                                                literal_record.tm_isdst != wanted.tm_isdst);
            const bool same = answer.found == literal &&
                              ztime::testing::same_record(literal_record, answer.record) &&
                              answer.names[0] == literal_names[0] &&
                              answer.names[1] == literal_names[1] &&
                              answer.work <= ztime::CALL_WORK_BUDGET;
            if (!same && ++differing <= 5) {
                ADD_FAILURE() << "drawn file " << k << " (" << rules.type_count << " types, "
                              << rules.transition_count << " transitions, " << rules.leap_count
                              << " leap records), " << ztime::testing::reading_of(wanted)
                              << " isdst " << wanted.tm_isdst << ": literal " << literal
                              << ", found " << answer.found << ", work " << answer.work;
            }
        }
    }
    std::printf("%ld calls, %ld retried between types, %ld differing\n", calls, retried, differing);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(retried, calls / 10);
}

// Drawn files of up to 256 types, too many for the literal: every call
// within its budget, so none gave up.
TEST(HostileDifferential, LargeDrawnFilesStayWithinTheBudget) {
    auto value = std::make_unique<ztime::zone>();
    std::mt19937_64 random(2029);
    long most = 0;
    for (long k = 0; k < drawn_file_count() / 3; ++k) {
        const ztime::testing::tzif_description description =
            ztime::testing::random_hostile_zone(0x29100000u + std::uint64_t(k), 256);
        const std::vector<unsigned char> image = ztime::testing::build_tzif(description);
        if (value->load_image(image.data(), image.size()).status != ztime::zone_status::ok) continue;
        const zone_rules& rules = ztime::rules_of(*value);
        for (int i = 0; i < 6; ++i) {
            ztime::tm wanted = drawn_record(rules, random);
            if (wanted.tm_isdst < 0) wanted.tm_isdst = i % 2;
            const counted_answer answer = ask(rules, wanted, i % 3 == 0);
            most = std::max(most, answer.work);
            EXPECT_LE(answer.work, ztime::CALL_WORK_BUDGET) << "drawn file " << k;
        }
    }
    std::printf("most work of a call: %ld of %ld\n", most, ztime::CALL_WORK_BUDGET);
}

}  // namespace
