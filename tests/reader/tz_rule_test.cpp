// The TZ-string parser: accepted and refused strings, the expansion from
// 1970 to 2106, the re-timing of "posixrules" and the last-ditch form.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "helpers/exact_text.h"
#include "platform/environment.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

using ztime::tz_reason;
using ztime::zone_rules;
using ztime::testing::build_tzif;
using ztime::testing::exact_copy;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

std::string abbrev_of(const zone_rules& rules, int type) {
    return rules.abbrevs + rules.types[type].abbrev_index;
}

// What every built rule set must hold, whatever the text was.
void expect_invariants(const zone_rules& rules) {
    ASSERT_GE(rules.type_count, 1);
    ASSERT_LE(rules.abbrev_length, ztime::MAX_ABBREV_CHARS + 1);
    EXPECT_EQ(rules.abbrevs[rules.abbrev_length - 1], '\0');
    for (int t = 0; t < rules.type_count; ++t) {
        EXPECT_LT(rules.types[t].abbrev_index, rules.abbrev_length) << "type " << t;
    }
    EXPECT_LT(rules.default_type, rules.type_count);
    for (int k = 0; k < rules.transition_count; ++k) {
        EXPECT_LT(rules.transition_types[k], rules.type_count) << "transition " << k;
        if (k > 0) {
            EXPECT_GE(rules.transition_times[k], rules.transition_times[k - 1]) << k;
        }
    }
}

// Each test reads "posixrules" from a scratch zone directory of its own:
// empty, so the built-in rules stand in, unless the test writes one there.
class TzRule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::setenv("TZDIR", zones.path().c_str(), 1), 0);
        ztime::start_new_run();
    }

    scoped_zone_dir zones;
};

// ---- Accepted and refused strings -------------------------------------------------

struct type_row {
    int utc_offset;
    int is_dst;
    const char* abbrev;  // as the zone shows it: cleaned, and cut at 16 bytes
};

struct accepted_row {
    const char* name;
    std::string text;
    int type_count;
    type_row types[2];
    int abbrev_length;
    int transition_count;
    ztime::time_t first;  // checked when there are transitions
    ztime::time_t last;
    int default_type;
};

