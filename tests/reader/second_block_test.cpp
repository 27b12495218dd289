// The 64-bit block of a version-2 or later image: taken in place of the
// version-1 block when it passes the same checks, cleaned up for unsigned
// instants, and refused in favour of the version-1 data when it does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/rule_set.h"
#include "reader/load_context.h"
#include "support/tzif_writer.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace {

using ztime::data_block;
using ztime::zone_load_result;
using ztime::zone_reason;
using ztime::zone_rules;
using ztime::testing::build_tzif;
using ztime::testing::decode_exact;
using ztime::testing::dirty_rules;
using ztime::testing::layout_tzif;
using ztime::testing::slim_v1_block;
using ztime::testing::tzif_block;
using ztime::testing::tzif_description;
using ztime::testing::tzif_layout;

using image_bytes = std::vector<unsigned char>;

// The rule sets' every field in use, abbreviations compared as text; empty
// when they agree.
std::string rule_set_differences(const zone_rules& expected, const zone_rules& actual) {
    // Gathers one entry for each field that differs, such as " type_count 3 (want 4)", so that a
    // failed comparison prints all it found.
    std::string d;
    auto field = [&d](const std::string& name, long long want, long long got) {
        if (want != got) {
            d += " " + name + " " + std::to_string(got) + " (want " + std::to_string(want) + ")";
        }
    };
    field("transition_count", expected.transition_count, actual.transition_count);
    field("type_count", expected.type_count, actual.type_count);
    field("leap_count", expected.leap_count, actual.leap_count);
    field("default_type", expected.default_type, actual.default_type);
    // The loops below index both rule sets by the expected counts, so they may run only when the
    // counts agree.
    if (!d.empty()) return d;
    for (int k = 0; k < expected.transition_count; ++k) {
        const std::string at = "transition " + std::to_string(k);
        field(at + " time", expected.transition_times[k], actual.transition_times[k]);
        field(at + " type", expected.transition_types[k], actual.transition_types[k]);
    }
    for (int t = 0; t < expected.type_count; ++t) {
        const std::string at = "type " + std::to_string(t);
        const ztime::local_time_type& want = expected.types[t];
        const ztime::local_time_type& got = actual.types[t];
        field(at + " utc_offset", want.utc_offset, got.utc_offset);
        field(at + " is_dst", want.is_dst, got.is_dst);
        field(at + " is_std", want.is_std, got.is_std);
        field(at + " is_ut", want.is_ut, got.is_ut);
        // The names are looked up through each set's own index. Two sets that store their names in
        // a different order therefore still agree, and the index itself is not compared.
        const std::string want_name = expected.abbrevs + want.abbrev_index;
        const std::string got_name = actual.abbrevs + got.abbrev_index;
        if (want_name != got_name) d += " " + at + " abbrev " + got_name + " (want " + want_name + ")";
    }
    for (int k = 0; k < expected.leap_count; ++k) {
        const std::string at = "leap " + std::to_string(k);
        field(at + " time", expected.leaps[k].leap_time, actual.leaps[k].leap_time);
        field(at + " correction", expected.leaps[k].correction, actual.leaps[k].correction);
    }
    return d;
}

// New York as a compiled file holds it: local mean time until 1883, then
// standard time with daylight saving, the last explicit change in 2007, the
// footer's rule after it.
tzif_description new_york() {
    // Types 0, 1 and 2 are LMT, EDT and EST, which the transitions name by number. The change of
    // 1883, at -2717650800, lies below what a signed 32-bit time can hold, so only the 64-bit
    // block can carry it.
    tzif_description zone;
    zone.version = '2';
    zone.types = {{-17762, 0, "LMT"}, {-14400, 1, "EDT"}, {-18000, 0, "EST"}};
    zone.transitions = {{-2717650800, 2}, {-1633280400, 1}, {-1615140000, 2},
                        {9961200, 1},     {25682400, 2},    {1173596400, 1},
                        {1194156000, 2}};
    // One indicator for each of the three types. The refusal rows below count on this length, both
    // when they set a wrong count and when they set a single indicator to 2.
    zone.is_std = {0, 0, 0};
    zone.is_ut = {0, 0, 0};
    zone.footer = "EST5EDT,M3.2.0,M11.1.0";
    return zone;
}

