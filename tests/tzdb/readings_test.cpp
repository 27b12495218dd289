// Every zone of the embedded table reads exactly as the same zone loaded
// from its file: at every transition of either and a second either side,
// at random instants, and in mktime's answers for each of those readings.
// A table trimmed by year is compared so from that year on, and reads as
// the file's type at its start before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "reader/zone_file.h"
#include "table_since.h"
#include "tzdb/embedded_zones.h"
#include "zone/local_reading.h"
#include "zone/zone_rules.h"

namespace {

// Holds the zones of the embedded table to the same zones loaded from files under ZTIME_TZDB_DIR
// by turning their answers into text and comparing the texts. instants_of gathers the instants
// worth asking about from both zones, readings puts them to one zone in order, and text_of spells
// out each record, so a difference in one field shows as a difference between two strings. The
// last test works a level lower: it loads "posixrules" into two zone_rules and compares their
// arrays entry by entry.
std::string text_of(const ztime::tm& record) {
    char text[160];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d %+d %s",
                  record.tm_year + 1900, record.tm_mon + 1, record.tm_mday, record.tm_hour,
                  record.tm_min, record.tm_sec, record.tm_wday, record.tm_yday, record.tm_isdst,
                  record.tm_utc_offset, record.tm_zone_name ? record.tm_zone_name : "(null)");
    return text;
}

using ztime::testing::searched_since;
using ztime::testing::table_since;

// Readings of each instant from table_since on, then mktime's answer for
// each reading asked with tm_isdst -1, 0 and 1 from searched_since on. Asked
// for the flag a reading lacks, mktime retries between types over the whole
// range, the years a trimmed table leaves out included: a trimmed table is
// asked -1 and the reading's own flag only.
std::vector<std::string> readings(const ztime::zone& zone,
                                  const std::vector<ztime::time_t>& instants) {
    std::vector<std::string> seen;
    for (ztime::time_t instant : instants) {
        if (instant < table_since()) continue;
        ztime::tm record{};
        if (zone.to_local(instant, &record) == nullptr) {
            seen.push_back("no record");
            continue;
        }
        seen.push_back(text_of(record));
        if (instant < searched_since()) continue;
        for (int is_dst = -1; is_dst <= 1; ++is_dst) {
            if (table_since() > 0 && is_dst >= 0 && is_dst != record.tm_isdst) continue;
            ztime::tm asked = record;
            asked.tm_isdst = is_dst;
            ztime::time_t found = zone.to_instant(&asked);
            seen.push_back(std::to_string(found) + " " + text_of(asked));
        }
    }
    return seen;
}

// Takes transitions from both zones, so one that only a single side has is still asked of the
// other. The set drops duplicates and leaves the instants in ascending order.
std::vector<ztime::time_t> instants_of(const ztime::zone& first, const ztime::zone& second,
                                       std::mt19937& random) {
    std::set<ztime::time_t> instants{0, 4294967295u};
    for (const ztime::zone* zone : {&first, &second}) {
        for (int k = 0; k < zone->transition_count(); ++k) {
            ztime::time_t when = zone->transition_time(k);
            instants.insert(when);
            // The two guards keep the neighbours within 0 to 4294967295, the ends already in the
            // set.
            if (when > 0) instants.insert(when - 1);
            if (when < 4294967295u) instants.insert(when + 1);
        }
    }
    // Without arguments the distribution runs from 0 to the largest ztime::time_t. The generator
    // comes in by reference and moves on, so the next zone is asked at other instants.
    std::uniform_int_distribution<ztime::time_t> any;
    for (int k = 0; k < 200; ++k) instants.insert(any(random));
    return {instants.begin(), instants.end()};
}