TEST_F(TzRule, AcceptedStrings) {
    const std::string a25(25, 'A'), b24(24, 'B'), a49(49, 'A'), a50(50, 'A');
    // A built zone shows at most 16 bytes of a name; abbrev_length counts
    // the whole text the string brought.
    const std::string a16(16, 'A'), b16(16, 'B');
    const type_row edt{-14400, 1, "EDT"}, est{-18000, 0, "EST"};
    const accepted_row rows[] = {
        {"offset east", "JST-9", 1, {{32400, 0, "JST"}}, 4, 0, 0, 0, 0},
        {"quoted name", "<+0330>-3:30", 1, {{12600, 0, "+0330"}}, 6, 0, 0, 0, 0},
        {"empty quoted name", "<>0", 1, {{0, 0, ""}}, 1, 0, 0, 0, 0},
        {"plus sign", "UTC+0", 1, {{0, 0, "UTC"}}, 4, 0, 0, 0, 0},
        {"unquoted name keeps : ; < (shown as _)", "A:B;C<5", 1, {{-18000, 0, "A:B_C_"}}, 7, 0, 0, 0, 0},
        {"167 hours", "A167", 1, {{-601200, 0, "A"}}, 2, 0, 0, 0, 0},
        {"59 minutes", "A1:59", 1, {{-7140, 0, "A"}}, 2, 0, 0, 0, 0},
        {"60 seconds", "A1:00:60", 1, {{-3660, 0, "A"}}, 2, 0, 0, 0, 0},
        {"widest offset", "A-167:59:60", 1, {{604800, 0, "A"}}, 2, 0, 0, 0, 0},
        {"50-character name alone", a50 + "0", 1, {{0, 0, a16.c_str()}}, 51, 0, 0, 0, 0},
        {"rules from 1970 to 2105", "EST5EDT,M3.2.0,M11.1.0", 2, {edt, est}, 8, 272, 5727600,
         4286498400, 1},
        // America/Nuuk's footer: the change at 23:00 the evening before.
        {"signed rule times", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 2,
         {{-3600, 1, "-01"}, {-7200, 0, "-02"}}, 8, 272, 7520400, 4285875600, 1},
        {"';' after an offset", "EST5EDT4;M3.2.0,M11.1.0", 2, {edt, est}, 8, 272, 5727600,
         4286498400, 1},
        {"';' after a quoted name", "<EST>5<EDT>;M3.2.0,M11.1.0", 2, {edt, est}, 8, 272, 5727600,
         4286498400, 1},
        {"signs and times", "EST+5EDT+4,M3.2.0/2,M11.1.0/02:00:00", 2, {edt, est}, 8, 272,
         5727600, 4286498400, 1},
        {"the default rule spelled out", "EST5EDT,M4.1.0,M10.5.0", 2, {edt, est}, 8, 272, 8146800,
         4285893600, 1},
        {"daylight part without a name", "EST5,M3.2.0,M11.1.0", 2, {{-14400, 1, ""}, est}, 5, 272,
         5727600, 4286498400, 1},
        {"empty quoted daylight name", "EST5<>,M3.2.0,M11.1.0", 2, {{-14400, 1, ""}, est}, 5, 272,
         5727600, 4286498400, 1},
        // Daylight time before the first transition: the year begins in it.
        {"south of the equator", "AEST-10AEDT,M10.1.0,M4.1.0/3", 2,
         {{39600, 1, "AEDT"}, {36000, 0, "AEST"}}, 10, 272, 8092800, 4284028800, 0},
        // 1970's start falls before instant 0; both 2106 instants still fit.
        {"held at 0, 2106 kept", "XXX-14YYY,J1/0,J2", 2, {{54000, 1, "YYY"}, {50400, 0, "XXX"}},
         8, 274, 0, 4291786800, 1},
        // Each year's start lies before the previous year's end.
        {"held at the previous", "XXX0YYY,J1/0,J365/167", 2, {{3600, 1, "YYY"}, {0, 0, "XXX"}},
         8, 273, 0, 4292258400, 1},
        {"25 and 24 characters", a25 + "5" + b24 + ",M3.2.0,M11.1.0", 2,
         {{-14400, 1, b16.c_str()}, {-18000, 0, a16.c_str()}}, 51, 272, 5727600, 4286498400, 1},
        {"49 characters and no daylight name", a49 + "5,M3.2.0,M11.1.0", 2,
         {{-14400, 1, ""}, {-18000, 0, a16.c_str()}}, 51, 272, 5727600, 4286498400, 1},
    };
    for (const accepted_row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + ": " + r.text);
        auto text = exact_copy(r.text);
        zone_rules rules{};
        const ztime::tz_parse_result result = ztime::parse_tz_rule_explained(text.get(), &rules, 0);
        ASSERT_EQ(result.reason, tz_reason::accepted) << "at " << result.position;
        EXPECT_EQ(result.position, std::ptrdiff_t(r.text.size()));
        EXPECT_EQ(ztime::parse_tz_rule(text.get(), &rules, 0), 0);
        expect_invariants(rules);
        ASSERT_EQ(rules.type_count, r.type_count);
        for (int t = 0; t < r.type_count; ++t) {
            SCOPED_TRACE("type " + std::to_string(t));
            EXPECT_EQ(rules.types[t].utc_offset, r.types[t].utc_offset);
            EXPECT_EQ(rules.types[t].is_dst, r.types[t].is_dst);
            EXPECT_EQ(abbrev_of(rules, t), r.types[t].abbrev);
            EXPECT_EQ(rules.types[t].is_std, 0);
            EXPECT_EQ(rules.types[t].is_ut, 0);
        }
        EXPECT_EQ(rules.abbrev_length, r.abbrev_length);
        EXPECT_EQ(rules.default_type, r.default_type);
        EXPECT_EQ(rules.leap_count, 0);
        ASSERT_EQ(rules.transition_count, r.transition_count);
        if (r.transition_count == 0) continue;
        EXPECT_EQ(rules.transition_times[0], r.first);
        EXPECT_EQ(rules.transition_times[r.transition_count - 1], r.last);
        // Expansion: the types alternate, the first year's order deciding.
        const int first_type = r.default_type == 0 ? 1 : 0;
        for (int k = 0; k < r.transition_count; ++k) {
            EXPECT_EQ(rules.transition_types[k], k % 2 == 0 ? first_type : 1 - first_type) << k;
        }
    }
}

