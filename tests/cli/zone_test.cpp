// ztime zone: the rule set of the selected zone and its transitions.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::build_tzif;
using ztime::testing::bundled_zones;
using ztime::testing::lines_of;
using ztime::testing::run_ztime;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tool_run;
using ztime::testing::tzif_description;

// Pulls the instant column out of the listing so that a filter test can compare bare numbers
// instead of whole lines. Collection starts after the line beginning with "transitions:", which
// keeps indented type, abbreviation and leap rows out of the result. Output without that header
// gives an empty vector.
std::vector<std::string> listed_instants(const std::string& out) {
    std::vector<std::string> instants;
    bool in_transitions = false;
    for (const std::string& line : lines_of(out)) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // A header that goes on with "(listed: UTC years ...)" matches as well.
        if (line.rfind("transitions:", 0) == 0) {
            in_transitions = true;
        } else if (in_transitions) {
            // Rows are indented by two spaces and the instant is padded on its right, so the
            // number runs from index 2 to the next space. In "  999999999   2001-09-09" that space
            // is at index 11, and 11 - 2 = 9 characters are taken.
            instants.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return instants;
}

// Two transitions give four rows, since each is shown by its last second under the old type and
// its first second under the new one. The 8 abbreviation bytes are "AAA" and "BBB" with a
// terminating NUL each, which is why the second starts at index 4.
TEST(Zone, ListsTypesAbbreviationsLeapsAndBothSidesOfEachTransition) {
    scoped_zone_dir fixture;
    tzif_description zone = ztime::testing::two_change_zone();
    // The record lies before both transitions, so its correction of 1 applies to all four rows:
    // 1000000000 is 01:46:40 UT, and two hours east less one second reads 03:46:39. The record
    // itself falls in type 0, hence second 60 at 00:59 local time.
    zone.leaps = {{78796800, 1}};  // 1972-07-01 00:00:00 UTC
    fixture.write("Fixture/Leap", build_tzif(zone));
    tool_run run = run_ztime({"zone", "--zonedir", fixture.path(), "--tz", "Fixture/Leap"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Local readings after the leap second are one second behind gmtime's,
    // which knows no leap seconds without a "GMT" zone file.
    EXPECT_EQ(lines_of(run.out),
              (std::vector<std::string>{
                  "source: zone file " + fixture.path() + "/Fixture/Leap",
                  "data: version 1 only",
                  "types: 2; before the first transition: type 0 (AAA)",
                  "  type  offset              dst  std  ut  abbreviation",
                  "  0     3600 (+01:00)       0    0    0   AAA",
                  "  1     7200 (+02:00)       1    0    0   BBB",
                  "abbreviations: 8 bytes",
                  "  0     \"AAA\"",
                  "  4     \"BBB\"",
                  "leap records: 1",
                  "  78796800    1972-07-01 00:59:60  correction 1",
                  "transitions: 2",
                  "  999999999   2001-09-09 01:46:39 UT = 2001-09-09 02:46:38 AAA  3600  dst 0  type 0",
                  "  1000000000  2001-09-09 01:46:40 UT = 2001-09-09 03:46:39 BBB  7200  dst 1  type 1",
                  "  1099999999  2004-11-09 11:33:19 UT = 2004-11-09 13:33:18 BBB  7200  dst 1  type 1",
                  "  1100000000  2004-11-09 11:33:20 UT = 2004-11-09 12:33:19 AAA  3600  dst 0  type 0",
              }));
}

// The transition that the reader moves to instant 0 has no second before it.
// A path is any bytes: echoed escaped, so it stays on its line. A zone
// file's abbreviations reach the tool with every byte outside [A-Za-z0-9
// :+-._] already replaced by '_', as zone selection publishes them.
TEST(Zone, EchoesPathAndAbbreviationsEscaped) {
    scoped_zone_dir fixture;
    tzif_description zone = ztime::testing::two_change_zone();
    // The hex escape ends at '[' because that is no hex digit, so the name has five characters: A,
    // ESC, [, 2 and J. ESC and '[' both lie outside the kept set, which gives "A__2J". With its
    // NUL it fills bytes 0 to 5, so the next name starts at 6 and the total is 6 + 5 = 11.
    zone.types[0].abbrev = "A\x1b[2J";
    zone.types[1].abbrev = "B\nC\xff";
    // The file name holds a real tab, while the expected source line holds a backslash and a 't'.
    fixture.write("Odd\tName", build_tzif(zone));
    tool_run run = run_ztime({"zone", "--zonedir", fixture.path(), "--tz", "Odd\tName"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(lines_of(run.out),
              (std::vector<std::string>{
                  "source: zone file " + fixture.path() + "/Odd\\tName",
                  "data: version 1 only",
                  "types: 2; before the first transition: type 0 (A__2J)",
                  "  type  offset              dst  std  ut  abbreviation",
                  "  0     3600 (+01:00)       0    0    0   A__2J",
                  "  1     7200 (+02:00)       1    0    0   B_C_",
                  "abbreviations: 11 bytes",
                  "  0     \"A__2J\"",
                  "  6     \"B_C_\"",
                  "leap records: 0",
                  "transitions: 2",
                  "  999999999   2001-09-09 01:46:39 UT = 2001-09-09 02:46:39 A__2J  3600  dst 0  type 0",
                  "  1000000000  2001-09-09 01:46:40 UT = 2001-09-09 03:46:40 B_C_  7200  dst 1  type 1",
                  "  1099999999  2004-11-09 11:33:19 UT = 2004-11-09 13:33:19 B_C_  7200  dst 1  type 1",
                  "  1100000000  2004-11-09 11:33:20 UT = 2004-11-09 12:33:20 A__2J  3600  dst 0  type 0",
              }));
}

TEST(Zone, TransitionAtTheStartOfTheRangeHasOneSide) {
    scoped_zone_dir fixture;
    tzif_description zone;
    zone.types = {{-3600, 0, "WWW"}, {-7200, 0, "XXX"}};
    // The change at -100 is listed at 0 with type 1 already in force, and with no row for -1. The
    // one at 86400 keeps both sides, so three rows follow the header.
    zone.transitions = {{-100, 1}, {86400, 0}};
    fixture.write("Fixture/Start", build_tzif(zone));
    tool_run run = run_ztime({"zone", "--zonedir", fixture.path(), "--tz", "Fixture/Start"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    // Stops the test before end() - 4 could step in front of the first element.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{
                  "transitions: 2",
                  "  0           1970-01-01 00:00:00 UT = 1969-12-31 22:00:00 XXX  -7200  dst 0  type 1",
                  "  86399       1970-01-01 23:59:59 UT = 1970-01-01 21:59:59 XXX  -7200  dst 0  type 1",
                  "  86400       1970-01-02 00:00:00 UT = 1970-01-01 23:00:00 WWW  -3600  dst 0  type 0",
              }));
}

// The data line names the block the file gave, in explain's words; a zone
// from a TZ string has no file and no such line.
TEST(Zone, SaysWhichDataBlockWasUsed) {
    // A version of '\0' builds a version 1 file. An empty cut leaves the file whole, and a number
    // cuts it to that many bytes.
    struct row {
        const char* name;
        char version;
        std::optional<std::size_t> cut;
        const char* data;
    };
    // The 156 bytes add up as a 44-byte header and 30 bytes of 32-bit data, then a second header
    // of 44 and 38 bytes of 64-bit data. The second data block holds 2 * 8 transition times, 2
    // type indexes, 2 * 6 type bytes and 8 abbreviation bytes. A cut at 155 thus loses its last
    // byte and leaves the first block complete.
    const row rows[] = {
        {"version 1", '\0', std::nullopt, "data: version 1 only"},
        {"version 2", '2', std::nullopt, "data: version-2 data used"},
        {"second block cut", '2', 155,
         "data: version-2 data refused at byte 155: the counts require 156 bytes, but the file "
         "has 155; version-1 data used"},
    };
    scoped_zone_dir fixture;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = ztime::testing::two_change_zone();
        zone.version = r.version;
        zone.truncate_to = r.cut;
        // Every row writes the same name, so the file must be written before the run in the same
        // pass.
        fixture.write("Fixture/Data", build_tzif(zone));
        tool_run run = run_ztime({"zone", "--zonedir", fixture.path(), "--tz", ":Fixture/Data"});
        std::vector<std::string> lines = lines_of(run.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], r.data);
    }
    tool_run run = run_ztime({"zone", "--tz", "JST-9"});
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 2u);
    // With no data line, the types line moves up to second place.
    EXPECT_EQ(lines[1].rfind("types:", 0), 0u) << lines[1];
}

TEST(Zone, FromAndToKeepTheTransitionsOfThoseUtcYears) {
    scoped_zone_dir fixture;
    fixture.write("Fixture/Two", build_tzif(ztime::testing::two_change_zone()));
    struct row {
        const char* name;
        std::vector<std::string> range;
        std::string header;
        std::vector<std::string> instants;
    };
    // The header counts all transitions of the zone whatever the range, so it stays at 2 while the
    // rows shrink. A bound left out shows as 1970 or 2106, but a given one is echoed as typed,
    // even outside those years. The rows also cover both spellings, "--from 2001" and
    // "--from=2002".
    const row rows[] = {
        {"both years", {"--from", "2001", "--to", "2001"},
         "transitions: 2 (listed: UTC years 2001 to 2001)", {"999999999", "1000000000"}},
        {"from only", {"--from=2002"}, "transitions: 2 (listed: UTC years 2002 to 2106)",
         {"1099999999", "1100000000"}},
        {"to only", {"--to", "2003"}, "transitions: 2 (listed: UTC years 1970 to 2003)",
         {"999999999", "1000000000"}},
        {"years past the range", {"--from", "-5", "--to", "99999"},
         "transitions: 2 (listed: UTC years -5 to 99999)",
         {"999999999", "1000000000", "1099999999", "1100000000"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> arguments = {"zone", "--zonedir", fixture.path(), "--tz",
                                              "Fixture/Two"};
        arguments.insert(arguments.end(), r.range.begin(), r.range.end());
        tool_run run = run_ztime(arguments);
        EXPECT_EQ(run.status, 0);
        // The newlines on both sides make this match a whole line, so extra text after the header
        // would fail.
        EXPECT_NE(run.out.find("\n" + r.header + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(listed_instants(run.out), r.instants);
    }
}

// The last five lines are the header and both sides of two changes. In March one second leads from
// 01:59:59 EST to 03:00:00 EDT; in November 01:59:59 EDT is followed by 01:00:00 EST. The 273 is a
// property of the bundled file and changes if a file with other transitions replaces it.
TEST(Zone, BundledNewYorkIn2013) {
    tool_run run = run_ztime({"zone", "--zonedir", bundled_zones(), "--tz", ":America/New_York",
                              "--from", "2013", "--to", "2013"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.front(), "source: zone file " + bundled_zones() + "/America/New_York");
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{
                  "transitions: 273 (listed: UTC years 2013 to 2013)",
                  "  1362898799  2013-03-10 06:59:59 UT = 2013-03-10 01:59:59 EST  -18000  dst 0  type 2",
                  "  1362898800  2013-03-10 07:00:00 UT = 2013-03-10 03:00:00 EDT  -14400  dst 1  type 1",
                  "  1383458399  2013-11-03 05:59:59 UT = 2013-11-03 01:59:59 EDT  -14400  dst 1  type 1",
                  "  1383458400  2013-11-03 06:00:00 UT = 2013-11-03 01:00:00 EST  -18000  dst 0  type 2",
              }));
}

// Looks at the first four bytes only, so true does not mean that the rest can be read as a zone. A
// file that is missing or shorter than four bytes makes the read fail and gives false.
bool is_zone_file(const char* path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    // The length is passed because the array has no terminating NUL.
    return file.read(magic, sizeof magic) && std::string(magic, sizeof magic) == "TZif";
}

TEST(Zone, SourceNamesWhereTheZoneCameFrom) {
    scoped_zone_dir fixture;
    fixture.write("etc/localtime", build_tzif(ztime::testing::two_change_zone()));
    struct row {
        const char* name;
        std::vector<std::string> environment;
        std::vector<std::string> options;
        std::string source;
    };
    // Falling back to UTC still counts as success, as every row expects status 0. The last row
    // shows that --zonedir does not move the default zone: the fixture has its own etc/localtime,
    // yet the host's is expected until ZTDIR names the fixture.
    const row rows[] = {
        {"TZ string", {}, {"--tz", "EST5EDT,M3.2.0,M11.1.0"},
         "source: TZ string \"EST5EDT,M3.2.0,M11.1.0\""},
        {"fall-back", {}, {"--tz", ":Nowhere/Zone"}, "source: UTC (fall-back), built in"},
        {"empty value", {}, {"--tz", ""}, "source: UTC, for the empty TZ (no file read)"},
        // By its real path, as explain names it.
        {"default zone", {"ZTDIR=" + fixture.path()}, {},
         "source: the default zone, zone file " + fixture.path() + "/etc/localtime"},
        {"default zone, ZTDIR unset", {}, {}, "source: the default zone, zone file /etc/localtime"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Only the row with neither environment nor options depends on the host. The empty value
        // row still passes --tz, so its options are not empty and it always runs.
        if (r.environment.empty() && r.options.empty() && !is_zone_file("/etc/localtime")) {
            continue;  // this host's default zone is none
        }
        std::vector<std::string> arguments = {"zone", "--zonedir", fixture.path()};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        tool_run run = run_ztime(arguments, r.environment);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(lines_of(run.out).front(), r.source);
    }
}

}  // namespace
