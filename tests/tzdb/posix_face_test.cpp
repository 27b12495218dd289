// The POSIX face with the embedded table: consulted only after
// use_embedded_zones, only when the zone file cannot be opened, and only
// for relative names.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv

#include <cstring>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "support/tzif_writer.h"
#include "tzdb/embedded_zones.h"
#include "zone/calendar.h"

namespace {

using ztime::testing::scoped_zone_dir;

// 1 July 2025, 12:00:00 UTC, or of the first year of a table trimmed to a
// later one: the hours and names below are those of any July from 2025 on.
const ztime::time_t JULY_NOON_UTC = ztime::time_t(
    ztime::calendar::days_from_civil(ZTIME_TZDB_SINCE > 2025 ? ZTIME_TZDB_SINCE : 2025, 6, 1) *
        86400 +
    43200);

struct seen_load {
    std::string path;
    ztime::zone_reason reason;
    int used_embedded;
};
std::vector<seen_load> loads;

void record_event(const ztime::zone_event& event) {
    if (event.kind != ztime::zone_event_kind::file_load) return;
    loads.push_back({event.text ? event.text : "", event.load.reason, event.load.used_embedded});
}

class EmbeddedPosixFace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ztime::embedded_zone_exists("Europe/Paris") ||
            !ztime::embedded_zone_exists("Asia/Tokyo")) {
            GTEST_SKIP() << "Europe/Paris and Asia/Tokyo not embedded";
        }
        // An empty zone directory: no relative name has a file.
        ASSERT_EQ(::setenv("TZDIR", zones.path().c_str(), 1), 0);
        ztime::start_new_run();
        ztime::embedded_zone_lookup = nullptr;
        ztime::local_source = 0;
        ztime::tz_value_cache[0] = '\0';
        loads.clear();
        ztime::zone_events = record_event;
    }

    void TearDown() override {
        ztime::zone_events = nullptr;
        ztime::embedded_zone_lookup = nullptr;
        ztime::putenv(const_cast<char*>("TZ"));
    }

    static ztime::tm reading(const char* tz_value) {
        std::string assignment = std::string("TZ=") + tz_value;
        EXPECT_EQ(ztime::putenv(const_cast<char*>(assignment.c_str())), 0);
        ztime::time_t instant = JULY_NOON_UTC;
        ztime::tm record{};
        EXPECT_NE(ztime::localtime_r(&instant, &record), nullptr);
        ztime::tzset();
        EXPECT_NE(ztime::localtime_r(&instant, &record), nullptr);
        return record;
    }

    scoped_zone_dir zones;
};

TEST_F(EmbeddedPosixFace, WithoutTheCallNamedZonesFallBackToUtc) {
    ztime::tm record = reading("Europe/Paris");
    EXPECT_EQ(record.tm_utc_offset, 0);
    EXPECT_EQ(record.tm_hour, 12);
    for (const seen_load& load : loads) EXPECT_EQ(load.used_embedded, 0) << load.path;
}

TEST_F(EmbeddedPosixFace, AfterTheCallTheTableServesRelativeNames) {
    ztime::use_embedded_zones();
    struct row {
        const char* tz;
        int hour;
        int utc_offset;
        int is_dst;
        const char* abbrev;
    };
    const row rows[] = {
        {"Europe/Paris", 14, 7200, 1, "CEST"},
        {":Asia/Tokyo", 21, 32400, 0, "JST"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.tz);
        ztime::tm record = reading(r.tz);
        EXPECT_EQ(record.tm_hour, r.hour);
        EXPECT_EQ(record.tm_utc_offset, r.utc_offset);
        EXPECT_EQ(record.tm_isdst, r.is_dst);
        EXPECT_STREQ(record.tm_zone_name, r.abbrev);
        EXPECT_STREQ(ztime::tzname[r.is_dst], r.abbrev);
    }
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().reason, ztime::zone_reason::loaded);
    EXPECT_EQ(loads.back().used_embedded, 1);
}

// The table comes second: a file of the same name in the zone directory wins.
TEST_F(EmbeddedPosixFace, AFileInTheZoneDirectoryComesFirst) {
    ztime::testing::tzif_description fixture;
    fixture.types = {{12345, 0, "FIX"}};
    zones.write("Europe/Paris", ztime::testing::build_tzif(fixture));
    ztime::use_embedded_zones();
    ztime::tm record = reading("Europe/Paris");
    EXPECT_EQ(record.tm_utc_offset, 12345);
    EXPECT_STREQ(record.tm_zone_name, "FIX");
}

TEST_F(EmbeddedPosixFace, AbsolutePathsAreFilesOnly) {
    ztime::use_embedded_zones();
    std::string path = zones.path() + "/Europe/Paris";
    ztime::tm record = reading(path.c_str());
    EXPECT_EQ(record.tm_utc_offset, 0);
    // The TZ-string reading that follows may take "posixrules" from the table.
    bool path_loaded = false;
    for (const seen_load& load : loads) {
        if (load.path != path) continue;
        path_loaded = true;
        EXPECT_EQ(load.reason, ztime::zone_reason::not_found);
        EXPECT_EQ(load.used_embedded, 0);
    }
    EXPECT_TRUE(path_loaded);
}

// A zone that fell back to UTC before the call is looked up again after it,
// though TZ has not changed.
TEST_F(EmbeddedPosixFace, TheCallSelectsTheZoneAgain) {
    EXPECT_EQ(reading("Europe/Paris").tm_utc_offset, 0);
    ztime::use_embedded_zones();
    ztime::time_t instant = JULY_NOON_UTC;
    const ztime::tm* record = ztime::localtime(&instant);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->tm_utc_offset, 7200);
}

// A TZ string without rules takes "posixrules" from the table when the zone
// directory has none, before the built-in copy.
TEST_F(EmbeddedPosixFace, PosixrulesComesFromTheTable) {
    if (!ztime::embedded_zone_exists("posixrules")) GTEST_SKIP() << "no posixrules in the table";
    ztime::use_embedded_zones();
    // A rule-less daylight part that names no zone of the table takes its
    // dates from "posixrules" ("EST5EDT" itself is a zone of the table).
    ztime::tm record = reading("XST5XDT");
    EXPECT_EQ(record.tm_utc_offset, -14400);
    bool from_table = false;
    for (const seen_load& load : loads) {
        if (load.path.size() >= 10 && load.path.compare(load.path.size() - 10, 10, "posixrules") == 0) {
            from_table = from_table || load.used_embedded == 1;
        }
    }
    EXPECT_TRUE(from_table);
}

}  // namespace