// Works on a copy and replaces the version-1 block alone; the 64-bit data and the footer stay
// those of the description passed in.
tzif_description slim(tzif_description zone) {
    zone.v1_block = slim_v1_block();
    return zone;
}

// The two images differ only in their version-1 block, so equal rule sets mean that nothing of
// that block gets into the result once the second one is accepted. Both ways of treating the
// footer are tried, since merging it changes the types and transitions.
TEST(SecondBlock, SlimFileReadsAsItsFatForm) {
    const tzif_description fat = new_york();
    for (int want_footer : {0, 1}) {
        SCOPED_TRACE(want_footer ? "with the footer" : "without the footer");
        auto from_fat = dirty_rules();
        auto from_slim = dirty_rules();
        const zone_load_result fat_result = decode_exact(build_tzif(fat), from_fat.get(), want_footer);
        const zone_load_result slim_result =
            decode_exact(build_tzif(slim(fat)), from_slim.get(), want_footer);
        ASSERT_EQ(slim_result.reason, zone_reason::loaded);
        EXPECT_EQ(slim_result.second_block, data_block::version_two_used);
        EXPECT_EQ(fat_result.second_block, data_block::version_two_used);
        EXPECT_EQ(slim_result.footer, fat_result.footer);
        EXPECT_EQ(rule_set_differences(*from_fat, *from_slim), "");
        // 1970 opens in standard time: the change of 1967 moved to instant 0.
        ASSERT_GT(from_slim->transition_count, 0);
        // Three changes lie before 1970. Only the last of them, at -1615140000 to type 2, is left,
        // with its time set to 0, so 9961200 follows at index 1 and not at index 3.
        EXPECT_EQ(from_slim->transition_times[0], 0u);
        EXPECT_EQ(std::string(from_slim->abbrevs +
                              from_slim->types[from_slim->transition_types[0]].abbrev_index),
                  "EST");
        EXPECT_EQ(from_slim->transition_times[1], 9961200u);
    }

    // The slim block alone is the smallest version-1 data that loads: UTC
    // without a name. A version-1 file says it read no second block.
    tzif_description version_one = slim(fat);
    // Only the version byte changes. The footer is asked for below, yet no type or transition of
    // New York may show up: a version-1 load ends with its own block.
    version_one.version = '\0';
    auto rules = dirty_rules();
    const zone_load_result result = decode_exact(build_tzif(version_one), rules.get(), 1);
    ASSERT_EQ(result.reason, zone_reason::loaded);
    EXPECT_EQ(result.second_block, data_block::version_one_only);
    EXPECT_EQ(rules->transition_count, 0);
    EXPECT_EQ(rules->type_count, 1);
    EXPECT_EQ(rules->types[0].utc_offset, 0);
    EXPECT_STREQ(rules->abbrevs + rules->types[0].abbrev_index, "");
}

