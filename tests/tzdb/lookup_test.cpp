// The embedded table's names, its lookup and its data version.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "tzdb/embedded_zones.h"
#include "zone/zone_rules.h"

namespace {

// Asking for each listed name again ties the index order to the search by name: an entry that can
// be listed but not looked up fails here.
TEST(EmbeddedLookup, NamesAreInByteOrderAndEachIsFound) {
    int count = ztime::embedded_zone_count();
    ASSERT_GT(count, 0);
    for (int index = 0; index < count; ++index) {
        const char* name = ztime::embedded_zone_name(index);
        ASSERT_NE(name, nullptr);
        SCOPED_TRACE(name);
        EXPECT_EQ(ztime::embedded_zone_exists(name), 1);
        if (index > 0) {
            // The comparison is strict, so a duplicated name fails as well as a misplaced one.
            EXPECT_LT(std::strcmp(ztime::embedded_zone_name(index - 1), name), 0);
        }
        // The trees that repeat the main one, and the host's own choice.
        EXPECT_NE(std::strncmp(name, "posix/", 6), 0);
        EXPECT_NE(std::strncmp(name, "right/", 6), 0);
        EXPECT_STRNE(name, "localtime");
    }
    // Valid indexes run from 0 to count - 1; one step outside at either end must give null.
    EXPECT_EQ(ztime::embedded_zone_name(-1), nullptr);
    EXPECT_EQ(ztime::embedded_zone_name(count), nullptr);
}

TEST(EmbeddedLookup, NamesAreComparedAsFileNames) {
    if (!ztime::embedded_zone_exists("Europe/Paris")) GTEST_SKIP() << "Europe/Paris not embedded";
    struct row {
        const char* name;
        int held;
    };
    // Just the exact spelling is held. The other rows change case, cut or lengthen the name, or
    // add a slash or colon. The ':' that load_embedded_zone accepts is therefore not accepted by
    // embedded_zone_exists.
    const row rows[] = {
        {"Europe/Paris", 1},   {"europe/paris", 0}, {"EUROPE/PARIS", 0}, {"Europe/Paris/", 0},
        {"Europe/Pari", 0},    {"Europe/Parisx", 0}, {":Europe/Paris", 0}, {"/Europe/Paris", 0},
        {"Europe", 0},         {"", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ztime::embedded_zone_exists(r.name), r.held);
    }
    EXPECT_EQ(ztime::embedded_zone_exists(nullptr), 0);
}

TEST(EmbeddedLookup, MissingNameLeavesRulesAlone) {
    ztime::load_context context = ztime::process_load_context();
    static ztime::zone_rules rules;
    // A non-zero fill makes stray writes visible, including a routine clearing of the rules to
    // zero before the name is looked up.
    std::memset(&rules, 0x5a, sizeof rules);
    // The range ends one object past rules, so the copy takes in every byte of the structure,
    // padding included, to match the memcmp at the end.
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(&rules),
                                            reinterpret_cast<unsigned char*>(&rules + 1));
    // The final argument of 1 asks for the footer as well, where 0 would load the zone without it.
    ztime::zone_load_result result = ztime::load_embedded_rules(context, "No/Such_Zone", &rules, 1);
    EXPECT_EQ(result.reason, ztime::zone_reason::not_found);
    EXPECT_EQ(result.used_embedded, 0);
    EXPECT_EQ(ztime::load_embedded_rules(context, nullptr, &rules, 1).reason,
              ztime::zone_reason::not_found);
    EXPECT_EQ(std::memcmp(before.data(), &rules, sizeof rules), 0);
}

// Links are names of their own and read as their target.
TEST(EmbeddedLookup, LinksReadAsTheirTarget) {
    if (!ztime::embedded_zone_exists("US/Eastern")) GTEST_SKIP() << "US/Eastern not embedded";
    ztime::load_context context = ztime::process_load_context();
    static ztime::zone_rules link;
    static ztime::zone_rules target;
    ASSERT_EQ(ztime::load_embedded_rules(context, "US/Eastern", &link, 1).reason,
              ztime::zone_reason::loaded);
    // The skip above tests the link alone: a table that holds US/Eastern but lacks its target
    // fails here instead of skipping.
    ASSERT_EQ(ztime::load_embedded_rules(context, "America/New_York", &target, 1).reason,
              ztime::zone_reason::loaded);
    // The count must agree before the memcmp, whose length in bytes is computed from the link's
    // count and applied to both arrays.
    ASSERT_EQ(link.transition_count, target.transition_count);
    EXPECT_EQ(std::memcmp(link.transition_times, target.transition_times,
                          sizeof link.transition_times[0] * std::size_t(link.transition_count)),
              0);
    EXPECT_STREQ(link.abbrevs, target.abbrevs);
}

// A zone value from the table: found with or without the ':', UTC when the
// table lacks the name, and the POSIX face's state untouched either way.
TEST(EmbeddedLookup, ZoneValueLoadsFromTheTable) {
    if (!ztime::embedded_zone_exists("Asia/Tokyo")) GTEST_SKIP() << "Asia/Tokyo not embedded";
    // The pointers are kept, not the text, so the checks at the end also notice tzname being
    // redirected to an equal string elsewhere.
    char* const published[2] = {ztime::tzname[0], ztime::tzname[1]};
    const ztime::time_t july_2025 = 1751371200;  // 2025-07-01 12:00:00 UTC
    struct row {
        const char* name;
        ztime::zone_status status;
        int hour;
        const char* abbrev;
    };
    // Tokyo is nine hours ahead, so 12:00 UTC reads 21:00. A missing or null name reports
    // not_found yet leaves a usable zone, which reads 12:00 under the abbreviation GMT.
    const row rows[] = {
        {"Asia/Tokyo", ztime::zone_status::ok, 21, "JST"},
        {":Asia/Tokyo", ztime::zone_status::ok, 21, "JST"},
        {"Asia/Nowhere", ztime::zone_status::not_found, 12, "GMT"},
        {nullptr, ztime::zone_status::not_found, 12, "GMT"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name ? r.name : "(null)");
        static ztime::zone value;
        // The static value outlives each pass, so it is reset to keep one row's zone from showing
        // through in the next.
        value = ztime::zone();
        EXPECT_EQ(ztime::load_embedded_zone(value, r.name).status, r.status);
        ztime::tm record{};
        ASSERT_NE(value.to_local(july_2025, &record), nullptr);
        EXPECT_EQ(record.tm_hour, r.hour);
        EXPECT_STREQ(record.tm_zone_name, r.abbrev);
        // The search is given a copy because it takes a pointer to a record it may rewrite. The
        // copy carries the tm_isdst that to_local set, and the answer must be the instant the
        // reading came from.
        ztime::tm asked = record;
        EXPECT_EQ(value.to_instant(&asked), july_2025);
    }
    EXPECT_EQ(ztime::tzname[0], published[0]);
    EXPECT_EQ(ztime::tzname[1], published[1]);
}

TEST(EmbeddedLookup, VersionIsTheDirectorysRelease) {
    std::ifstream data(std::string(ZTIME_TZDB_DIR) + "/tzdata.zi");
    std::string line;
    std::string expected = "unknown";
    // Searching with rfind at position 0 tests for a prefix. "# version " is 10 characters long,
    // so substr(10) keeps what follows it. A file that is absent, empty or begins otherwise leaves
    // "unknown", which the table must then report too.
    if (data && std::getline(data, line) && line.rfind("# version ", 0) == 0) {
        expected = line.substr(10);
    }
    EXPECT_EQ(ztime::embedded_zone_version(), expected);
}

}  // namespace
