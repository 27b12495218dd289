// Command lines that worked before the tool learned zones as arguments,
// several zones, "zones", "help" and the guarded standard input: each one's
// output and exit status, recorded from the tool as it was, must stay byte
// for byte what it was. @ZONES@ stands for the bundled zone directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::run_ztime;

// The rows below fill these fields by position. The input and both outputs share one type, so
// swapping two of them would still compile and would silently compare the wrong stream; a change
// of order here must be made in each row too.
struct recorded_run {
    // The words after the program name, one element for each, so an empty string is a real
    // argument: --tz followed by "" asks for the empty TZ. The last row has no arguments at all
    // and expects the complaint about a missing subcommand.
    std::vector<std::string> arguments;
    // Becomes the tool's standard input. It is turned into a std::string, so it must not be null
    // and would end at its first NUL byte. Rows that give their instants as arguments leave it
    // empty. In the JST-9 row the input has four lines but yields three results: the blank line is
    // passed over, and the spaces, the tab and the carriage return around the numbers are dropped.
    const char* input;
    // In these rows 0 means success, even when a warning is printed for a zone that was not found.
    // 1 goes with the FAIL of mktime, 2 with bad arguments or input, and 3 with --strict when no
    // zone is selected. One bad instant is enough for 2, although the good ones beside it still
    // convert.
    int status;
    // A convert line holds the instant, local time, abbreviation, offset in seconds, daylight
    // flag, weekday from Sunday 0 and day of the year from 0. For 1362898800 in New York that is
    // 03:00:00 EDT, -14400, 1, 0 and 68, since 31 + 28 + 9 days precede 10 March. The zone listing
    // shows each transition twice, at its last second before and its first second after:
    // 1583661599 is still 01:59:59 PST, 1583661600 is already 03:00:00 PDT.
    const char* out;
    const char* err;
};

