// ISO 8601 and RFC 3339 times as the tool's instants, in arguments and on
// standard input, each refusal in the parser's words; %:z in format; the
// --offset option; and the warning for a TZ that looks like an ISO offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::bundled_zones;
using ztime::testing::run_ztime;
using ztime::testing::tool_run;

// The colon in front marks the rest as the name of a zone file, so the text is not tried as a
// POSIX rule. --zonedir from with_zones says where that file lies.
const std::string NEW_YORK = "--tz=:America/New_York";

// Takes its argument by value and appends to that copy, so a caller can pass a braced list. The
// option lands after the positional arguments, which means these tests also rely on the tool
// accepting options at the end.
std::vector<std::string> with_zones(std::vector<std::string> arguments) {
    arguments.push_back("--zonedir");
    arguments.push_back(bundled_zones());
    return arguments;
}

// Daylight time ended at 06:00 UTC that day, so 01:30 occurred twice: as EDT at 05:30 UTC
// (1383456600) and as EST at 06:30 UTC (1383460200). Every spelling below must reach one of these
// two, except the bare date, which is local midnight.
TEST(IsoInput, TimesWithAndWithoutAnOffsetAreInstants) {
    // 2013-11-03 01:30 is New York's repeated hour: without an offset the
    // earlier, with one the one it names.
    tool_run run = run_ztime(with_zones({"convert", NEW_YORK, "2013-11-03T01:30:00-05:00",
                                         "2013-11-03T01:30", "2013-11-03T06:30:00Z",
                                         "20131103T0630Z", "2013-W44-7T01:30:00-04:00",
                                         "2013-307"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The week date 2013-W44-7 is the Sunday of week 44, 3 November, and its -04:00 picks the EDT
    // pass. The ordinal date 2013-307 is the same day, since October ends on day 304; the last
    // column shows 306 because it counts from 0.
    EXPECT_EQ(run.out,
              "1383460200\t2013-11-03 01:30:00\tEST\t-18000\t0\t0\t306\n"
              "1383456600\t2013-11-03 01:30:00\tEDT\t-14400\t1\t0\t306\n"
              "1383460200\t2013-11-03 01:30:00\tEST\t-18000\t0\t0\t306\n"
              "1383460200\t2013-11-03 01:30:00\tEST\t-18000\t0\t0\t306\n"
              "1383456600\t2013-11-03 01:30:00\tEDT\t-14400\t1\t0\t306\n"
              "1383451200\t2013-11-03 00:00:00\tEDT\t-14400\t1\t0\t306\n");
    // Standard input takes the same, among decimal instants, in order.
    tool_run lines = run_ztime(with_zones({"format", NEW_YORK, "%FT%T%:z"}), {},
                               "1383460200\n2013-11-03T01:30:00-05:00\n2013-02-30T00:00Z\n"
                               "  2013-11-03t06:30:00z \r\n0\n");
    // One refused line is enough for status 2, although the four other lines are still converted
    // and stay in order.
    EXPECT_EQ(lines.status, 2);
    EXPECT_EQ(lines.out,
              "2013-11-03T01:30:00-05:00\n2013-11-03T01:30:00-05:00\n"
              "2013-11-03T01:30:00-05:00\n1969-12-31T19:00:00-05:00\n");
    EXPECT_EQ(lines.err,
              "ztime format: line 3: '2013-02-30T00:00Z' is not an instant: time text refused at "
              "character 9: the month has no such day in that year\n");
}

TEST(IsoInput, RefusalsNameTheReasonAndTheCharacter) {
    // The last argument is all digits and so is read as a decimal instant, not as the compact date
    // 2024-01-01. 20240101 seconds are 234 days and 22501 seconds, which is 06:15:01 UTC or
    // 02:15:01 EDT on 23 August 1970.
    tool_run run = run_ztime(with_zones({"convert", NEW_YORK, "2024-13-01T00:00Z",
                                         "2024-10-27T02:30:00+24:00", "2024-03-311T00:00Z",
                                         "1969-12-31T23:59:59Z", "2024x01-01", "20240101"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "20240101\t1970-08-23 02:15:01\tEDT\t-14400\t1\t0\t234\n");
    // The character named is where the faulty part begins: 21 is the first digit after the plus
    // sign, and 11 is the surplus third digit of the day. A time out of range has no single faulty
    // character and is reported at 1. 2024x01-01 is not taken for a time at all, so it gets the
    // general message without a parser's reason.
    EXPECT_EQ(run.err,
              "ztime convert: '2024-13-01T00:00Z' is not an instant: time text refused at "
              "character 6: the month must lie within 1..12\n"
              "ztime convert: '2024-10-27T02:30:00+24:00' is not an instant: time text refused "
              "at character 21: the offset is malformed (Z, +hh, +hhmm or +hh:mm, RFC 3339 only "
              "the last; hours 0-23, minutes 0-59)\n"
              "ztime convert: '2024-03-311T00:00Z' is not an instant: time text refused at "
              "character 11: the form has no place for this character\n"
              "ztime convert: '1969-12-31T23:59:59Z' is not an instant: time text refused at "
              "character 1: the time lies outside 1970-01-01 00:00:00 .. 2106-02-07 06:28:15 "
              "UTC\n"
              "ztime convert: '2024x01-01' is not an instant (0 to 4294967295, or now)\n");
}

TEST(IsoInput, FormatWritesRfc3339WithColonOffsets) {
    // The arguments' path and standard input's batch path agree.
    tool_run arguments =
        run_ztime(with_zones({"format", NEW_YORK, "%Y-%m-%dT%H:%M:%S%:z|%:|%z", "1383460200"}));
    tool_run input =
        run_ztime(with_zones({"format", NEW_YORK, "%Y-%m-%dT%H:%M:%S%:z|%:|%z"}), {}, "1383460200\n");
    // A %: that no z follows is copied to the output as it stands, and plain %z keeps its form
    // without a colon.
    EXPECT_EQ(arguments.out, "2013-11-03T01:30:00-05:00|:|-0500\n");
    EXPECT_EQ(input.out, arguments.out);
    tool_run utc = run_ztime({"format", "--utc", "%FT%T%:z", "0"});
    EXPECT_EQ(utc.out, "1970-01-01T00:00:00+00:00\n");
}

TEST(IsoInput, OffsetReadsTheIsoWayAndTzThePosixWay) {
    // The same text is read here as three hours east and further down, given as TZ, as three hours
    // west. The zone's abbreviation becomes +03, made from the offset and not from the letters
    // UTC.
    tool_run offset = run_ztime({"convert", "--offset", "UTC+3", "0"});
    EXPECT_EQ(offset.status, 0);
    EXPECT_EQ(offset.err, "");
    EXPECT_EQ(offset.out, "0\t1970-01-01 03:00:00\t+03\t10800\t0\t4\t0\n");
    // The minutes take the sign of the hours: -03:30 is 12600 seconds west, so instant 0 falls at
    // 20:30 on the day before.
    tool_run colon = run_ztime({"format", "--offset=-03:30", "%F %T %Z %:z", "0"});
    EXPECT_EQ(colon.out, "1969-12-31 20:30:00 -0330 -03:30\n");

    // TZ keeps its reading, now with a word about it.
    tool_run posix = run_ztime({"convert", "--tz", "UTC+3", "0"});
    // The warning leaves the result and the exit status alone, so a script that relies on the
    // POSIX reading keeps working.
    EXPECT_EQ(posix.status, 0);
    EXPECT_EQ(posix.out, "0\t1969-12-31 21:00:00\tUTC\t-10800\t0\t3\t364\n");
    EXPECT_EQ(posix.err,
              "ztime convert: warning: TZ 'UTC+3' looks like an ISO 8601 offset, but TZ is read "
              "the POSIX way, hours west: it reads as UTC-03:00 (for UTC+03:00 give --offset "
              "'UTC+3')\n");
    // A TZ inherited from the environment is warned about just as one given with --tz is.
    tool_run inherited = run_ztime({"format", "%z", "0"}, {"TZ=+08:00"});
    EXPECT_EQ(inherited.out, "-0800\n");
    EXPECT_EQ(inherited.err,
              "ztime format: warning: TZ '+08:00' looks like an ISO 8601 offset, but TZ is read "
              "the POSIX way, hours west: it reads as UTC-08:00 (for UTC+08:00 give --offset "
              "'+08:00')\n");
    tool_run explain = run_ztime({"explain", "GMT-2"});
    EXPECT_EQ(explain.status, 0);
    EXPECT_EQ(explain.err,
              "ztime explain: warning: TZ 'GMT-2' looks like an ISO 8601 offset, but TZ is read "
              "the POSIX way, hours west: it reads as UTC+02:00 (for UTC-02:00 give --offset "
              "'GMT-2')\n");
    // Offsets of 0 read alike both ways, and names are no offsets.
    for (const char* quiet : {"UTC", "UTC+0", "Z", "EST5EDT", "JST-9"}) {
        SCOPED_TRACE(quiet);
        // Looks just for the word ISO, so other messages on standard error would not fail this
        // check.
        EXPECT_EQ(run_ztime({"convert", "--tz", quiet, "0"}).err.find("ISO"), std::string::npos);
    }

    tool_run bad = run_ztime({"convert", "--offset", "+24:00", "0"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "ztime convert: --offset '+24:00' is no ISO offset (such as +08:00, -0330, Z or "
              "UTC+3)\n");
    // Neither option overrides the other, even though both are valid on their own.
    tool_run both = run_ztime({"convert", "--offset", "+01:00", "--tz", "UTC", "0"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "ztime convert: --offset and --tz both give the zone: one of them\n");
}

}  // namespace
