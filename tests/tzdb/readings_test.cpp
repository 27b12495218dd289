// Every zone of the embedded table reads exactly as the same zone loaded
// from its file: at every transition of either and a second either side,
// at random instants, and in mktime's answers around each transition.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "tzdb/embedded_zones.h"
#include "zone/engine.h"

namespace {

using ztime::zone_rules;

// The zone in force for localtime and mktime without a selection: TZ is set
// to a string once, so the conversions' own tzset returns at once and the
// rule set copied into local_rules stays.
void hold_local_rules() {
    ztime::putenv(const_cast<char*>("TZ=UTC0"));
    ztime::tzset();
}

std::string text_of(const ztime::tm& record) {
    char text[160];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d %+d %s",
                  record.tm_year + 1900, record.tm_mon + 1, record.tm_mday, record.tm_hour,
                  record.tm_min, record.tm_sec, record.tm_wday, record.tm_yday, record.tm_isdst,
                  record.tm_utc_offset, record.tm_zone_name ? record.tm_zone_name : "(null)");
    return text;
}

// Readings of each instant, then mktime's answer for each reading asked
// with tm_isdst -1, 0 and 1, through the rule set in local_rules.
std::vector<std::string> readings(const zone_rules& rules,
                                  const std::vector<ztime::time_t>& instants) {
    ztime::local_rules = rules;
    std::vector<std::string> seen;
    for (ztime::time_t instant : instants) {
        ztime::tm record{};
        if (ztime::localtime_r(&instant, &record) == nullptr) {
            seen.push_back("no record");
            continue;
        }
        seen.push_back(text_of(record));
        for (int is_dst = -1; is_dst <= 1; ++is_dst) {
            ztime::tm asked = record;
            asked.tm_isdst = is_dst;
            ztime::time_t found = ztime::mktime(&asked);
            seen.push_back(std::to_string(found) + " " + text_of(asked));
        }
    }
    return seen;
}

std::vector<ztime::time_t> instants_of(const zone_rules& first, const zone_rules& second,
                                       std::mt19937& random) {
    std::set<ztime::time_t> instants{0, 4294967295u};
    for (const zone_rules* rules : {&first, &second}) {
        for (int k = 0; k < rules->transition_count; ++k) {
            ztime::time_t when = rules->transition_times[k];
            instants.insert(when);
            if (when > 0) instants.insert(when - 1);
            if (when < 4294967295u) instants.insert(when + 1);
        }
    }
    std::uniform_int_distribution<ztime::time_t> any;
    for (int k = 0; k < 200; ++k) instants.insert(any(random));
    return {instants.begin(), instants.end()};
}

TEST(EmbeddedReadings, EveryZoneReadsAsItsFile) {
    hold_local_rules();
    static zone_rules from_file;
    static zone_rules from_table;
    std::mt19937 random(20250214);
    int compared = 0;
    for (int index = 0; index < ztime::embedded_zone_count(); ++index) {
        const std::string name = ztime::embedded_zone_name(index);
        SCOPED_TRACE(name);
        std::string path = std::string(ZTIME_TZDB_DIR) + "/" + name;
        ASSERT_EQ(ztime::load_zone_file(path.c_str(), &from_file, 1), 0);
        ztime::zone_load_result result = ztime::load_embedded_rules(name.c_str(), &from_table, 1);
        ASSERT_EQ(result.reason, ztime::zone_reason::loaded);
        EXPECT_EQ(result.used_embedded, 1);

        std::vector<ztime::time_t> instants = instants_of(from_file, from_table, random);
        std::vector<std::string> want = readings(from_file, instants);
        std::vector<std::string> got = readings(from_table, instants);
        ASSERT_EQ(want.size(), got.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            ASSERT_EQ(got[k], want[k]) << "reading " << k;
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// Without the footer (as "posixrules" is read for a TZ string) too.
TEST(EmbeddedReadings, PosixrulesWithoutFooterReadsAsItsFile) {
    std::string path = std::string(ZTIME_TZDB_DIR) + "/posixrules";
    if (!ztime::has_embedded_zone("posixrules")) GTEST_SKIP() << "no posixrules in the table";
    static zone_rules from_file;
    static zone_rules from_table;
    ASSERT_EQ(ztime::load_zone_file(path.c_str(), &from_file, 0), 0);
    ztime::zone_load_result result = ztime::load_embedded_rules("posixrules", &from_table, 0);
    ASSERT_EQ(result.reason, ztime::zone_reason::loaded);
    EXPECT_EQ(result.footer, ztime::footer_outcome::not_wanted);
    hold_local_rules();
    std::mt19937 random(7);
    std::vector<ztime::time_t> instants = instants_of(from_file, from_table, random);
    EXPECT_EQ(readings(from_table, instants), readings(from_file, instants));
}

}  // namespace
