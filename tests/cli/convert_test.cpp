// convert, mktime and format: the lines the tool prints, on the bundled
// zones and on a fixture zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::bundled_zones;
using ztime::testing::run_ztime;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tool_run;

// Option and value in one argument. Other rows pass "--tz" and its value as two, so both spellings
// are exercised.
const std::string NEW_YORK = "--tz=:America/New_York";

// Appends the bundled zone directory, so that results don't depend on the host's zone files. The
// option lands after the positional arguments, and some callers add more of those behind it: the
// tool has to accept options anywhere among them.
std::vector<std::string> with_zones(std::vector<std::string> arguments) {
    arguments.push_back("--zonedir");
    arguments.push_back(bundled_zones());
    return arguments;
}

// 1362898799 is 06:59:59 UTC, read at -18000 as 01:59:59; one second later the offset is -14400
// and the clock shows 03:00:00. The two November instants lie 3600 seconds apart and show the same
// 01:00:00. The last column counts days from 0: 10 March is 31 + 28 + 10 - 1 = 68.
TEST(Convert, PrintsTheSevenColumnsOfEachReading) {
    // Both sides of the spring gap, the repeated 01:00 of the autumn told
    // apart by abbreviation and offset, and both ends of the instant range.
    tool_run run = run_ztime(with_zones({"convert", NEW_YORK, "1362898799", "1362898800",
                                         "1383454800", "1383458400", "0", "4294967295"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "1362898799\t2013-03-10 01:59:59\tEST\t-18000\t0\t0\t68\n"
              "1362898800\t2013-03-10 03:00:00\tEDT\t-14400\t1\t0\t68\n"
              "1383454800\t2013-11-03 01:00:00\tEDT\t-14400\t1\t0\t306\n"
              "1383458400\t2013-11-03 01:00:00\tEST\t-18000\t0\t0\t306\n"
              "0\t1969-12-31 19:00:00\tEST\t-18000\t0\t3\t364\n"
              "4294967295\t2106-02-07 01:28:15\tEST\t-18000\t0\t0\t37\n");
}

// --utc wins over a zone given in the same command: 1362898800 reads 07:00:00, not New York's
// 03:00:00.
TEST(Convert, UtcReadsThroughGmtime) {
    tool_run run = run_ztime(with_zones({"convert", "--utc", NEW_YORK, "1362898800", "0"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "1362898800\t2013-03-10 07:00:00\tGMT\t0\t0\t0\t68\n"
              "0\t1970-01-01 00:00:00\tGMT\t0\t0\t4\t0\n");
}

// Blanks around the number and a carriage return before the newline are dropped, and the instant
// is printed back without them.
TEST(Convert, ReadsOneInstantALineFromStandardInput) {
    tool_run run = run_ztime(with_zones({"convert", NEW_YORK}), {}, "1362898800\n  0 \r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "1362898800\t2013-03-10 03:00:00\tEDT\t-14400\t1\t0\t68\n"
              "0\t1969-12-31 19:00:00\tEST\t-18000\t0\t3\t364\n");
}

// Where the zone comes from: the option, the inherited TZ, the default zone.
TEST(Convert, TakesTheZoneFromTzOptionInheritedTzOrDefaultZone) {
    scoped_zone_dir fixture;
    fixture.write("Fixture/Two", ztime::testing::build_tzif(ztime::testing::two_change_zone()));
    // The default zone, found under ZTDIR when neither the option nor TZ names one; only the last
    // row reads it.
    fixture.write("etc/localtime", ztime::testing::build_tzif(ztime::testing::two_change_zone()));
    // The bundled zones come in through the environment here and not through with_zones, which
    // leaves --zonedir free for the row that tests it.
    const std::string zonedir = "TZDIR=" + bundled_zones();
    struct row {
        const char* name;
        std::vector<std::string> environment;
        std::vector<std::string> options;
        std::string expected;
    };
    // The instant is 10:00 UTC on 10 March 2013, the first second of daylight time in Los Angeles,
    // and each source gives it a different hour: 03:00 there, 06:00 in New York, 19:00 for JST-9,
    // 11:00 in the fixture. An empty --tz still counts as given: it yields UTC although TZ is
    // inherited.
    const row rows[] = {
        {"option", {zonedir}, {"--tz", ":America/Los_Angeles"},
         "1362909600\t2013-03-10 03:00:00\tPDT\t-25200\t1\t0\t68\n"},
        {"inherited TZ", {zonedir, "TZ=:America/Los_Angeles"}, {},
         "1362909600\t2013-03-10 03:00:00\tPDT\t-25200\t1\t0\t68\n"},
        {"option over inherited TZ", {zonedir, "TZ=:America/Los_Angeles"}, {NEW_YORK},
         "1362909600\t2013-03-10 06:00:00\tEDT\t-14400\t1\t0\t68\n"},
        {"empty option is UTC", {zonedir, "TZ=:America/Los_Angeles"}, {"--tz", ""},
         "1362909600\t2013-03-10 10:00:00\tGMT\t0\t0\t0\t68\n"},
        {"TZ string", {}, {"--tz", "JST-9"},
         "1362909600\t2013-03-10 19:00:00\tJST\t32400\t0\t0\t68\n"},
        {"fixture directory", {}, {"--zonedir", fixture.path(), "--tz", "Fixture/Two"},
         "1362909600\t2013-03-10 11:00:00\tAAA\t3600\t0\t0\t68\n"},
        {"default zone", {"ZTDIR=" + fixture.path()}, {},
         "1362909600\t2013-03-10 11:00:00\tAAA\t3600\t0\t0\t68\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> arguments = {"convert", "1362909600"};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        tool_run run = run_ztime(arguments, r.environment);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, r.expected);
    }
}

// The fixture is at +3600 until 1000000000, then at +7200 with the daylight flag set until
// 1100000000, then at +3600 again. Each change is read at its last second before and its first
// second after, so a search that is off by one shows up: 02:46:39 is followed by 03:46:40, and
// 13:33:19 by 12:33:20.
TEST(Convert, FixtureZoneAroundItsTransitions) {
    scoped_zone_dir fixture;
    fixture.write("Fixture/Two", ztime::testing::build_tzif(ztime::testing::two_change_zone()));
    tool_run run = run_ztime({"convert", "--zonedir", fixture.path(), "--tz", ":Fixture/Two",
                              "999999999", "1000000000", "1099999999", "1100000000"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "999999999\t2001-09-09 02:46:39\tAAA\t3600\t0\t0\t251\n"
              "1000000000\t2001-09-09 03:46:40\tBBB\t7200\t1\t0\t251\n"
              "1099999999\t2004-11-09 13:33:19\tBBB\t7200\t1\t2\t313\n"
              "1100000000\t2004-11-09 12:33:20\tAAA\t3600\t0\t2\t313\n");
}

TEST(Mktime, PrintsTheInstantAndTheNormalisedReading) {
    scoped_zone_dir fixture;
    fixture.write("Fixture/Two", ztime::testing::build_tzif(ztime::testing::two_change_zone()));
    struct row {
        const char* name;
        std::vector<std::string> arguments;  // after the zone options
        std::string expected;
        // 0 with a reading, or 1 with FAIL on standard output and the reason on standard error.
        int status;
        const char* outside = nullptr;  // the reading said to lie outside the range
    };
    // In the carry row, month 14 of 2012 is February 2013 and day 0 the last of January; hour 24
    // moves on to 1 February 00:00, minute -1 goes back to 23:59 and second 60 returns to
    // 00:00:00. The two FAIL rows lie one second outside the range: 18:59:59 at -05:00 is instant
    // -1, and 01:28:16 is 4294967296.
    const row rows[] = {
        {"plain", {"2013", "7", "2", "8", "0", "0", "-1"},
         "1372766400\t2013-07-02 08:00:00\tEDT\t-14400\t1\t2\t182\n", 0},
        {"fields out of range carry", {"2012", "14", "0", "24", "-1", "60", "-1"},
         "1359694800\t2013-02-01 00:00:00\tEST\t-18000\t0\t5\t31\n", 0},
        {"repeated hour as daylight time", {"2013", "11", "3", "1", "0", "0", "1"},
         "1383454800\t2013-11-03 01:00:00\tEDT\t-14400\t1\t0\t306\n", 0},
        {"repeated hour as standard time", {"2013", "11", "3", "1", "0", "0", "0"},
         "1383458400\t2013-11-03 01:00:00\tEST\t-18000\t0\t0\t306\n", 0},
        {"before the range", {"1969", "12", "31", "18", "59", "59", "0"}, "FAIL\n", 1,
         "1969-12-31 18:59:59"},
        {"after the range", {"2106", "2", "7", "1", "28", "16", "0"}, "FAIL\n", 1,
         "2106-02-07 01:28:16"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> arguments = with_zones({"mktime", NEW_YORK});
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        tool_run run = run_ztime(arguments);
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.out, r.expected);
        EXPECT_EQ(run.err, r.outside == nullptr
                               ? ""
                               : "ztime mktime: " + std::string(r.outside) + " in :America/New_York" +
                                     " lies outside the range of instants, 1970-01-01 00:00:00 "
                                     "to 2106-02-07 06:28:15 UTC\n");
    }

    // 03:46:40 is the first local time after the fixture's gap, which runs from 02:46:40 to
    // 03:46:39, so it has just one instant.
    tool_run run = run_ztime({"mktime", "--zonedir", fixture.path(), "--tz", "Fixture/Two",
                              "2001", "9", "9", "3", "46", "40", "-1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1000000000\t2001-09-09 03:46:40\tBBB\t7200\t1\t0\t251\n");
}

// The first positional argument is the format, the rest are instants; without any, they are read
// from standard input, as the second run does.
TEST(Format, PrintsOneLinePerInstant) {
    tool_run run = run_ztime(with_zones({"format", NEW_YORK, "%Y-%m-%d %H:%M:%S %Z (%z) %s",
                                         "1362898799", "1362898800"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "2013-03-10 01:59:59 EST (-0500) 1362898799\n"
              "2013-03-10 03:00:00 EDT (-0400) 1362898800\n");

    run = run_ztime(with_zones({"format", "--utc", NEW_YORK, "%F %T %Z"}), {}, "1362898800\n");
    EXPECT_EQ(run.out, "2013-03-10 07:00:00 GMT\n");

    // An empty format is a format and not a missing one: it gives an empty line and status 0.
    run = run_ztime({"format", "", "0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n");
}

// A result that does not fit, or that strftime cannot make, is reported
// for its instant; the others are still printed.
TEST(Format, ReportsAResultItCannotPrint) {
    // 43 * 24 = 1032 characters, the smallest multiple of 24 above the limit of 1023.
    std::string long_format;
    for (int i = 0; i < 43; ++i) long_format += "%c";  // 24 characters each
    tool_run run = run_ztime({"format", "--tz", "", long_format, "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ztime format: 0: the result has 1032 characters; at most 1023 fit\n");

    // Too long even to count: the message still gives the real limit.
    std::string longer_format;
    // 2800 * 24 = 67200 lies above 65535, the highest length the message gives as a number.
    for (int i = 0; i < 2800; ++i) longer_format += "%c";  // 67200 characters
    run = run_ztime({"format", "--tz", "", longer_format, "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "ztime format: 0: the result has more than 65535 characters; at most 1023 fit\n");

    // 42 of them fit: 1008 characters.
    run = run_ztime({"format", "--tz", "", long_format.substr(2), "0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.size(), 1009u);

    // The last instant's reading has no instant under mktime's failure value.
    run = run_ztime({"format", "--tz", "", "%s", "4294967294", "4294967295", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "4294967294\n1\n");
    EXPECT_EQ(run.err,
              "ztime format: 4294967295: no text: %s finds no instant for the reading\n");
}

}  // namespace