// Several rows sit on the edges of daylight time. In New York 02:30 on 2013-03-10 does not exist,
// so mktime fails; 01:30 on 2013-11-03 occurs twice, and the ISDST argument picks 1383456600 or
// 1383460200, an hour apart. Out-of-range fields are carried over: month 13 of 2024 is January
// 2025, day 0 steps back to 31 December, hour 25 gives 01:00 on 1 January, minute 61 gives 02:01,
// and -5 seconds give 02:00:55. The year 2200 fails because the last instant, 4294967295, falls in
// 2106.
const recorded_run RECORDED[] = {
    {{"convert", "--tz", "America/New_York", "0", "1362898799", "1362898800", "4294967295"},
     "",
     0,
     "0\t1969-12-31 19:00:00\tEST\t-18000\t0\t3\t364\n1362898799\t2013-03-10 01:59:59\tEST\t-18000\t0\t0\t68\n1362898800\t2013-03-10 03:00:00\tEDT\t-14400\t1\t0\t68\n4294967295\t2106-02-07 01:28:15\tEST\t-18000\t0\t0\t37\n",
     ""},
    {{"convert", "--utc", "1362898800"},
     "",
     0,
     "1362898800\t2013-03-10 07:00:00\tGMT\t0\t0\t0\t68\n",
     ""},
    {{"convert", "--tz", "JST-9"},
     "0\n\n  100 \t\n1362898800\r\n",
     0,
     "0\t1970-01-01 09:00:00\tJST\t32400\t0\t4\t0\n100\t1970-01-01 09:01:40\tJST\t32400\t0\t4\t0\n1362898800\t2013-03-10 16:00:00\tJST\t32400\t0\t0\t68\n",
     ""},
    {{"convert", "--tz", "America/Los_Angeles", "abc", "5", "-1", "99999999999"},
     "",
     2,
     "5\t1969-12-31 16:00:05\tPST\t-28800\t0\t3\t364\n",
     "ztime convert: 'abc' is not an instant (0 to 4294967295, or now)\nztime convert: '-1' is not an instant (0 to 4294967295, or now)\nztime convert: '99999999999' is not an instant (0 to 4294967295, or now)\n"},
    {{"convert", "--tz", "America/Los_Angeles"},
     "12\nx y\n13\n",
     2,
     "12\t1969-12-31 16:00:12\tPST\t-28800\t0\t3\t364\n13\t1969-12-31 16:00:13\tPST\t-28800\t0\t3\t364\n",
     "ztime convert: line 2: 'x y' is not an instant (0 to 4294967295, or now)\n"},
    {{"convert", "--tz", ":No/Such_Zone", "0"},
     "",
     0,
     "0\t1970-01-01 00:00:00\tGMT\t0\t0\t4\t0\n",
     "ztime convert: warning: TZ ':No/Such_Zone' selects no zone, so UTC is used (see why: ztime explain ':No/Such_Zone')\n"},
    {{"convert", "--strict", "--tz", "No/Such_Zone", "0"},
     "",
     3,
     "",
     "ztime convert: TZ 'No/Such_Zone' selects no zone, so UTC is used (see why: ztime explain 'No/Such_Zone')\n"},
    {{"convert", "--tz", "", "1700000000"},
     "",
     0,
     "1700000000\t2023-11-14 22:13:20\tGMT\t0\t0\t2\t317\n",
     ""},
    {{"format", "--tz", "America/Los_Angeles", "%Y-%m-%d %H:%M:%S %Z %z %s", "1700000000", "0"},
     "",
     0,
     "2023-11-14 14:13:20 PST -0800 1700000000\n1969-12-31 16:00:00 PST -0800 0\n",
     ""},
    {{"format", "--utc", "%c|%j|%U", "1362898800"},
     "",
     0,
     "Sun Mar 10 07:00:00 2013|069|10\n",
     ""},
    {{"format", "--tz", "America/New_York", "%F %T %Z"},
     "1383454800\n1383458400\n",
     0,
     "2013-11-03 01:00:00 EDT\n2013-11-03 01:00:00 EST\n",
     ""},
    {{"format"},
     "",
     2,
     "",
     "ztime format: missing FORMAT\n"},
    {{"mktime", "--tz", "America/New_York", "2013", "3", "10", "2", "30", "0", "-1"},
     "",
     1,
     "FAIL\n",
     ""},
    {{"mktime", "--tz", "America/New_York", "2013", "11", "3", "1", "30", "0", "1"},
     "",
     0,
     "1383456600\t2013-11-03 01:30:00\tEDT\t-14400\t1\t0\t306\n",
     ""},
    {{"mktime", "--tz", "America/New_York", "2013", "11", "3", "1", "30", "0", "0"},
     "",
     0,
     "1383460200\t2013-11-03 01:30:00\tEST\t-18000\t0\t0\t306\n",
     ""},
    {{"mktime", "--tz", "America/Los_Angeles", "2024", "13", "0", "25", "61", "-5", "-1"},
     "",
     0,
     "1735725655\t2025-01-01 02:00:55\tPST\t-28800\t0\t3\t0\n",
     ""},
    {{"mktime", "--tz", "America/Los_Angeles", "2013", "3", "10", "2", "30", "0", "2"},
     "",
     2,
     "",
     "ztime mktime: ISDST '2' must be -1, 0 or 1\n"},
    {{"mktime", "--tz", "America/Los_Angeles", "2013", "x", "10", "2", "30", "0", "0"},
     "",
     2,
     "",
     "ztime mktime: MONTH 'x' is not a number that fits an int\n"},
    {{"mktime", "--tz", "UTC", "2200", "1", "1", "0", "0", "0", "0"},
     "",
     1,
     "FAIL\n",
     "ztime mktime: warning: TZ 'UTC' selects no zone, so UTC is used (see why: ztime explain 'UTC')\n"},
    {{"zone", "--tz", "America/Los_Angeles", "--from", "2020", "--to", "2021"},
     "",
     0,
     "source: zone file @ZONES@/America/Los_Angeles\ndata: version-2 data used\ntypes: 8; before the first transition: type 0 (LMT)\n  type  offset              dst  std  ut  abbreviation\n  0     -28378 (-07:52:58)  0    0    0   LMT\n  1     -25200 (-07:00)     1    0    0   PDT\n  2     -28800 (-08:00)     0    0    0   PST\n  3     -25200 (-07:00)     1    0    0   PWT\n  4     -25200 (-07:00)     1    1    1   PPT\n  5     -28800 (-08:00)     0    1    1   PST\n  6     -25200 (-07:00)     1    0    0   PDT\n  7     -28800 (-08:00)     0    0    0   PST\nabbreviations: 28 bytes\n  0     \"LMT\"\n  4     \"PDT\"\n  8     \"PST\"\n  12    \"PWT\"\n  16    \"PPT\"\n  20    \"PST\"\n  24    \"PDT\"\nleap records: 0\ntransitions: 273 (listed: UTC years 2020 to 2021)\n  1583661599  2020-03-08 09:59:59 UT = 2020-03-08 01:59:59 PST  -28800  dst 0  type 2\n  1583661600  2020-03-08 10:00:00 UT = 2020-03-08 03:00:00 PDT  -25200  dst 1  type 1\n  1604221199  2020-11-01 08:59:59 UT = 2020-11-01 01:59:59 PDT  -25200  dst 1  type 1\n  1604221200  2020-11-01 09:00:00 UT = 2020-11-01 01:00:00 PST  -28800  dst 0  type 2\n  1615715999  2021-03-14 09:59:59 UT = 2021-03-14 01:59:59 PST  -28800  dst 0  type 2\n  1615716000  2021-03-14 10:00:00 UT = 2021-03-14 03:00:00 PDT  -25200  dst 1  type 1\n  1636275599  2021-11-07 08:59:59 UT = 2021-11-07 01:59:59 PDT  -25200  dst 1  type 1\n  1636275600  2021-11-07 09:00:00 UT = 2021-11-07 01:00:00 PST  -28800  dst 0  type 2\n",
     ""},
    {{"zone", "--tz", "America/New_York", "--from", "2024", "--to", "2024"},
     "",
     0,
     "source: zone file @ZONES@/America/New_York\ndata: version-2 data used\ntypes: 8; before the first transition: type 0 (LMT)\n  type  offset              dst  std  ut  abbreviation\n  0     -17762 (-04:56:02)  0    0    0   LMT\n  1     -14400 (-04:00)     1    0    0   EDT\n  2     -18000 (-05:00)     0    0    0   EST\n  3     -18000 (-05:00)     0    1    1   EST\n  4     -14400 (-04:00)     1    0    0   EWT\n  5     -14400 (-04:00)     1    1    1   EPT\n  6     -14400 (-04:00)     1    0    0   EDT\n  7     -18000 (-05:00)     0    0    0   EST\nabbreviations: 28 bytes\n  0     \"LMT\"\n  4     \"EDT\"\n  8     \"EST\"\n  12    \"EWT\"\n  16    \"EPT\"\n  20    \"EST\"\n  24    \"EDT\"\nleap records: 0\ntransitions: 273 (listed: UTC years 2024 to 2024)\n  1710053999  2024-03-10 06:59:59 UT = 2024-03-10 01:59:59 EST  -18000  dst 0  type 2\n  1710054000  2024-03-10 07:00:00 UT = 2024-03-10 03:00:00 EDT  -14400  dst 1  type 1\n  1730613599  2024-11-03 05:59:59 UT = 2024-11-03 01:59:59 EDT  -14400  dst 1  type 1\n  1730613600  2024-11-03 06:00:00 UT = 2024-11-03 01:00:00 EST  -18000  dst 0  type 2\n",
     ""},
    {{"zone", "--tz", "CET-1CEST,M3.5.0,M10.5.0/3", "--to", "1971"},
     "",
     0,
     "source: TZ string \"CET-1CEST,M3.5.0,M10.5.0/3\"\ntypes: 2; before the first transition: type 1 (CET)\n  type  offset              dst  std  ut  abbreviation\n  0     7200 (+02:00)       1    0    0   CEST\n  1     3600 (+01:00)       0    0    0   CET\nabbreviations: 9 bytes\n  0     \"CET\"\n  4     \"CEST\"\nleap records: 0\ntransitions: 272 (listed: UTC years 1970 to 1971)\n  7520399     1970-03-29 00:59:59 UT = 1970-03-29 01:59:59 CET  3600  dst 0  type 1\n  7520400     1970-03-29 01:00:00 UT = 1970-03-29 03:00:00 CEST  7200  dst 1  type 0\n  25664399    1970-10-25 00:59:59 UT = 1970-10-25 02:59:59 CEST  7200  dst 1  type 0\n  25664400    1970-10-25 01:00:00 UT = 1970-10-25 02:00:00 CET  3600  dst 0  type 1\n  38969999    1971-03-28 00:59:59 UT = 1971-03-28 01:59:59 CET  3600  dst 0  type 1\n  38970000    1971-03-28 01:00:00 UT = 1971-03-28 03:00:00 CEST  7200  dst 1  type 0\n  57718799    1971-10-31 00:59:59 UT = 1971-10-31 02:59:59 CEST  7200  dst 1  type 0\n  57718800    1971-10-31 01:00:00 UT = 1971-10-31 02:00:00 CET  3600  dst 0  type 1\n",
     ""},
    {{"zone", "--tz", "UTC"},
     "",
     0,
     "source: UTC (fall-back), built in\ntypes: 1; before the first transition: type 0 (GMT)\n  type  offset              dst  std  ut  abbreviation\n  0     0 (+00:00)          0    0    0   GMT\nabbreviations: 4 bytes\n  0     \"GMT\"\nleap records: 0\ntransitions: 0\n",
     "ztime zone: warning: TZ 'UTC' selects no zone, so UTC is used (see why: ztime explain 'UTC')\n"},
    {{"explain", "America/Los_Angeles"},
     "",
     0,
     "TZ=\"America/Los_Angeles\"\nzone directory: @ZONES@ (TZDIR)\nzone file @ZONES@/America/Los_Angeles: loaded; version-2 data used; footer merged\n  footer TZ string \"PST8PDT,M3.2.0,M11.1.0\": accepted\nresult: zone file @ZONES@/America/Los_Angeles; tzname \"PST\" \"PDT\"\n",
     ""},
    {{"explain", "America/New_York"},
     "",
     0,
     "TZ=\"America/New_York\"\nzone directory: @ZONES@ (TZDIR)\nzone file @ZONES@/America/New_York: loaded; version-2 data used; footer merged\n  footer TZ string \"EST5EDT,M3.2.0,M11.1.0\": accepted\nresult: zone file @ZONES@/America/New_York; tzname \"EST\" \"EDT\"\n",
     ""},
    {{"explain", "EST5EDT,M3.2.0"},
     "",
     0,
     "TZ=\"EST5EDT,M3.2.0\"\nzone directory: @ZONES@ (TZDIR)\nzone file @ZONES@/EST5EDT,M3.2.0: not found\nTZ string \"EST5EDT,M3.2.0\": refused at character 15: the start date is not followed by ',' and an end date\n    EST5EDT,M3.2.0\n                  ^\nneither a zone file nor a TZ string: UTC\nUTC, zone file @ZONES@/GMT: not found\nUTC, built in: last-ditch TZ string \"GMT\": accepted\n  default rules, zone file @ZONES@/posixrules: not found; the built-in \"posixrules\" image stands in: loaded; version 1 only\nresult: UTC (fall-back), built in; tzname \"GMT\" \"   \"\n",
     ""},
    {{"explain", "CET-1CEST,M3.5.0,M10.5.0/3"},
     "",
     0,
     "TZ=\"CET-1CEST,M3.5.0,M10.5.0/3\"\nzone directory: @ZONES@ (TZDIR)\nzone file @ZONES@/CET-1CEST,M3.5.0,M10.5.0/3: not found\nTZ string \"CET-1CEST,M3.5.0,M10.5.0/3\": accepted\n  default rules, zone file @ZONES@/posixrules: not found; the built-in \"posixrules\" image stands in: loaded; version 1 only\nresult: TZ string \"CET-1CEST,M3.5.0,M10.5.0/3\"; tzname \"CET\" \"CEST\"\n",
     ""},
    {{"explain", ":No/Such_Zone"},
     "",
     0,
     "TZ=\":No/Such_Zone\"\nzone directory: @ZONES@ (TZDIR)\nzone file @ZONES@/No/Such_Zone: not found\na value that begins with ':' names a zone file only, never a TZ string: UTC\nUTC, zone file @ZONES@/GMT: not found\nUTC, built in: last-ditch TZ string \"GMT\": accepted\n  default rules, zone file @ZONES@/posixrules: not found; the built-in \"posixrules\" image stands in: loaded; version 1 only\nresult: UTC (fall-back), built in; tzname \"GMT\" \"   \"\n",
     ""},
    {{"explain", "No/Such_Zone"},
     "",
     0,
     "TZ=\"No/Such_Zone\"\nzone directory: @ZONES@ (TZDIR)\nzone file @ZONES@/No/Such_Zone: not found\nTZ string \"No/Such_Zone\": refused at character 13: the text ends after the standard name; an offset must follow it\n    No/Such_Zone\n                ^\nneither a zone file nor a TZ string: UTC\nUTC, zone file @ZONES@/GMT: not found\nUTC, built in: last-ditch TZ string \"GMT\": accepted\n  default rules, zone file @ZONES@/posixrules: not found; the built-in \"posixrules\" image stands in: loaded; version 1 only\nresult: UTC (fall-back), built in; tzname \"GMT\" \"   \"\n",
     ""},
    {{"explain", ""},
     "",
     0,
     "TZ=\"\"\nzone directory: @ZONES@ (TZDIR)\nTZ is the empty text: UTC, no file read\nresult: UTC, for the empty TZ (no file read); tzname \"GMT\" \"   \"\n",
     ""},
    {{"explain", "<+05>-5<+06"},
     "",
     0,
     "TZ=\"<+05>-5<+06\"\nzone directory: @ZONES@ (TZDIR)\nzone file @ZONES@/<+05>-5<+06: not found\nTZ string \"<+05>-5<+06\": refused at character 8: the daylight name opens with '<' and has no closing '>'\n    <+05>-5<+06\n           ^\nneither a zone file nor a TZ string: UTC\nUTC, zone file @ZONES@/GMT: not found\nUTC, built in: last-ditch TZ string \"GMT\": accepted\n  default rules, zone file @ZONES@/posixrules: not found; the built-in \"posixrules\" image stands in: loaded; version 1 only\nresult: UTC (fall-back), built in; tzname \"GMT\" \"   \"\n",
     ""},
    {{"--version"},
     "",
     0,
     "ztime 0.2.0\n",
     ""},
    {{"convert", "--from", "2000", "0"},
     "",
     2,
     "",
     "ztime convert: option --from does not apply here\n"},
    {{"zone", "--from", "2001", "--to", "2000"},
     "",
     2,
     "",
     "ztime zone: --from 2001 lies after --to 2000: no year is in between\n"},
    {{"convert", "--bogus"},
     "",
     2,
     "",
     "ztime convert: unknown option '--bogus'\n"},
    {{},
     "",
     2,
     "",
     "ztime: missing subcommand (try 'ztime --help')\n"},
};

