// Bad input: one line on standard error naming the argument, exit status 2,
// and every good line still printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::run_ztime;
using ztime::testing::tool_run;

// Each row runs the tool once and compares both streams in full, so an extra message, a missing
// newline or a good line lost after a bad one fails it. A row expects exactly one message, even
// where good input stands on both sides of the bad.
TEST(Arguments, BadInputIsNamedOnStandardErrorWithStatusTwo) {
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
        std::string err;
    };
    // What convert prints for instants 1 and 3 in UTC. After the abbreviation come the offset in
    // seconds, the daylight flag, the weekday counted from Sunday as 0 (4 is Thursday) and the day
    // of the year counted from 0.
    const std::string one = "1\t1970-01-01 00:00:01\tGMT\t0\t0\t4\t0\n";
    const std::string three = "3\t1970-01-01 00:00:03\tGMT\t0\t0\t4\t0\n";
    const row rows[] = {
        {"number gone wrong among instants", {"convert", "--tz=", "1", "3x", "3"}, "", one + three,
         "ztime convert: '3x' is not an instant (0 to 4294967295, or now)\n"},
        {"one past the last instant", {"convert", "--tz=", "4294967296", "1"}, "", one,
         "ztime convert: '4294967296' is not an instant (0 to 4294967295, or now)\n"},
        {"negative instant", {"convert", "--tz=", "-1"}, "", "",
         "ztime convert: '-1' is not an instant (0 to 4294967295, or now)\n"},
        {"sign before an instant", {"format", "--tz=", "%s", "+1"}, "", "",
         "ztime format: '+1' is not an instant (0 to 4294967295, or now)\n"},
        // Blank lines are skipped, but they count.
        {"bad lines of standard input", {"convert", "--tz="}, "1\n\n \t\n1x\n3\n", one + three,
         "ztime convert: line 4: '1x' is not an instant (0 to 4294967295, or now)\n"},
        {"unknown subcommand", {"frobnicate"}, "", "",
         "ztime: unknown subcommand 'frobnicate' (try 'ztime --help')\n"},
        {"unknown option", {"convert", "--local", "1"}, "", "",
         "ztime convert: unknown option '--local'\n"},
        {"unknown short option", {"zone", "-v"}, "", "", "ztime zone: unknown option '-v'\n"},
        {"option without its value", {"convert", "1", "--tz"}, "", "",
         "ztime convert: option --tz needs a value\n"},
        {"option of another subcommand", {"zone", "--utc"}, "", "",
         "ztime zone: option --utc does not apply here\n"},
        {"zone source of no kind", {"convert", "--tzdb", "disk", "1"}, "", "",
         "ztime convert: --tzdb 'disk': 'files' or 'embedded'\n"},
        {"year that is no number", {"zone", "--from", "20x3"}, "", "",
         "ztime zone: --from '20x3' is not a year\n"},
        {"years reversed", {"zone", "--tz=", "--from", "2004", "--to", "2001"}, "", "",
         "ztime zone: --from 2004 lies after --to 2001: no year is in between\n"},
        {"strict where nothing falls back", {"explain", "--strict", "UTC0"}, "", "",
         "ztime explain: option --strict does not apply here\n"},
        {"mktime missing a field", {"mktime", "2013", "1", "1", "0", "0"}, "", "",
         "ztime mktime: missing SECOND\n"},
        {"mktime field no number", {"mktime", "2013", "March", "1", "0", "0", "0", "0"}, "", "",
         "ztime mktime: MONTH 'March' is not a number that fits an int\n"},
        {"mktime field past int", {"mktime", "2013", "1", "1", "0", "0", "2147483648", "0"}, "",
         "", "ztime mktime: SECOND '2147483648' is not a number that fits an int\n"},
        {"mktime daylight flag", {"mktime", "2013", "1", "1", "0", "0", "0", "2"}, "", "",
         "ztime mktime: ISDST '2' must be -1, 0 or 1\n"},
        {"mktime extra argument", {"mktime", "2013", "1", "1", "0", "0", "0", "0", "7"}, "", "",
         "ztime mktime: unexpected argument '7'\n"},
        {"format without a format", {"format"}, "", "", "ztime format: missing FORMAT\n"},
        {"explain with two values", {"explain", "UTC0", "GMT0"}, "", "",
         "ztime explain: unexpected argument 'GMT0'\n"},
    };
    // The row's name goes into the trace, since the checks below are the same for each row and
    // would not tell which one failed.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tool_run run = run_ztime(r.arguments, {}, r.input);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, r.out);
        EXPECT_EQ(run.err, r.err);
    }
}

// Negative fields are numbers, not options; "--" ends the options.
TEST(Arguments, NegativeNumbersAndDoubleDashArePositional) {
    // The fields carry: 2 January 00:00 less one hour is 1 January 23:00, less one minute 22:59,
    // less 60 seconds 22:58:00. That is 22 * 3600 + 58 * 60 = 82680.
    tool_run run = run_ztime({"mktime", "--tz=", "1970", "1", "2", "-1", "-1", "-60", "-1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "82680\t1970-01-01 22:58:00\tGMT\t0\t0\t4\t0\n");

    // After "--" even the name of a real option is a value, here the TZ text that explain echoes
    // in its first line.
    run = run_ztime({"explain", "--", "--tz"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ztime::testing::lines_of(run.out).front(), "TZ=\"--tz\"");
}

TEST(Arguments, HelpGoesToStandardOutput) {
    for (const char* subcommand : {"convert", "mktime", "format", "zone", "explain"}) {
        SCOPED_TRACE(subcommand);
        tool_run run = run_ztime({subcommand, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // rfind with position 0 can match only at the very start, so this tests for a prefix; the
        // usage line must come first.
        EXPECT_EQ(run.out.rfind(std::string("usage: ztime ") + subcommand, 0), 0u) << run.out;
    }
    // Without a subcommand the general help is printed, and it has to document the exit status.
    tool_run run = run_ztime({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Exit status"), std::string::npos);
}

}  // namespace