TEST_F(TzRule, SecondTransitionsOfTheTable) {
    // The two of 1970 that the table's first and last do not show.
    zone_rules rules{};
    ASSERT_EQ(ztime::parse_tz_rule("EST5EDT,M3.2.0,M11.1.0", &rules, 0), 0);
    EXPECT_EQ(rules.transition_times[1], 26287200u);  // 1970-11-01 06:00:00 UTC
    ASSERT_EQ(ztime::parse_tz_rule("AEST-10AEDT,M10.1.0,M4.1.0/3", &rules, 0), 0);
    EXPECT_EQ(rules.transition_times[1], 23817600u);  // 1970-10-03 16:00:00 UTC
    ASSERT_EQ(ztime::parse_tz_rule("XXX0YYY,J1/0,J365/167", &rules, 0), 0);
    EXPECT_EQ(rules.transition_times[1], 32047200u);
    EXPECT_EQ(rules.transition_times[2], 32047200u);  // 1971's start, held
}

TEST_F(TzRule, RefusedStrings) {
    struct row {
        std::string text;
        tz_reason reason;
        std::ptrdiff_t position;
    };
    const std::string a25(25, 'A'), a26(26, 'A'), b24(24, 'B'), a50(50, 'A'), a51(51, 'A');
    const row rows[] = {
        {"EST", tz_reason::missing_std_offset, 3},
        {"", tz_reason::missing_std_offset, 0},
        {"<EST>", tz_reason::missing_std_offset, 5},
        {"<EST", tz_reason::unterminated_std_name, 0},
        {"<", tz_reason::unterminated_std_name, 0},
        {"EST168", tz_reason::bad_std_offset, 3},
        {"EST5:60", tz_reason::bad_std_offset, 3},
        {"EST5:00:61", tz_reason::bad_std_offset, 3},
        {"EST5:", tz_reason::bad_std_offset, 3},
        {"EST-", tz_reason::bad_std_offset, 3},
        {"EST5<EDT", tz_reason::unterminated_dst_name, 4},
        {"EST5EDT168,M3.2.0,M11.1.0", tz_reason::bad_dst_offset, 7},
        {"EST5EDT-", tz_reason::bad_dst_offset, 7},
        {"EST5EDT4x", tz_reason::junk_after_dst_offset, 8},
        // The ';' belongs to the name "EDT;M"; its offset 3 meets the '.'.
        {"EST5EDT;M3.2.0,M11.1.0", tz_reason::junk_after_dst_offset, 10},
        {"EST5EDT,M3.2.0", tz_reason::missing_end_date, 14},
        {"EST5EDT,M3.2.0;M11.1.0", tz_reason::missing_end_date, 14},
        {"EST5EDT,M3.2.0,M11.1.0x", tz_reason::junk_after_end_date, 22},
        {"EST5EDT,M3.2.0,M11.1.0,", tz_reason::junk_after_end_date, 22},
        {"EST5EDT,", tz_reason::bad_start_date, 8},
        {"EST5EDT,M13.1.0,M11.1.0", tz_reason::bad_start_date, 8},
        {"EST5EDT,M3.6.0,M11.1.0", tz_reason::bad_start_date, 8},
        {"EST5EDT,M3.2.7,M11.1.0", tz_reason::bad_start_date, 8},
        {"EST5EDT,M3.2,M11.1.0", tz_reason::bad_start_date, 8},
        {"EST5EDT,J0,J365", tz_reason::bad_start_date, 8},
        {"EST5EDT,366,0", tz_reason::bad_start_date, 8},
        {"EST5EDT,X1,J2", tz_reason::bad_start_date, 8},
        {"EST5EDT,M3.2.0/168,M11.1.0", tz_reason::bad_start_date, 8},
        {"EST5EDT,M3.2.0/-168,M11.1.0", tz_reason::bad_start_date, 8},
        {"EST5EDT,J1,J366", tz_reason::bad_end_date, 11},
        {"EST5EDT,M3.2.0,", tz_reason::bad_end_date, 15},
        {a26 + "5" + b24 + ",M3.2.0,M11.1.0", tz_reason::names_too_long, 66},
        {a26 + "5" + b24, tz_reason::names_too_long, 51},  // re-timing "posixrules"
        {a50 + "5<>,M3.2.0,M11.1.0", tz_reason::names_too_long, 68},
        {a51 + "0", tz_reason::names_too_long, 52},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        auto text = exact_copy(r.text);
        zone_rules rules;
        std::memset(&rules, 0x5a, sizeof rules);
        const ztime::tz_parse_result result = ztime::parse_tz_rule_explained(text.get(), &rules, 0);
        EXPECT_EQ(result.reason, r.reason);
        EXPECT_EQ(result.position, r.position);
        // The standard part is checked before "posixrules" is loaded.
        const bool refused_in_standard_part = r.reason == tz_reason::missing_std_offset ||
                                              r.reason == tz_reason::unterminated_std_name ||
                                              r.reason == tz_reason::bad_std_offset;
        if (refused_in_standard_part) {
            zone_rules untouched;
            std::memset(&untouched, 0x5a, sizeof untouched);
            EXPECT_EQ(std::memcmp(&rules, &untouched, sizeof rules), 0) << "rules were written";
        }
        EXPECT_EQ(ztime::parse_tz_rule(text.get(), &rules, 0), -1);
    }
}

