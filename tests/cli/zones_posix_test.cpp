// ztime zones --posix: each zone's footer TZ string and the first year from
// which it alone reads as the zone, on fixture zones whose answer the
// fixture shows (exact from the start, from a later year, never), the three
// formats, the option errors, and the system's zones whose strings read
// wrong today.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::build_tzif;
using ztime::testing::lines_of;
using ztime::testing::run_ztime;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tool_run;
using ztime::testing::tzif_description;
using ztime::testing::tzif_transition;

constexpr std::int64_t DAY = 86400;

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t days_before(int year) {
    std::int64_t days = 0;
    for (int y = 1970; y < year; ++y) days += is_leap(y) ? 366 : 365;
    return days;
}

// Day n of year (1-365, 29 February never counted) at 00:00 local time, as
// a TZ string's Jn/0 gives it, under offset seconds east of UTC.
std::int64_t julian_midnight(int year, int n, int offset) {
    return (days_before(year) + n - 1 + (is_leap(year) && n > 59 ? 1 : 0)) * DAY - offset;
}

// AAA (+01:00) with BBB (+02:00) from day 100 to day end_day each year,
// listed from 1970 through 2005; the footer "AAA-1BBB,J100/0,J250/0" then
// takes over. end_day_before_2000 stands for the years before 2000.
tzif_description daylight_zone(int end_day_before_2000) {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{3600, 0, "AAA"}, {7200, 1, "BBB"}};
    for (int year = 1970; year <= 2005; ++year) {
        int end_day = year < 2000 ? end_day_before_2000 : 250;
        zone.transitions.push_back({julian_midnight(year, 100, 3600), 1});
        zone.transitions.push_back({julian_midnight(year, end_day, 7200), 0});
    }
    zone.footer = "AAA-1BBB,J100/0,J250/0";
    return zone;
}

// One change at instant, from OLD (+03:00) to NEW (+04:00), with footer.
tzif_description one_change_zone(std::int64_t instant, const std::string& footer) {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{10800, 0, "OLD"}, {14400, 0, "NEW"}};
    zone.transitions = {{instant, 1}};
    zone.footer = footer;
    return zone;
}

tzif_description fixed_zone(const std::string& footer) {
    tzif_description zone;
    zone.version = '2';
    zone.types = {{3600, 0, "AAA"}};
    zone.footer = footer;
    return zone;
}

constexpr std::int64_t YEAR_2030 = 1893456000;     // 2030-01-01 00:00:00 UTC
constexpr std::int64_t MARCH_2030 = 1900000000;    // 2030-03-17 17:46:40 UTC
constexpr std::int64_t AUGUST_2105 = 4280000000;   // 2105-08-18 00:53:20 UTC
constexpr std::int64_t JANUARY_2106 = 4292000000;  // 2106-01-03 22:13:20 UTC

TEST(ZonesPosix, EachFixtureFindsTheYearItsFooterIsExactFrom) {
    struct row {
        const char* name;
        tzif_description zone;
        const char* line;  // with --since 2026
    };
    tzif_description version_one = fixed_zone("");
    version_one.version = '\0';
    tzif_description two_types = one_change_zone(AUGUST_2105, "NEW-4");
    two_types.types = {{7200, 0, "BBB"}, {3600, 0, "AAA"}};
    two_types.footer = "AAA-1";
    tzif_description late_change = two_types;
    late_change.transitions = {{JANUARY_2106, 1}};
    late_change.types = {{3600, 0, "AAA"}, {7200, 0, "BBB"}};
    const row rows[] = {
        {"Exact/Fixed", fixed_zone("AAA-1"), "Exact/Fixed\tAAA-1\t1970\texact"},
        {"Exact/Daylight", daylight_zone(250),
         "Exact/Daylight\tAAA-1BBB,J100/0,J250/0\t1970\texact"},
        // The file ends daylight time ten days early until 1999.
        {"Later/Daylight", daylight_zone(240),
         "Later/Daylight\tAAA-1BBB,J100/0,J250/0\t2000\texact"},
        // A change on the first second of a year: exact from that year.
        {"Later/AtYearStart", one_change_zone(YEAR_2030, "NEW-4"),
         "Later/AtYearStart\tNEW-4\t2030\twrong"},
        {"Later/MidYear", one_change_zone(MARCH_2030, "NEW-4"),
         "Later/MidYear\tNEW-4\t2031\twrong"},
        {"Later/LastYear", two_types, "Later/LastYear\tAAA-1\t2106\twrong"},
        // A change in 2106 that the string lacks: no whole year is left.
        {"Never/LastDays", late_change, "Never/LastDays\tAAA-1\tnever\twrong"},
        {"Never/OtherOffset", fixed_zone("BBB-2"), "Never/OtherOffset\tBBB-2\tnever\twrong"},
        {"Never/Refused", fixed_zone("AAA-1BBB,M13"), "Never/Refused\tAAA-1BBB,M13\tnever\twrong"},
        {"Never/NoFooter", version_one, "Never/NoFooter\t\tnever\twrong"},
    };
    scoped_zone_dir fixture;
    std::vector<std::string> want;
    for (const row& r : rows) {
        fixture.write(r.name, build_tzif(r.zone));
        want.push_back(r.line);
    }
    std::sort(want.begin(), want.end());
    tool_run run = run_ztime({"zones", "--posix", "--since", "2026", "--zonedir", fixture.path()});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines_of(run.out), want);

    // The mark follows --since: a device from 1999 reads Later/Daylight wrong.
    run = run_ztime({"zones", "--posix", "--since", "1999", "--zonedir", fixture.path()});
    EXPECT_NE(run.out.find("Later/Daylight\tAAA-1BBB,J100/0,J250/0\t2000\twrong\n"),
              std::string::npos)
        << run.out;
    run = run_ztime({"zones", "--posix", "--since", "2030", "--zonedir", fixture.path()});
    EXPECT_NE(run.out.find("Later/AtYearStart\tNEW-4\t2030\texact\n"), std::string::npos)
        << run.out;
}

