// The rule-set invariant checker that the fuzz targets rely on: it passes
// what the builders make and names each kind of broken record. A checker
// that never fires would let every fuzz run pass.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "platform/environment.h"
#include "posix/posix_state.h"
#include "reader/builtin_posixrules.h"
#include "reader/load_context.h"
#include "support/rules_invariants.h"
#include "zone/zone_rules.h"

namespace {

using ztime::zone_rules;
using ztime::testing::rules_invariant_violation;

zone_rules builtin_rules() {
    zone_rules rules{};
    ztime::zone_load_result result = ztime::load_zone_image(
        ztime::builtin_posixrules, ztime::BUILTIN_POSIXRULES_SIZE, &rules, 0);
    EXPECT_EQ(result.reason, ztime::zone_reason::loaded);
    return rules;
}

TEST(RulesInvariants, HoldForWhatTheBuildersMake) {
    // Against the built-in image: no zone directory is needed for these.
    ::setenv("TZDIR", "/nonexistent-ztime-zone-dir", 1);
    ztime::start_new_run();
    EXPECT_EQ(rules_invariant_violation(builtin_rules()), nullptr);

    struct row {
        const char* text;
        int last_ditch;
    };
    const row rows[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 0},        // expansion to 2106
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 0},  // south: daylight first
        {"EST5EDT", 0},                       // re-timed built-in rules
        {"<+14>-14<+15>,J1/0,J365/23", 0},    // the last year runs past 2106
        {"JST-9", 0},
        {"EST5,M3.2.0,M11.1.0", 0},           // daylight part without a name
        {"GMT", 1},
        {"0123456789012345678901234567890123456789012345678901234567890123", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        zone_rules rules{};
        ASSERT_EQ(ztime::parse_tz_rule(r.text, &rules, r.last_ditch), 0);
        EXPECT_EQ(rules_invariant_violation(rules), nullptr);
    }
}

TEST(RulesInvariants, NameEachBrokenField) {
    struct row {
        const char* expected;
        std::function<void(zone_rules&)> damage;
    };
    const row rows[] = {
        {"leap_count out of range", [](zone_rules& r) { r.leap_count = ztime::MAX_LEAPS + 1; }},
        {"leap_count out of range", [](zone_rules& r) { r.leap_count = -1; }},
        {"transition_count out of range",
         [](zone_rules& r) { r.transition_count = ztime::MAX_TRANSITIONS + 1; }},
        {"type_count out of range", [](zone_rules& r) { r.type_count = 0; }},
        {"type_count out of range", [](zone_rules& r) { r.type_count = ztime::MAX_TYPES + 1; }},
        {"abbrev_length out of range",
         [](zone_rules& r) { r.abbrev_length = ztime::MAX_ABBREV_CHARS + 2; }},
        {"default_type not below type_count", [](zone_rules& r) { r.default_type = r.type_count; }},
        {"default_type not below type_count", [](zone_rules& r) { r.default_type = -1; }},
        {"transition type not below type_count",
         [](zone_rules& r) { r.transition_types[r.transition_count - 1] = 4; }},
        {"is_dst neither 0 nor 1", [](zone_rules& r) { r.types[3].is_dst = 2; }},
        {"is_std neither 0 nor 1", [](zone_rules& r) { r.types[0].is_std = -1; }},
        {"is_ut neither 0 nor 1", [](zone_rules& r) { r.types[1].is_ut = 7; }},
        {"abbrev_index outside abbrevs",
         [](zone_rules& r) { r.types[2].abbrev_index = ztime::MAX_ABBREV_CHARS + 1; }},
        {"abbrev_index outside abbrevs", [](zone_rules& r) { r.types[2].abbrev_index = INT_MIN; }},
        {"abbreviation not NUL-terminated inside abbrevs",
         [](zone_rules& r) { std::memset(r.abbrevs, 'X', sizeof r.abbrevs); }},
        {"transition_times not ascending",
         [](zone_rules& r) { r.transition_times[5] = r.transition_times[4] - 1; }},
    };
    const zone_rules valid = builtin_rules();
    ASSERT_EQ(valid.type_count, 4);
    for (const row& r : rows) {
        SCOPED_TRACE(r.expected);
        zone_rules rules = valid;
        r.damage(rules);
        const char* violation = rules_invariant_violation(rules);
        ASSERT_NE(violation, nullptr);
        EXPECT_STREQ(violation, r.expected);
    }

    // A zone file's times are taken as written: the order check can be left out.
    zone_rules unordered = valid;
    unordered.transition_times[5] = 0;
    EXPECT_EQ(rules_invariant_violation(unordered, false), nullptr);
}

}  // namespace