// Turns a recorded text into what this checkout should print, because the zone directory depends
// on where the source tree lies. The text is taken by value, so the edits touch a private copy and
// the table stays as recorded. A text without the mark comes back unchanged.
std::string with_zones(std::string text) {
    const std::string mark = "@ZONES@";
    // Searches from the start again after each replacement, until no mark is left. The explain row
    // for ":No/Such_Zone" needs four rounds: the directory line, the zone file, GMT and
    // posixrules. The directory put in must not contain the mark itself, or the loop would find it
    // again and never end.
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
        // Only the mark goes; the rest of the path stays, so "@ZONES@/America/New_York" ends up as
        // the bundled directory followed by "/America/New_York".
        text.replace(at, mark.size(), ztime::testing::bundled_zones());
    }
    return text;
}

// Replays the table row by row and compares status, output and messages in full, not by fragments.
// Any change of wording, spacing or column width in the tool therefore fails here, and so does a
// change in the bundled zone files that alters a listed type, abbreviation or transition count.
TEST(UnchangedOutput, EveryRecordedCommandLinePrintsWhatItDid) {
    // Each row gets a process and scratch files of its own, so no row depends on an earlier one
    // and rows can be added or moved freely.
    for (const recorded_run& row : RECORDED) {
        std::string shown;
        // Quotes go round each argument so that an empty one stays visible: the empty TZ row reads
        // ztime 'convert' '--tz' '' '1700000000'.
        for (const std::string& argument : row.arguments) shown += " '" + argument + "'";
        // The checks below are the same for all rows, so without this trace a failure would not
        // tell which command line caused it.
        SCOPED_TRACE("ztime" + shown);
        // TZDIR is the only variable passed on purpose, which is why the explain rows expect
        // "(TZDIR)" after the directory. TZ stays unset, so a zone in the developer's own
        // environment cannot leak into the results; a row that wants a zone names it in its
        // arguments.
        ztime::testing::tool_run run =
            run_ztime(row.arguments, {"TZDIR=" + ztime::testing::bundled_zones()}, row.input);
        // EXPECT rather than ASSERT, so a wrong status still lets both streams be compared and the
        // remaining rows run.
        EXPECT_EQ(run.status, row.status);
        // The mark is expanded in the expected text, and the tool's output is left untouched. A
        // wrong directory in the output thus shows up as a difference.
        EXPECT_EQ(run.out, with_zones(row.out));
        // No recorded message holds the mark at present, so the text passes through as it is; a
        // new row may use the mark here just as in out.
        EXPECT_EQ(run.err, with_zones(row.err));
    }
}

}  // namespace
