// Zone selection: which zone tzset builds from TZ, when it builds nothing,
// the fallbacks to UTC, and the names it publishes in tzname.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "support/tzif_writer.h"
#include "zone/zone_rules.h"

namespace {

using ztime::zone_event_kind;
using ztime::zone_rules;
using ztime::testing::build_tzif;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tzif_description;

struct seen_event {
    zone_event_kind kind;
    std::string text;
    ztime::zone_reason load;
};

std::vector<seen_event> events;

void record_event(const ztime::zone_event& event) {
    events.push_back({event.kind, event.text ? event.text : "", event.load.reason});
}

int count_events(zone_event_kind kind) {
    int count = 0;
    for (const seen_event& event : events) count += event.kind == kind;
    return count;
}

bool parsed_as_tz_string(const std::string& text) {
    for (const seen_event& event : events) {
        if (event.kind == zone_event_kind::tz_string && event.text == text) return true;
    }
    return false;
}

// The bytes of local_rules, padding and all: a rebuild from the same source
// writes the same fields, so an unchanged snapshot shows nothing was read.
std::vector<unsigned char> snapshot_local_rules() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&ztime::local_rules);
    return std::vector<unsigned char>(bytes, bytes + sizeof ztime::local_rules);
}

// The selection state of program start: nothing selected, the empty cache,
// the all-zero rule set and tzname on the placeholder. Each test starts from
// it, so the binary also passes when it runs whole in one process.
void forget_selection() {
    std::memset(&ztime::local_rules, 0, sizeof ztime::local_rules);
    ztime::local_source = 0;
    ztime::tz_value_cache[0] = '\0';
    ztime::tzname[0] = ztime::placeholder_abbrev;
    ztime::tzname[1] = ztime::placeholder_abbrev;
}

tzif_description zone_of(std::vector<ztime::testing::tzif_type> types,
                         std::vector<ztime::testing::tzif_transition> transitions = {}) {
    tzif_description zone;
    zone.types = std::move(types);
    zone.transitions = std::move(transitions);
    return zone;
}

// A daylight-saving fixture with names of its own, so that a reload from it
// is told apart from every built-in or parsed zone.
tzif_description fixture_zone(const char* standard, const char* daylight) {
    return zone_of({{-18000, 0, standard}, {-14400, 1, daylight}},
                   {{0, 0}, {1000000, 1}, {2000000, 0}});
}

class ZoneSelect : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::setenv("TZDIR", zones.path().c_str(), 1), 0);
        ASSERT_EQ(::setenv("ZTDIR", zones.path().c_str(), 1), 0);
        ztime::start_new_run();
        ASSERT_EQ(ztime::putenv("TZ"), 0);
        forget_selection();
        watch_events();
    }

    void TearDown() override {
        ztime::zone_events = nullptr;
        ztime::putenv("TZ");
        ::unsetenv("ZTDIR");
    }

    // Records the events of the selections that follow, from an empty list.
    void watch_events() {
        events.clear();
        ztime::zone_events = record_event;
    }

    void set_tz(const std::string& value) { ASSERT_EQ(ztime::putenv(("TZ=" + value).c_str()), 0); }

    scoped_zone_dir zones;
};

// ---- Before any selection ---------------------------------------------------------

TEST(ZoneSelectStart, TznameIsThePlaceholderBeforeTheFirstSelection) {
    if (ztime::local_rules.type_count != 0) {
        GTEST_SKIP() << "a zone was selected earlier in this process";
    }
    EXPECT_EQ(ztime::tzname[0], ztime::placeholder_abbrev);
    EXPECT_EQ(ztime::tzname[1], ztime::placeholder_abbrev);
    EXPECT_STREQ(ztime::tzname[0], "   ");
    EXPECT_STREQ(ztime::tzname[1], "   ");
    EXPECT_EQ(ztime::local_source, 0);
}

// ---- The state table -----------------------------------------------------------------