// Each row breaks the second block of a valid image in the one field a
// check looks at; the version-1 block, unlike the second, stays valid, and
// its data is what the load gives, footer and all.
TEST(SecondBlock, RefusedSecondBlockLeavesTheVersionOneData) {
    // The two blocks have nothing in common: two types named ONE and TWO and one transition here,
    // three types and seven transitions in the second. The result therefore shows which block it
    // came from.
    const auto base = [] {
        tzif_description zone = new_york();
        tzif_block first;
        first.types = {{3600, 0, "ONE"}, {7200, 1, "TWO"}};
        first.transitions = {{1000000000, 1}};
        first.is_std = {0, 0};
        first.is_ut = {0, 0};
        zone.v1_block = first;
        return zone;
    };
    struct row {
        const char* name;
        std::function<void(tzif_description&)> change;
        zone_reason reason;  // loaded: the second block is used
        // Gives the byte of the image that the refusal must report. It is mostly the start of the
        // offending field; for a header cut short it is the header's start, and for data cut short
        // the point where the bytes run out. Rows that load do not use it.
        std::function<std::size_t(const tzif_layout&)> offset;
    };
    // For faults in the second header: delta counts from its first byte, so at(32) is the
    // transition count. It is captured by value because the returned function outlives this call.
    const auto at = [](std::size_t delta) {
        return [delta](const tzif_layout& layout) { return layout.v2->header + delta; };
    };
    // A type record takes 6 bytes: the offset in the first four, then the daylight flag at 4 and
    // the abbreviation index at 5. type_field(1, 4) is thus byte 10 of the type table, and
    // type_field(2, 5) byte 17.
    const auto type_field = [](std::size_t type, std::size_t field) {
        return [type, field](const tzif_layout& layout) {
            return layout.v2->types + 6 * type + field;
        };
    };
    // Makes valid changes at 1000, 2000 and so on, with types 1 and 2 in turn. All lie after 1970
    // and far below the end of the range, so the clean-up drops none and the full count reaches
    // the rule set.
    const auto ascending = [](int n) {
        std::vector<ztime::testing::tzif_transition> transitions;
        for (int k = 0; k < n; ++k) transitions.push_back({1000 * std::int64_t(k + 1), k % 2 + 1});
        return transitions;
    };
    // Each limit is tried just past its edge: 1200 transitions pass and 1201 do not. Rows that set
    // v2_counts leave the lists alone, so the number in the header must be enough for a refusal.
    // Types run from 0 to 2, so transition type 3 is the first bad one. LMT, EDT and EST with
    // their NULs take 12 bytes if each is stored once, which puts index 13 outside them.
    const row rows[] = {
        {"valid", [](tzif_description&) {}, zone_reason::loaded, at(0)},
        {"1200 transitions", [&](tzif_description& z) { z.transitions = ascending(1200); },
         zone_reason::loaded, at(0)},
        {"1201 transitions", [](tzif_description& z) { z.v2_counts.timecnt = 1201; },
         zone_reason::transition_count_bad, at(32)},
        {"negative transition count", [](tzif_description& z) { z.v2_counts.timecnt = -1; },
         zone_reason::transition_count_bad, at(32)},
        {"no types", [](tzif_description& z) { z.v2_counts.typecnt = 0; },
         zone_reason::type_count_bad, at(36)},
        {"257 types", [](tzif_description& z) { z.v2_counts.typecnt = 257; },
         zone_reason::type_count_bad, at(36)},
        {"51 leap records", [](tzif_description& z) { z.v2_counts.leapcnt = 51; },
         zone_reason::leap_count_bad, at(28)},
        {"negative leap count", [](tzif_description& z) { z.v2_counts.leapcnt = -1; },
         zone_reason::leap_count_bad, at(28)},
        {"51 abbreviation bytes", [](tzif_description& z) { z.v2_counts.charcnt = 51; },
         zone_reason::abbrev_chars_bad, at(40)},
        {"standard/wall count", [](tzif_description& z) { z.v2_counts.isstdcnt = 1; },
         zone_reason::isstd_count_bad, at(24)},
        {"UT/local count", [](tzif_description& z) { z.v2_counts.isutcnt = 4; },
         zone_reason::isut_count_bad, at(20)},
        {"no magic", [](tzif_description& z) { z.patches = {{layout_tzif(z).v2->header, 'X'}}; },
         zone_reason::second_magic_bad, at(0)},
        {"second header cut", [](tzif_description& z) { z.truncate_to = layout_tzif(z).v2->header + 43; },
         zone_reason::too_short, at(0)},
        {"second block one byte short",
         [](tzif_description& z) { z.truncate_to = layout_tzif(z).v2->end - 1; },
         zone_reason::data_short, [](const tzif_layout& layout) { return layout.v2->end - 1; }},
        {"transition type", [](tzif_description& z) { z.transitions[3].type = 3; },
         zone_reason::transition_type_bad,
         [](const tzif_layout& layout) { return layout.v2->transition_types + 3; }},
        {"daylight flag", [](tzif_description& z) { z.types[1].is_dst = 2; },
         zone_reason::dst_flag_bad, type_field(1, 4)},
        {"abbreviation index", [](tzif_description& z) { z.types[2].abbrev_index = 13; },
         zone_reason::abbrev_index_bad, type_field(2, 5)},
        {"standard/wall indicator", [](tzif_description& z) { z.is_std = {0, 0, 2}; },
         zone_reason::isstd_bad, [](const tzif_layout& layout) { return layout.v2->is_std + 2; }},
        {"UT/local indicator", [](tzif_description& z) { z.is_ut = {2, 0, 0}; },
         zone_reason::isut_bad, [](const tzif_layout& layout) { return layout.v2->is_ut; }},
    };
    // The version-1 data, as a load gives it when the second header has no
    // magic: with the footer, which lies where the second header's counts
    // put it, and without it (a count changed or the file cut moves or loses
    // the footer).
    tzif_description first_only = base();
    first_only.patches = {{layout_tzif(first_only).v2->header, 'X'}};
    auto with_footer = dirty_rules();
    ASSERT_EQ(decode_exact(build_tzif(first_only), with_footer.get(), 1).footer,
              ztime::footer_outcome::merged);
    // The version-1 block's two types and the footer's two make 4. The next check shows that the
    // footer's types were added behind the block's own, which keep their numbers.
    EXPECT_EQ(with_footer->type_count, 4);
    EXPECT_STREQ(with_footer->abbrevs + with_footer->types[1].abbrev_index, "TWO");
    auto first_rules = dirty_rules();
    // The reference for the refused rows. It is loaded without the footer because the rows are
    // too; a merged footer would add types that they lack.
    ASSERT_EQ(decode_exact(build_tzif(first_only), first_rules.get(), 0).reason, zone_reason::loaded);

    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = base();
        r.change(zone);
        // Taken after the change, since a change to the description can move the fields whose
        // offsets the row expects.
        const tzif_layout layout = layout_tzif(zone);
        auto rules = dirty_rules();
        const zone_load_result result = decode_exact(build_tzif(zone), rules.get(), 0);
        // A refused second block does not fail the load: the overall reason stays "loaded", and
        // the refusal is told only by the second_ fields.
        ASSERT_EQ(result.reason, zone_reason::loaded);
        if (r.reason == zone_reason::loaded) {
            EXPECT_EQ(result.second_block, data_block::version_two_used);
            // The reference is the same 64-bit data behind a minimal version-1 block. Were
            // anything of ONE or TWO left in the result, the two would differ.
            tzif_description second_only = zone;
            second_only.v1_block = slim_v1_block();
            auto second_rules = dirty_rules();
            decode_exact(build_tzif(second_only), second_rules.get(), 0);
            EXPECT_EQ(rule_set_differences(*second_rules, *rules), "");
            continue;
        }
        EXPECT_EQ(result.second_block, data_block::version_two_refused);
        EXPECT_EQ(result.second_reason, r.reason);
        EXPECT_EQ(result.second_offset, std::int32_t(r.offset(layout)));
        // A fault may lie in the data as well as in the counts, so some of the second block may
        // have been looked at before the refusal. None of it may remain in the rule set.
        EXPECT_EQ(rule_set_differences(*first_rules, *rules), "");
    }
}