TEST_F(TzRule, LastDitchTakesTheWholeText) {
    struct row {
        std::string text;
        std::size_t length;  // of the name kept
        std::string shown;   // what the zone shows of it: cleaned, cut at 16 bytes
    };
    const std::string sixty = "0123456789abcdefghijABCDEFGHIJ0123456789abcdefghijKLMNOPQRST";
    const row rows[] = {
        {"GMT", 3, "GMT"},
        {sixty, 50, sixty.substr(0, 16)},
        {"EST5EDT,M3.2.0,M11.1.0", 22, "EST5EDT_M3.2.0_M"},  // never read as a rule
        {"<bad", 4, "_bad"},
        {"", 0, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        auto text = exact_copy(r.text);
        zone_rules rules{};
        EXPECT_EQ(ztime::parse_tz_rule(text.get(), &rules, 1), 0);
        expect_invariants(rules);
        ASSERT_EQ(rules.type_count, 1);
        EXPECT_EQ(rules.types[0].utc_offset, 0);
        EXPECT_EQ(rules.types[0].is_dst, 0);
        EXPECT_EQ(abbrev_of(rules, 0), r.shown);
        EXPECT_EQ(rules.abbrev_length, int(r.length) + 1);
        EXPECT_EQ(rules.transition_count, 0);
        EXPECT_EQ(rules.default_type, 0);
        EXPECT_EQ(rules.leap_count, 0);
    }
}

// The record builds the right default type; localtime shows what it means.
TEST_F(TzRule, SouthernRuleReadsDaylightTimeBeforeItsFirstTransition) {
    struct row {
        const char* tz;
        ztime::time_t instant;
        const char* abbrev;
        int hour;
    };
    const row rows[] = {
        {"TZ=AEST-10AEDT,M10.1.0/2,M4.1.0/3", 0, "AEDT", 11},
        {"TZ=AEST-10AEDT,M10.1.0/2,M4.1.0/3", 8092799, "AEDT", 2},
        {"TZ=AEST-10AEDT,M10.1.0/2,M4.1.0/3", 8092800, "AEST", 2},
        {"TZ=EST5EDT,M3.2.0/2,M11.1.0/2", 0, "EST", 19},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.tz) + " at " + std::to_string(r.instant));
        ASSERT_EQ(ztime::putenv(r.tz), 0);
        const ztime::tm* local = ztime::localtime(&r.instant);
        ASSERT_NE(local, nullptr);
        EXPECT_STREQ(local->tm_zone_name, r.abbrev);
        EXPECT_EQ(local->tm_hour, r.hour);
    }
    ztime::putenv("TZ");
}