TEST_F(ZoneSelect, UnsetTzSelectsTheDefaultZoneOnce) {
    zones.write("etc/localtime", build_tzif(fixture_zone("DFS", "DFD")));
    ztime::tzset_if_changed();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, zone_event_kind::default_zone);
    EXPECT_EQ(events[1].kind, zone_event_kind::file_load);
    EXPECT_EQ(events[1].text, "/dev/env/ZTDIR/etc/localtime");
    EXPECT_EQ(events[1].load, ztime::zone_reason::loaded);
    EXPECT_STREQ(ztime::tzname[0], "DFS");
    EXPECT_STREQ(ztime::tzname[1], "DFD");
    EXPECT_EQ(ztime::local_source, 1);
    EXPECT_STREQ(ztime::tz_value_cache, "");
    const std::vector<unsigned char> default_zone = snapshot_local_rules();

    // Another variable changes and the default zone file is replaced: TZ is
    // still unset, so nothing is read again, by either form of tzset.
    zones.write("etc/localtime", build_tzif(fixture_zone("NEW", "NDT")));
    ASSERT_EQ(ztime::putenv("ZTIME_TEST_OTHER=1"), 0);
    watch_events();
    ztime::tzset_if_changed();
    ztime::tzset();
    EXPECT_EQ(count_events(zone_event_kind::unchanged_unset), 2);
    EXPECT_EQ(count_events(zone_event_kind::file_load), 0);
    EXPECT_EQ(snapshot_local_rules(), default_zone);

    // The empty value equals the empty cache the default zone left.
    set_tz("");
    watch_events();
    ztime::tzset_if_changed();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(count_events(zone_event_kind::cached), 1);
    EXPECT_EQ(snapshot_local_rules(), default_zone);
    EXPECT_STREQ(ztime::tzname[0], "DFS");
    ztime::putenv("ZTIME_TEST_OTHER");
}

TEST_F(ZoneSelect, MissingDefaultZoneIsUtc) {
    ztime::tzset();
    EXPECT_EQ(count_events(zone_event_kind::default_zone), 1);
    EXPECT_EQ(count_events(zone_event_kind::utc_fallback), 1);
    ASSERT_EQ(ztime::local_rules.type_count, 1);
    EXPECT_EQ(ztime::local_rules.types[0].utc_offset, 0);
    EXPECT_STREQ(ztime::tzname[0], "GMT");
    EXPECT_EQ(ztime::local_source, 1);
}

// The cached value is compared byte for byte: only the same value again
// rebuilds and publishes nothing; any other difference rebuilds, letter case
// included (on a file system that tells case apart, ":case/ZONE" is
// another file).
TEST_F(ZoneSelect, CachedValueIsComparedByteForByte) {
    struct row {
        const char* first;
        const char* second;
        bool same;
    };
    const row rows[] = {
        {":Case/Zone", ":Case/Zone", true},
        {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0", true},
        {":Case/Zone", ":case/ZONE", false},
        {"est5edt,m3.2.0,m11.1.0", "EST5EDT,M3.2.0,M11.1.0", false},
        {"<@>5", "<`>5", false},
        {"<[>5", "<{>5", false},
        {"<\xC9>5", "<\xE9>5", false},
        {"JST-9", "JST-9 ", false},
        {":Case/Zone", ":Case/Zone/", false},
    };
    zones.write("Case/Zone", build_tzif(fixture_zone("CSS", "CSD")));
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.first) + " then " + r.second);
        forget_selection();
        set_tz(r.first);
        ztime::tzset();
        const std::vector<unsigned char> built = snapshot_local_rules();
        char sentinel[] = "sentinel";
        ztime::tzname[0] = sentinel;

        set_tz(r.second);
        watch_events();
        // The full tzset: an unchanged value leaves the counter where it is.
        ztime::tzset();
        EXPECT_STREQ(ztime::tz_value_cache, r.second);
        if (r.same) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].kind, zone_event_kind::cached);
            EXPECT_EQ(ztime::tzname[0], sentinel) << "published again";
            EXPECT_EQ(snapshot_local_rules(), built);
        } else {
            EXPECT_EQ(count_events(zone_event_kind::cached), 0);
            EXPECT_GE(count_events(zone_event_kind::file_load), 1);
            EXPECT_NE(ztime::tzname[0], sentinel);
        }
    }
}