TEST(ZonesPosix, JsonAndTheCTable) {
    scoped_zone_dir fixture;
    fixture.write("Exact/Fixed", build_tzif(fixed_zone("AAA-1")));
    // A name that needs escaping in both: a quote and a backslash.
    fixture.write("Odd\"Na\\me", build_tzif(fixed_zone("AAA-1")));
    fixture.write("Later/MidYear", build_tzif(one_change_zone(MARCH_2030, "NEW-4")));
    tzif_description version_one = fixed_zone("");
    version_one.version = '\0';
    fixture.write("Never/NoFooter", build_tzif(version_one));
    const std::string dir = fixture.path();

    tool_run json = run_ztime(
        {"zones", "--posix", "--format", "json", "--since", "2026", "--zonedir", dir});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.out,
              "{\n"
              "  \"since\": 2026,\n"
              "  \"zones\": [\n"
              "    {\"name\": \"Exact/Fixed\", \"tz\": \"AAA-1\", \"exact_since\": 1970, \"mark\": \"exact\"},\n"
              "    {\"name\": \"Later/MidYear\", \"tz\": \"NEW-4\", \"exact_since\": 2031, \"mark\": \"wrong\"},\n"
              "    {\"name\": \"Never/NoFooter\", \"tz\": null, \"exact_since\": null, \"mark\": \"wrong\"},\n"
              "    {\"name\": \"Odd\\\"Na\\\\me\", \"tz\": \"AAA-1\", \"exact_since\": 1970, \"mark\": \"exact\"}\n"
              "  ]\n"
              "}\n");

    tool_run table =
        run_ztime({"zones", "--posix", "--format=c", "--since=2026", "--zonedir", dir});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.err, "");
    EXPECT_EQ(table.out,
              "/* TZ strings that give their zones' readings from 2026 through 2106,\n"
              "   from the zone files of " + dir + ".\n"
              "   Made by ztime zones --posix --format c --since 2026.\n"
              "   Left out, as their strings read wrong from 2026 (exact from):\n"
              "     Later/MidYear (2031)\n"
              "     Never/NoFooter (no TZ string)\n"
              "*/\n"
              "struct zone_tz_string {\n"
              "    const char *name;\n"
              "    const char *tz;\n"
              "};\n"
              "\n"
              "static const struct zone_tz_string zone_tz_strings[] = {\n"
              "    {\"Exact/Fixed\", \"AAA-1\"},\n"
              "    {\"Odd\\\"Na\\\\me\", \"AAA-1\"},\n"
              "};\n");

    // From 2031 on every zone with a string is in the table.
    table = run_ztime({"zones", "--posix", "--format", "c", "--since", "2031", "--zonedir", dir});
    EXPECT_NE(table.out.find("    {\"Later/MidYear\", \"NEW-4\"},\n"), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("     Never/NoFooter (no TZ string)\n"), std::string::npos)
        << table.out;
}

TEST(ZonesPosix, OptionsOutOfPlaceAreRefused) {
    struct row {
        std::vector<std::string> arguments;
        const char* err;
    };
    const row rows[] = {
        {{"zones", "--format", "c"}, "ztime zones: option --format goes with --posix\n"},
        {{"zones", "--since", "2030"}, "ztime zones: option --since goes with --posix\n"},
        {{"convert", "--posix", "0"}, "ztime convert: option --posix does not apply here\n"},
        {{"zone", "--format", "json"}, "ztime zone: option --format does not apply here\n"},
        {{"zones", "--posix", "--format", "csv"}, "ztime zones: --format 'csv': 'tsv', 'json' or 'c'\n"},
        {{"zones", "--posix", "--since", "1969"},
         "ztime zones: --since '1969' is not a year from 1970 to 2106\n"},
        {{"zones", "--posix", "--since", "2107"},
         "ztime zones: --since '2107' is not a year from 1970 to 2106\n"},
        {{"zones", "--posix", "--since", "20x0"},
         "ztime zones: --since '20x0' is not a year from 1970 to 2106\n"},
        {{"zones", "--posix", "--tzdb", "embedded"},
         "ztime zones: --posix compares zone files: --tzdb embedded does not apply\n"},
        {{"zones", "--posix", "Europe/Paris"}, "ztime zones: unexpected argument 'Europe/Paris'\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.err);
        tool_run run = run_ztime(r.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, r.err);
    }
}

// The zones whose footers read wrong today because their files list
// transitions the string cannot give (Morocco's and Palestine's, into the
// 2080s): a device that copies those strings reads them wrong now.
TEST(ZonesPosix, TodaysSystemZonesWithWrongStringsAreMarked) {
    struct stat status;
    if (stat("/usr/share/zoneinfo", &status) != 0) GTEST_SKIP() << "no /usr/share/zoneinfo";
    tool_run run = run_ztime({"zones", "--posix"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> marked;
    for (const std::string& line : lines_of(run.out)) {
        if (line.size() > 6 && line.compare(line.size() - 6, 6, "\twrong") == 0) {
            marked.push_back(line.substr(0, line.find('\t')));
        }
    }
    for (const char* name : {"Africa/Casablanca", "Africa/El_Aaiun", "Asia/Gaza", "Asia/Hebron"}) {
        std::string path = std::string("/usr/share/zoneinfo/") + name;
        if (stat(path.c_str(), &status) != 0) continue;
        EXPECT_NE(std::find(marked.begin(), marked.end(), name), marked.end()) << name;
    }
}

}  // namespace