// 64-bit times reach before 1901 and past 2106; the range of unsigned
// instants keeps the last change before 1970, at instant 0, and nothing
// after 4294967295. Leap records outside the range go.
TEST(SecondBlock, TimesOutsideTheUnsignedRangeAreCleanedUp) {
    // The transitions are what the 64-bit block holds; times and types are what must be left of
    // them after the clean-up, in the same order.
    struct row {
        const char* name;
        std::vector<ztime::testing::tzif_transition> transitions;
        std::vector<ztime::time_t> times;
        std::vector<int> types;
    };
    // In the first row -100 is the last change before 1970, so it moves to 0 with its type 1 and
    // the two earlier ones go; 4294967295 is the last instant kept, and 4294967296 goes. In the
    // second row the moved change stands before the one already at 0, and both stay. Without a
    // change before 1970 no entry is made up at 0, and with all past the range the list is empty.
    const row rows[] = {
        {"before 1901, before 1970, in range, past 2106",
         {{-5000000000, 1}, {-2000000000, 2}, {-100, 1}, {1000000000, 2}, {4294967295, 1},
          {4294967296, 2}, {9000000000, 1}},
         {0, 1000000000, 4294967295u},
         {1, 2, 1}},
        {"one change before 1970, one at instant 0", {{-1, 2}, {0, 1}, {50, 2}}, {0, 0, 50},
         {2, 1, 2}},
        {"none before 1970", {{0, 2}, {100, 1}}, {0, 100}, {2, 1}},
        {"all before 1970", {{-3000000000, 1}, {-3, 2}}, {0}, {2}},
        {"all past 2106", {{4294967296, 1}, {5000000000, 2}}, {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = slim(new_york());
        zone.transitions = r.transitions;
        // A leap record before 1970 is dropped and not moved to 0 as a transition is. Of these
        // four the first and the last go, and the middle two keep their times and corrections.
        zone.leaps = {{-10, 1}, {78796800, 1}, {4294967295, 2}, {4294967296, 3}};
        auto rules = dirty_rules();
        const zone_load_result result = decode_exact(build_tzif(zone), rules.get(), 0);
        ASSERT_EQ(result.second_block, data_block::version_two_used);
        // Checked before the loop, which runs over the expected times and would otherwise read
        // entries that are not in use.
        ASSERT_EQ(rules->transition_count, int(r.times.size()));
        for (std::size_t k = 0; k < r.times.size(); ++k) {
            EXPECT_EQ(rules->transition_times[k], r.times[k]) << "transition " << k;
            EXPECT_EQ(rules->transition_types[k], r.types[k]) << "transition " << k;
        }
        ASSERT_EQ(rules->leap_count, 2);
        EXPECT_EQ(rules->leaps[0].leap_time, 78796800u);
        EXPECT_EQ(rules->leaps[0].correction, 1);
        EXPECT_EQ(rules->leaps[1].leap_time, 4294967295u);
        EXPECT_EQ(rules->leaps[1].correction, 2);
    }
}

// A leap-second zone whose version-1 block is minimal: the records come from
// the 64-bit block, and the inserted second reads as 23:59:60.
TEST(SecondBlock, SlimLeapSecondZone) {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{0, 0, "UTC"}};
    // Each time counts the leap seconds inserted before it: 94694401 is 94694400, the start of
    // 1973, plus 1, and 126230402 is 126230400, the start of 1974, plus 2.
    zone.leaps = {{78796800, 1}, {94694401, 2}, {126230402, 3}};
    zone.footer = "UTC0";
    auto rules = dirty_rules();
    const zone_load_result result = decode_exact(build_tzif(slim(zone)), rules.get(), 1);
    ASSERT_EQ(result.reason, zone_reason::loaded);
    EXPECT_EQ(result.second_block, data_block::version_two_used);
    ASSERT_EQ(rules->leap_count, 3);
    EXPECT_EQ(rules->leaps[2].leap_time, 126230402u);
    EXPECT_EQ(rules->leaps[2].correction, 3);
    // The zone has no transitions, so its name can be reached only through the default type.
    EXPECT_STREQ(rules->abbrevs + rules->types[rules->default_type].abbrev_index, "UTC");
    struct row {
        ztime::time_t instant;
        // Years count from 1900 and months from 0, as in the C library's tm: 72, 5, 30 is 30 June
        // 1972.
        int year, mon, mday, hour, min, sec;
    };
    // Instants on both sides of an inserted second. At 126230402 two earlier leap seconds are
    // taken off, which gives 126230400, midnight of 1 January 1974; as this is the inserted second
    // itself, it must read as second 60 of the day before. One later, three are taken off and the
    // same midnight is read as such.
    const row rows[] = {
        {78796799, 72, 5, 30, 23, 59, 59},
        {78796800, 72, 5, 30, 23, 59, 60},
        {78796801, 72, 6, 1, 0, 0, 0},
        {126230402, 73, 11, 31, 23, 59, 60},
        {126230403, 74, 0, 1, 0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.instant);
        ztime::tm out{};
        ASSERT_EQ(ztime::split_instant(r.instant, 0, *rules, &out), &out);
        // All six fields are compared as one value, so a failure prints the whole date and time
        // and not just the first field that is wrong.
        EXPECT_EQ((std::vector<int>{out.tm_year, out.tm_mon, out.tm_mday, out.tm_hour,
                                    out.tm_min, out.tm_sec}),
                  (std::vector<int>{r.year, r.mon, r.mday, r.hour, r.min, r.sec}));
    }
}

}  // namespace