// A name in the wrong letter case falls back to UTC, and the right name
// after it is selected afresh, whether the change comes through putenv and
// the next localtime, or through the host's setenv and tzset.
TEST_F(ZoneSelect, ZoneNameInTheWrongCaseDoesNotStick) {
    zones.write("America/New_York", build_tzif(fixture_zone("NYS", "NYD")));
    struct row {
        const char* name;
        bool through_host;
    };
    const row rows[] = {{"putenv, then localtime", false}, {"setenv, then tzset", true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        forget_selection();
        set_tz(":america/new_york");
        watch_events();
        ztime::tzset();
        EXPECT_EQ(count_events(zone_event_kind::utc_fallback), 1);
        const ztime::time_t instant = 1500000;  // in the fixture's daylight time
        ztime::tm reading{};
        ASSERT_NE(ztime::localtime_r(&instant, &reading), nullptr);
        EXPECT_EQ(reading.tm_utc_offset, 0);

        watch_events();
        if (r.through_host) {
            ASSERT_EQ(::setenv("TZ", ":America/New_York", 1), 0);
            ztime::tzset();
        } else {
            set_tz(":America/New_York");
        }
        const ztime::tm* local = ztime::localtime(&instant);
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(count_events(zone_event_kind::cached), 0);
        EXPECT_EQ(count_events(zone_event_kind::utc_fallback), 0);
        EXPECT_EQ(local->tm_utc_offset, -14400);
        EXPECT_STREQ(local->tm_zone_name, "NYD");
        EXPECT_STREQ(ztime::tzname[0], "NYS");
        EXPECT_STREQ(ztime::tzname[1], "NYD");
        EXPECT_STREQ(ztime::tz_value_cache, ":America/New_York");
    }
}

TEST_F(ZoneSelect, RemovingTzKeepsTheZoneInForce) {
    set_tz("EST5EDT");
    ztime::tzset();
    ASSERT_EQ(ztime::local_rules.transition_count, 137);  // the built-in rules, re-timed
    const std::vector<unsigned char> est5edt = snapshot_local_rules();

    ASSERT_EQ(ztime::putenv("TZ"), 0);
    watch_events();
    ztime::tzset_if_changed();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(count_events(zone_event_kind::unchanged_unset), 1);
    EXPECT_EQ(snapshot_local_rules(), est5edt);
    EXPECT_STREQ(ztime::tz_value_cache, "EST5EDT");
    const ztime::time_t july_2013 = 1372780800;
    EXPECT_STREQ(ztime::localtime(&july_2013)->tm_zone_name, "EDT");
}

// A value of up to 255 characters is cached; a longer one is rebuilt at
// every selection, changed environment or not.
TEST_F(ZoneSelect, ValuesOfUpTo255CharactersAreCached) {
    // Leading zeros make an offset of any length: these read as EST5EDT.
    const auto padded = [](std::size_t length) {
        const std::string rule = "5EDT,M3.2.0,M11.1.0";
        return "EST" + std::string(length - 3 - rule.size(), '0') + rule;
    };
    const std::string cached = padded(255);
    set_tz(cached);
    ztime::tzset();
    EXPECT_EQ(ztime::local_source, 1);
    EXPECT_EQ(ztime::tz_value_cache, cached);
    EXPECT_STREQ(ztime::tzname[1], "EDT");
    watch_events();
    ztime::tzset_if_changed();
    EXPECT_TRUE(events.empty());  // the one-comparison return
    ztime::tzset();
    EXPECT_EQ(count_events(zone_event_kind::cached), 1);

    const std::string too_long = padded(256);
    set_tz(too_long);
    watch_events();
    ztime::tzset_if_changed();
    EXPECT_TRUE(parsed_as_tz_string(too_long));
    EXPECT_STREQ(ztime::tzname[1], "EDT");
    EXPECT_EQ(ztime::local_source, 0);
    EXPECT_EQ(ztime::tz_value_cache, cached) << "the cache keeps the value before";
    for (int call = 0; call < 2; ++call) {
        watch_events();
        ztime::tzset_if_changed();  // nothing changed, yet it reads TZ again
        EXPECT_TRUE(parsed_as_tz_string(too_long)) << "call " << call;
    }

    // The stale cache is not trusted while nothing is tied to it.
    set_tz(cached);
    watch_events();
    ztime::tzset_if_changed();
    EXPECT_EQ(count_events(zone_event_kind::cached), 0);
    EXPECT_TRUE(parsed_as_tz_string(cached));
    EXPECT_EQ(ztime::local_source, 1);
}

// ---- Fallbacks -----------------------------------------------------------------------

TEST_F(ZoneSelect, ColonValueIsNeverReadAsTzString) {
    struct row {
        const char* value;
        bool parsed;
        int utc_offset;
    };
    const row rows[] = {
        {":Nowhere/Zone", false, 0},
        {":EST5EDT", false, 0},
        {"EST5EDT", true, -18000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        forget_selection();
        set_tz(r.value);
        watch_events();
        ztime::tzset();
        EXPECT_GE(count_events(zone_event_kind::file_load), 1);
        EXPECT_EQ(parsed_as_tz_string(r.value), r.parsed);
        EXPECT_EQ(count_events(zone_event_kind::utc_fallback), r.parsed ? 0 : 1);
        EXPECT_EQ(ztime::local_rules.types[ztime::local_rules.default_type].utc_offset,
                  r.utc_offset);
        EXPECT_STREQ(ztime::tzname[0], r.parsed ? "EST" : "GMT");
    }
}

// Built directly: no "GMT" file is read and its leap records do not count.
TEST_F(ZoneSelect, EmptyValueIsUtcWithoutAFile) {
    tzif_description gmt = zone_of({{0, 0, "GMT"}});
    gmt.leaps = {{78796800, 1}};
    zones.write("GMT", build_tzif(gmt));
    set_tz("");
    ztime::tzset();
    EXPECT_EQ(count_events(zone_event_kind::empty_value), 1);
    EXPECT_EQ(count_events(zone_event_kind::file_load), 0);
    const zone_rules& rules = ztime::local_rules;
    EXPECT_EQ(rules.leap_count, 0);
    EXPECT_EQ(rules.transition_count, 0);
    ASSERT_EQ(rules.type_count, 1);
    EXPECT_EQ(rules.types[0].utc_offset, 0);
    EXPECT_EQ(rules.types[0].is_dst, 0);
    EXPECT_EQ(rules.abbrev_length, 4);
    EXPECT_EQ(rules.default_type, 0);
    EXPECT_STREQ(ztime::tzname[0], "GMT");
    EXPECT_EQ(ztime::tzname[1], ztime::placeholder_abbrev);
    EXPECT_EQ(ztime::local_source, 1);
}

TEST_F(ZoneSelect, FallbackChain) {
    tzif_description gmt = zone_of({{0, 0, "GMT"}});
    gmt.leaps = {{78796800, 1}, {94694401, 2}};
    tzif_description posixrules = fixture_zone("EST", "EDT");
    posixrules.leaps = {{78796800, 1}};
    struct row {
        const char* name;
        const char* value;
        bool value_file;  // a zone file named after the value
        bool gmt_file;
        bool posixrules_file;
        const char* standard;
        int leap_count;
        bool utc;
    };
    const row rows[] = {
        {"a zone file wins over the TZ string", "EST5EDT", true, false, false, "FIL", 0, false},
        {"a TZ string", "EST5EDT,M3.2.0,M11.1.0", false, false, false, "EST", 0, false},
        {"the zone file GMT", "Not a zone", false, true, true, "GMT", 2, true},
        {"last ditch, leaps of posixrules", "Not a zone", false, false, true, "GMT", 1, true},
        {"last ditch alone", "Not a zone", false, false, false, "GMT", 0, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scoped_zone_dir dir;
        if (r.value_file) dir.write(r.value, build_tzif(fixture_zone("FIL", "FDT")));
        if (r.gmt_file) dir.write("GMT", build_tzif(gmt));
        if (r.posixrules_file) dir.write("posixrules", build_tzif(posixrules));
        ASSERT_EQ(::setenv("TZDIR", dir.path().c_str(), 1), 0);
        ztime::start_new_run();
        forget_selection();
        set_tz(r.value);
        watch_events();
        ztime::tzset();
        EXPECT_STREQ(ztime::tzname[0], r.standard);
        EXPECT_EQ(ztime::local_rules.leap_count, r.leap_count);
        EXPECT_EQ(count_events(zone_event_kind::utc_fallback), r.utc ? 1 : 0);
        EXPECT_EQ(parsed_as_tz_string(r.value), !r.value_file);
        if (r.utc) {
            EXPECT_EQ(ztime::local_rules.transition_count, 0);
            EXPECT_EQ(ztime::local_rules.types[0].utc_offset, 0);
            EXPECT_EQ(parsed_as_tz_string("GMT"), !r.gmt_file) << "the last-ditch parse";
        }
    }
}

// ---- Publication ---------------------------------------------------------------------

TEST_F(ZoneSelect, PublishedNames) {
    struct row {
        const char* name;
        tzif_description zone;
        const char* standard;
        const char* daylight;  // null: the placeholder
    };
    const row rows[] = {
        {"last transition brings EST", zone_of({{-14400, 1, "EDT"}, {-18000, 0, "EST"}},
                                               {{0, 0}, {100, 1}, {200, 0}, {300, 1}}),
         "EST", "EDT"},
        {"the last transition to each kind, not the last type",
         zone_of({{-18000, 0, "EST"}, {-14400, 1, "EDT"}, {-14400, 1, "EWT"}, {-21600, 0, "XST"}},
                 {{0, 2}, {100, 0}, {200, 1}, {300, 0}}),
         "EST", "EDT"},
        {"a kind no transition brings keeps its last type",
         zone_of({{-18000, 0, "EST"}, {-14400, 1, "ADT"}, {-14400, 1, "BDT"}}, {{0, 0}}),
         "EST", "BDT"},
        {"standard time only", zone_of({{-17762, 0, "LMT"}, {-18000, 0, "EST"}}, {{0, 1}}), "EST",
         nullptr},
        {"no transitions", zone_of({{0, 0, "AAA"}, {3600, 0, "BBB"}}), "BBB", nullptr},
    };
    int zone_number = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string name = "Published/Zone_" + std::to_string(++zone_number);
        zones.write(name, build_tzif(r.zone));
        set_tz(":" + name);
        ztime::tzset();
        EXPECT_STREQ(ztime::tzname[0], r.standard);
        if (r.daylight) {
            EXPECT_STREQ(ztime::tzname[1], r.daylight);
        } else {
            EXPECT_EQ(ztime::tzname[1], ztime::placeholder_abbrev);
        }
    }
}

TEST_F(ZoneSelect, AbbreviationsAreScrubbed) {
    using namespace std::string_literals;
    tzif_description zone = zone_of({{0, 0, "A#B"}, {3600, 1, "\xE9T"}, {0, 0, "aZ09 :+-._"},
                                     {0, 0, "\x7F<\x01"}},
                                    {{0, 1}, {100, 0}});
    // Two NULs between the first two, and bytes no type names.
    zone.designations = "A#B\0\0\xE9T\0aZ09 :+-._\0\x7F<\x01\0*\0"s;
    zones.write("Scrub/Zone", build_tzif(zone));
    set_tz(":Scrub/Zone");
    ztime::tzset();
    const std::string expected = "A_B\0\0_T\0aZ09 :+-._\0___\0_\0"s;
    ASSERT_EQ(ztime::local_rules.abbrev_length, int(expected.size()));
    EXPECT_EQ(std::string(ztime::local_rules.abbrevs, expected.size()), expected);
    EXPECT_STREQ(ztime::tzname[0], "A_B");
    EXPECT_STREQ(ztime::tzname[1], "_T");
    const ztime::time_t instant = 50;
    EXPECT_STREQ(ztime::localtime(&instant)->tm_zone_name, "_T");

    set_tz("<A#B>5");
    ztime::tzset();
    EXPECT_STREQ(ztime::tzname[0], "A_B");
}

TEST_F(ZoneSelect, LongAbbreviationsAreCut) {
    const std::string exempt = "Local time zone must be set--see zic manual page";
    ASSERT_EQ(exempt.size(), 48u);
    struct row {
        std::string value;
        std::string standard;
        std::string daylight;
    };
    const row rows[] = {
        {"<" + std::string(17, 'A') + ">5<" + std::string(16, 'B') + ">,M3.2.0,M11.1.0",
         std::string(16, 'A'), std::string(16, 'B')},
        {"<" + exempt + ">0", exempt, "   "},
        {"<" + exempt + "s>0", "Local time zone ", "   "},
        {"<" + exempt.substr(0, 47) + ">0", "Local time zone ", "   "},
        {"<local time zone must be set--see zic manual page>0", "local time zone ", "   "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        set_tz(r.value);
        ztime::tzset();
        EXPECT_EQ(ztime::tzname[0], r.standard);
        EXPECT_EQ(ztime::tzname[1], r.daylight);
        const ztime::time_t instant = 0;
        EXPECT_EQ(ztime::localtime(&instant)->tm_zone_name, r.standard);
    }
}

// ---- The two forms of tzset -------------------------------------------------------------

TEST_F(ZoneSelect, OnlyThePublicTzsetSeesTzChangedBehindTheCounter) {
    set_tz("<ONE>-1");
    ztime::tzset();
    ASSERT_STREQ(ztime::tzname[0], "ONE");
    const int count = ztime::env_change_count;

    ASSERT_EQ(::setenv("TZ", "<TWO>-2", 1), 0);
    EXPECT_EQ(ztime::env_change_count, count);
    watch_events();
    ztime::tzset_if_changed();
    EXPECT_TRUE(events.empty());
    const ztime::time_t instant = 0;
    EXPECT_STREQ(ztime::localtime(&instant)->tm_zone_name, "ONE");
    EXPECT_STREQ(ztime::tzname[0], "ONE");

    ztime::tzset();
    EXPECT_STREQ(ztime::tzname[0], "TWO");
    EXPECT_EQ(ztime::localtime(&instant)->tm_hour, 2);

    // Through putenv the counter moves and localtime sees the change itself.
    set_tz("<THREE>-3");
    EXPECT_STREQ(ztime::localtime(&instant)->tm_zone_name, "THREE");
}

// ---- Footers of the system's zone files ---------------------------------------------------

// Daylight saving past 2037 comes from each file's footer; Nuuk's footer
// writes its change times signed ("M3.5.0/-1").
TEST_F(ZoneSelect, SystemZonesKeepDaylightSavingTo2106) {
    const char* const directory = "/usr/share/zoneinfo";
    struct row {
        const char* zone;
        ztime::time_t instant;
        const char* abbrev;
        int hour;
        int year;  // tm_year
    };
    const row rows[] = {
        {"America/New_York", 4118126400u, "EDT", 8, 200},  // 2100-07-01 12:00:00 UTC
        {"America/New_York", 4102488000u, "EST", 7, 200},  // 2100-01-01 12:00:00 UTC
        {"America/Nuuk", 2540289600u, "-01", 11, 150},     // 2050-07-01 12:00:00 UTC
        {"America/Nuuk", 2524651200u, "-02", 10, 150},     // 2050-01-01 12:00:00 UTC
    };
    ASSERT_EQ(::setenv("TZDIR", directory, 1), 0);
    ztime::start_new_run();
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.zone) + " at " + std::to_string(r.instant));
        if (!std::ifstream(std::string(directory) + "/" + r.zone)) {
            GTEST_SKIP() << directory << "/" << r.zone << " is not installed";
        }
        set_tz(std::string(":") + r.zone);
        ztime::tzset();
        ztime::tm local{};
        ASSERT_NE(ztime::local_to_broken_down(&r.instant, &local), nullptr);
        EXPECT_STREQ(local.tm_zone_name, r.abbrev);
        EXPECT_EQ(local.tm_hour, r.hour);
        EXPECT_EQ(local.tm_year, r.year);
    }
}

}  // namespace