TEST(EmbeddedReadings, EveryZoneReadsAsItsFile) {
    static ztime::zone from_file;
    static ztime::zone from_table;
    std::mt19937 random(20250214);
    int compared = 0;
    for (int index = 0; index < ztime::embedded_zone_count(); ++index) {
        const std::string name = ztime::embedded_zone_name(index);
        SCOPED_TRACE(name);
        std::string path = std::string(ZTIME_TZDB_DIR) + "/" + name;
        ASSERT_EQ(from_file.load_file(path.c_str()).status, ztime::zone_status::ok);
        ASSERT_EQ(ztime::load_embedded_zone(from_table, name.c_str()).status,
                  ztime::zone_status::ok);

        std::vector<ztime::time_t> instants = instants_of(from_file, from_table, random);
        std::vector<std::string> want = readings(from_file, instants);
        std::vector<std::string> got = readings(from_table, instants);
        ASSERT_EQ(want.size(), got.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            ASSERT_EQ(got[k], want[k]) << "reading " << k;
        }
        const ztime::tm at_since = from_file.to_local(table_since());
        for (ztime::time_t instant : instants) {
            if (instant >= table_since()) break;
            const ztime::tm before = from_table.to_local(instant);
            ASSERT_EQ(before.tm_utc_offset, at_since.tm_utc_offset) << instant;
            ASSERT_EQ(before.tm_isdst, at_since.tm_isdst) << instant;
            ASSERT_STREQ(before.tm_zone_name, at_since.tm_zone_name) << instant;
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// Without the footer, as "posixrules" is read for a TZ string, the rule
// set is the file's too; in a trimmed table, its transitions after the
// start, the one at instant 0 taking the type in force at the start.
TEST(EmbeddedReadings, PosixrulesWithoutFooterIsTheFilesRuleSet) {
    if (!ztime::embedded_zone_exists("posixrules")) GTEST_SKIP() << "no posixrules in the table";
    std::string path = std::string(ZTIME_TZDB_DIR) + "/posixrules";
    static ztime::zone_rules from_file;
    static ztime::zone_rules from_table;
    ztime::load_context context = ztime::process_load_context();
    ASSERT_EQ(ztime::read_zone_file(context, path.c_str(), &from_file, 0).reason,
              ztime::zone_reason::loaded);
    ztime::zone_load_result result =
        ztime::load_embedded_rules(context, "posixrules", &from_table, 0);
    ASSERT_EQ(result.reason, ztime::zone_reason::loaded);
    EXPECT_EQ(result.footer, ztime::footer_outcome::not_wanted);
    const ztime::time_t since = table_since();
    int first_kept = 0;  // the file's first transition after the table's start
    if (since > 0) {
        while (first_kept < from_file.transition_count &&
               from_file.transition_times[first_kept] <= since) {
            ++first_kept;
        }
        if (first_kept == from_file.transition_count) {
            GTEST_SKIP() << "the file lists no change after the table's start: the table holds "
                            "its footer's changes instead";
        }
        ASSERT_GT(from_table.transition_count, 0);
        EXPECT_EQ(from_table.transition_times[0], 0u);
        EXPECT_EQ(from_table.transition_types[0], ztime::type_index_at(from_file, since));
        first_kept -= 1;  // the table's transition 0 stands for those left out
    }
    ASSERT_EQ(from_table.transition_count, from_file.transition_count - first_kept);
    ASSERT_EQ(from_table.type_count, from_file.type_count);
    for (int k = since > 0 ? 1 : 0; k < from_table.transition_count; ++k) {
        ASSERT_EQ(from_table.transition_times[k], from_file.transition_times[k + first_kept]) << k;
        ASSERT_EQ(from_table.transition_types[k], from_file.transition_types[k + first_kept]) << k;
    }
    for (int t = 0; t < from_file.type_count; ++t) {
        EXPECT_EQ(from_table.types[t].utc_offset, from_file.types[t].utc_offset) << t;
        EXPECT_EQ(from_table.types[t].is_dst, from_file.types[t].is_dst) << t;
        EXPECT_EQ(from_table.types[t].is_std, from_file.types[t].is_std) << t;
        EXPECT_EQ(from_table.types[t].is_ut, from_file.types[t].is_ut) << t;
    }
    // A trimmed table's transition at instant 0 leaves no instant to its
    // default type.
    if (since == 0) {
        EXPECT_EQ(from_table.default_type, from_file.default_type);
    }
}

}  // namespace