// ---- "posixrules": re-timing and leap records -------------------------------------

void expect_types(const zone_rules& rules, const type_row (&types)[2]) {
    ASSERT_EQ(rules.type_count, 2);
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE("type " + std::to_string(t));
        EXPECT_EQ(rules.types[t].utc_offset, types[t].utc_offset);
        EXPECT_EQ(rules.types[t].is_dst, types[t].is_dst);
        EXPECT_EQ(abbrev_of(rules, t), types[t].abbrev);
    }
}

TEST_F(TzRule, RetimesTheBuiltinRules) {
    zone_rules builtin{};
    ASSERT_EQ(ztime::load_zone_file("posixrules", &builtin, 0), 0);
    ASSERT_EQ(builtin.transition_count, 137);
    struct row {
        const char* text;
        int shift;  // seconds later than the built-in instants
        type_row types[2];
    };
    const row rows[] = {
        {"EST5EDT", 0, {{-18000, 0, "EST"}, {-14400, 1, "EDT"}}},
        {"EST5EDT4", 0, {{-18000, 0, "EST"}, {-14400, 1, "EDT"}}},
        {"CST6CDT", 3600, {{-21600, 0, "CST"}, {-18000, 1, "CDT"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        zone_rules rules{};
        ASSERT_EQ(ztime::parse_tz_rule(r.text, &rules, 0), 0);
        expect_invariants(rules);
        expect_types(rules, r.types);
        EXPECT_EQ(rules.default_type, 0);
        EXPECT_EQ(rules.abbrev_length, 8);
        EXPECT_EQ(rules.leap_count, 0);
        ASSERT_EQ(rules.transition_count, 137);
        for (int k = 0; k < 137; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(rules.transition_times[k], builtin.transition_times[k] + ztime::time_t(r.shift));
            EXPECT_EQ(rules.transition_types[k], builtin.types[builtin.transition_types[k]].is_dst);
        }
        EXPECT_EQ(rules.transition_times[1], 9961200u + ztime::time_t(r.shift));
        EXPECT_EQ(rules.transition_times[136], 2140668000u + ztime::time_t(r.shift));
    }
}

// A "posixrules" whose standard offset changes from EST to CST part way,
// with a transition given in UT and two leap records.
tzif_description posixrules_fixture() {
    tzif_description zone;
    zone.types = {{-14400, 1, "EDT"}, {-18000, 0, "EST"}, {-21600, 0, "CST"}, {-14400, 1, "UDT"}};
    zone.transitions = {{0, 1},        {10000000, 0}, {20000000, 1}, {20001000, 3},
                        {40000000, 2}, {50000000, 0}, {60000000, 2}};
    zone.is_std = {0, 0, 0, 1};
    zone.is_ut = {0, 0, 0, 1};
    zone.leaps = {{78796800, 1}, {94694401, 2}};
    return zone;
}

TEST_F(TzRule, RetimesAFixturePosixrulesAndTakesItsLeaps) {
    zones.write("posixrules", build_tzif(posixrules_fixture()));
    struct row {
        const char* text;
        ztime::time_t times[7];
    };
    const row rows[] = {
        // The clocks agree until the fixture moves to CST; after that its
        // transitions come an hour earlier on the string's clock.
        {"EST5EDT", {0, 10000000, 20000000, 20001000, 40000000, 49996400, 59996400}},
        // One hour later, except the UT transition, which is then held at
        // the one before it.
        {"CST6CDT", {3600, 10003600, 20003600, 20003600, 40003600, 50000000, 60000000}},
        // East of the fixture: instant 0 moves below 0 and is held there.
        {"CET-1CEST", {0, 9978400, 19978400, 20001000, 39978400, 49974800, 59974800}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        zone_rules rules{};
        ASSERT_EQ(ztime::parse_tz_rule(r.text, &rules, 0), 0);
        expect_invariants(rules);
        ASSERT_EQ(rules.transition_count, 7);
        const unsigned char kinds[7] = {0, 1, 0, 1, 0, 1, 0};
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(rules.transition_times[k], r.times[k]) << k;
            EXPECT_EQ(rules.transition_types[k], kinds[k]) << k;
        }
        EXPECT_EQ(rules.default_type, 0);
        ASSERT_EQ(rules.leap_count, 2);
        EXPECT_EQ(rules.leaps[0].leap_time, 78796800u);
        EXPECT_EQ(rules.leaps[0].correction, 1);
        EXPECT_EQ(rules.leaps[1].leap_time, 94694401u);
        EXPECT_EQ(rules.leaps[1].correction, 2);
    }
    // Every form takes the leap records, not only the re-timing.
    for (const char* text : {"JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(text);
        zone_rules rules{};
        ASSERT_EQ(ztime::parse_tz_rule(text, &rules, 0), 0);
        EXPECT_EQ(rules.leap_count, 2);
    }
    zone_rules rules{};
    ASSERT_EQ(ztime::parse_tz_rule("GMT", &rules, 1), 0);
    EXPECT_EQ(rules.leap_count, 2);
    EXPECT_STREQ(rules.abbrevs, "GMT");
}

// A "posixrules" that exists but is refused: the built-in rules do not stand
// in, so a daylight name without rules takes ",M4.1.0,M10.5.0".
TEST_F(TzRule, UnloadablePosixrulesGivesTheDefaultRule) {
    tzif_description corrupt;
    corrupt.types = {{0, 0, "XXX"}};
    corrupt.leaps = {{78796800, 1}, {94694401, 2}, {126230402, 3}};
    corrupt.v1_counts.typecnt = 0;  // refused after its leap count was stored
    zones.write("posixrules", build_tzif(corrupt));
    zone_rules probe{};
    ASSERT_NE(ztime::load_zone_file("posixrules", &probe, 0), 0);

    zone_rules rules{};
    ASSERT_EQ(ztime::parse_tz_rule("EST5EDT", &rules, 0), 0);
    expect_invariants(rules);
    expect_types(rules, {{-14400, 1, "EDT"}, {-18000, 0, "EST"}});
    EXPECT_EQ(rules.default_type, 1);
    EXPECT_EQ(rules.leap_count, 0);
    ASSERT_EQ(rules.transition_count, 272);
    EXPECT_EQ(rules.transition_times[0], 8146800u);   // 1970-04-05 07:00:00 UTC
    EXPECT_EQ(rules.transition_times[1], 25682400u);  // 1970-10-25 06:00:00 UTC
    EXPECT_EQ(rules.transition_times[271], 4285893600u);

    for (const char* text : {"JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(ztime::parse_tz_rule(text, &rules, 0), 0);
        EXPECT_EQ(rules.leap_count, 0);
    }
    ASSERT_EQ(ztime::parse_tz_rule("GMT", &rules, 1), 0);
    EXPECT_EQ(rules.leap_count, 0);
}

}  // namespace
