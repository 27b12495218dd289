// The habits of date and zdump, as a table of command lines with what each
// prints and its exit status, grouped by habit; the JSON of --json parsed
// by Python; the help of each subcommand naming every option it takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::bundled_zones;
using ztime::testing::run_ztime;
using ztime::testing::tool_run;

// One command line and everything it must produce. The rows are compared whole, so a change in the
// wording of a message or in the spacing of a column has to be made here too.
struct habit_run {
    // Only a label for the failure trace; rows with the same label test the same habit.
    const char* habit;
    std::vector<std::string> arguments;
    // Text for standard input, empty for the rows that give their instants as arguments or need
    // none.
    const char* input;
    // 0 when a result was printed, even if a notice went to standard error, as for a repeated time
    // without --choice; 1 when mktime finds or takes no instant; 2 for a command line or input
    // line that is refused.
    int status;
    // With several zones convert prints the instant once and then six columns for each zone, in
    // the order of the arguments, while mktime prints one block a zone under its name. A
    // transition takes two lines, the last second before it and the first second after.
    const char* out;
    // For a skipped time both candidates are named. 02:30 read at -04:00 is 06:30 UTC, 1362897000,
    // which the clock showed as 01:30 EST; read at -05:00 it is 07:30 UTC, 1362900600, shown as
    // 03:30 EDT. For the repeated 01:30 the candidates are one hour apart, 1383456600 in EDT and
    // 1383460200 in EST.
    const char* err;
};

// Under TZDIR=the bundled zones (America/New_York, America/Los_Angeles).
const habit_run HABITS[] = {
    {"date form", {"--tz", "America/New_York", "@1362898800"}, "", 0,
     "Sun Mar 10 03:00:00 EDT 2013\n",
     ""},
    {"date form", {"--tz", "America/New_York", "-u", "@1362898800"}, "", 0,
     "Sun Mar 10 07:00:00 UTC 2013\n",
     ""},
    {"date form", {"-u", "+%F %T", "@0"}, "", 0,
     "1970-01-01 00:00:00\n",
     ""},
    {"date form", {"America/Los_Angeles", "+%F %T %Z", "1362898800"}, "", 0,
     "2013-03-09 23:00:00 PST\n",
     ""},
    {"date form", {"--tz=", "format", "+%F", "0"}, "", 0,
     "1970-01-01\n",
     ""},
    {"date form", {"convert", "-u", "@1362898800"}, "", 0,
     "1362898800\t2013-03-10 07:00:00\tGMT\t0\t0\t0\t68\n",
     ""},
    {"date form", {"convert", "America/New_York", "2013-03-10T07:00:00Z"}, "", 0,
     "1362898800\t2013-03-10 03:00:00\tEDT\t-14400\t1\t0\t68\n",
     ""},
    {"date form", {"convert", "--tz=", "@now1"}, "", 2,
     "",
     "ztime convert: '@now1' is not an instant (0 to 4294967295, or now)\n"},
    {"words", {"convert", "--tz=", "1", "New_Yrok", "3"}, "", 2,
     "",
     "ztime convert: 'New_Yrok' is neither an instant nor a zone; did you mean America/New_York?\n"},
    {"words", {"Los_Angles"}, "", 2,
     "",
     "ztime: 'Los_Angles' is neither a subcommand, an instant nor a zone; did you mean America/Los_Angeles?\n"},
    {"words", {"format", "%F", "America/New_York", "Tokio", "0"}, "", 2,
     "",
     "ztime format: 'Tokio' is neither an instant nor a zone\n"},
    {"mktime", {"mktime", "America/New_York", "2013-03-10T02:30"}, "", 1,
     "FAIL\n",
     "ztime mktime: 2013-03-10 02:30:00 is skipped in America/New_York: the clocks went from -05:00 (EST) to -04:00 (EDT) at 1362898800; no instant has it (ISDST -1)\nztime mktime: candidates: 1362897000 (2013-03-10 01:30:00 EST), --choice earlier; 1362900600 (2013-03-10 03:30:00 EDT), --choice later or compatible\n"},
    {"mktime", {"mktime", "--choice", "compatible", "America/New_York", "2013-03-10T02:30"}, "", 0,
     "1362900600\t2013-03-10 03:30:00\tEDT\t-14400\t1\t0\t68\n",
     ""},
    {"mktime", {"mktime", "--choice", "earlier", "America/New_York", "2013", "3", "10", "2", "30", "0"}, "", 0,
     "1362897000\t2013-03-10 01:30:00\tEST\t-18000\t0\t0\t68\n",
     ""},
    {"mktime", {"mktime", "--choice", "later", "America/New_York", "2013-03-10T02:30"}, "", 0,
     "1362900600\t2013-03-10 03:30:00\tEDT\t-14400\t1\t0\t68\n",
     ""},
    {"mktime", {"mktime", "--choice", "reject", "America/New_York", "2013-03-10T02:30"}, "", 1,
     "FAIL\n",
     "ztime mktime: 2013-03-10 02:30:00 is skipped in America/New_York: the clocks went from -05:00 (EST) to -04:00 (EDT) at 1362898800; --choice reject takes neither instant\nztime mktime: candidates: 1362897000 (2013-03-10 01:30:00 EST), --choice earlier; 1362900600 (2013-03-10 03:30:00 EDT), --choice later or compatible\n"},
    {"mktime", {"mktime", "America/New_York", "2013-11-03T01:30"}, "", 0,
     "1383456600\t2013-11-03 01:30:00\tEDT\t-14400\t1\t0\t306\n",
     "ztime mktime: 2013-11-03 01:30:00 is repeated in America/New_York: the clocks went back from -04:00 (EDT) to -05:00 (EST) at 1383458400; mktime took the earlier, 1383456600\nztime mktime: candidates: 1383456600 (2013-11-03 01:30:00 EDT), --choice earlier or compatible; 1383460200 (2013-11-03 01:30:00 EST), --choice later\n"},
    {"mktime", {"mktime", "--choice", "later", "America/New_York", "2013-11-03T01:30"}, "", 0,
     "1383460200\t2013-11-03 01:30:00\tEST\t-18000\t0\t0\t306\n",
     ""},
    {"mktime", {"mktime", "--choice", "reject", "America/New_York", "2013-11-03T01:30"}, "", 1,
     "FAIL\n",
     "ztime mktime: 2013-11-03 01:30:00 is repeated in America/New_York: the clocks went back from -04:00 (EDT) to -05:00 (EST) at 1383458400; --choice reject takes neither instant\nztime mktime: candidates: 1383456600 (2013-11-03 01:30:00 EDT), --choice earlier or compatible; 1383460200 (2013-11-03 01:30:00 EST), --choice later\n"},
    {"mktime", {"mktime", "America/New_York", "America/Los_Angeles", "2013-03-10T02:30"}, "", 1,
     "America/New_York\nFAIL\n\nAmerica/Los_Angeles\nFAIL\n",
     "ztime mktime: 2013-03-10 02:30:00 is skipped in America/New_York: the clocks went from -05:00 (EST) to -04:00 (EDT) at 1362898800; no instant has it (ISDST -1)\nztime mktime: candidates: 1362897000 (2013-03-10 01:30:00 EST), --choice earlier; 1362900600 (2013-03-10 03:30:00 EDT), --choice later or compatible\nztime mktime: 2013-03-10 02:30:00 is skipped in America/Los_Angeles: the clocks went from -08:00 (PST) to -07:00 (PDT) at 1362909600; no instant has it (ISDST -1)\nztime mktime: candidates: 1362907800 (2013-03-10 01:30:00 PST), --choice earlier; 1362911400 (2013-03-10 03:30:00 PDT), --choice later or compatible\n"},
    {"mktime", {"mktime", "America/New_York", "2024-02-30T10:00"}, "", 2,
     "",
     "ztime mktime: '2024-02-30T10:00' is not a local time: time text refused at character 9: the month has no such day in that year\n"},
    {"mktime", {"mktime", "--tz=", "1969-12-31T23:59:59"}, "", 1,
     "FAIL\n",
     "ztime mktime: 1969-12-31 23:59:59 in UTC lies outside the range of instants, 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC\n"},
    {"mktime", {"mktime", "--tz=", "2106-02-07T06:28:16"}, "", 1,
     "FAIL\n",
     "ztime mktime: 2106-02-07 06:28:16 in UTC lies outside the range of instants, 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC\n"},
    {"mktime", {"mktime", "--choice", "later", "America/New_York", "2013-11-03T01:30", "1"}, "", 2,
     "",
     "ztime mktime: --choice and ISDST both say which instant: give one\n"},
    {"mktime", {"mktime", "--choice", "latest", "2013-11-03T01:30"}, "", 2,
     "",
     "ztime mktime: --choice 'latest': 'compatible', 'earlier', 'later' or 'reject'\n"},
    {"mktime", {"convert", "--choice", "later", "0"}, "", 2,
     "",
     "ztime convert: option --choice does not apply here\n"},
    {"columns", {"convert", "America/New_York", "America/Los_Angeles"}, "1362898800\n\nx\n0\n", 2,
     "1362898800\t2013-03-10 03:00:00\tEDT\t-14400\t1\t0\t68\t2013-03-09 23:00:00\tPST\t-28800\t0\t6\t67\n0\t1969-12-31 19:00:00\tEST\t-18000\t0\t3\t364\t1969-12-31 16:00:00\tPST\t-28800\t0\t3\t364\n",
     "ztime convert: line 3: 'x' is not an instant (0 to 4294967295, or now)\n"},
    {"columns", {"format", "%H:%M %Z", "America/New_York", "America/Los_Angeles"}, "1362898800\n1383458400\n", 0,
     "03:00 EDT\t23:00 PST\n01:00 EST\t23:00 PDT\n",
     ""},
    {"zones", {"zones", "america/new"}, "", 0,
     "America/New_York\n",
     ""},
    {"zones", {"zones", "Europe"}, "", 2,
     "",
     "ztime zones: no zone name begins with 'Europe'\n"},
    {"transitions", {"transitions", "America/New_York", "--from", "2013", "--to", "2013"}, "", 0,
     "America/New_York  Sun Mar 10 06:59:59 2013 UT = Sun Mar 10 01:59:59 2013 EST isdst=0 gmtoff=-18000\nAmerica/New_York  Sun Mar 10 07:00:00 2013 UT = Sun Mar 10 03:00:00 2013 EDT isdst=1 gmtoff=-14400\nAmerica/New_York  Sun Nov  3 05:59:59 2013 UT = Sun Nov  3 01:59:59 2013 EDT isdst=1 gmtoff=-14400\nAmerica/New_York  Sun Nov  3 06:00:00 2013 UT = Sun Nov  3 01:00:00 2013 EST isdst=0 gmtoff=-18000\n",
     ""},
    {"transitions", {"transitions", "--tz", "CET-1CEST,M3.5.0,M10.5.0/3", "--to", "1970"}, "", 0,
     "CET-1CEST,M3.5.0,M10.5.0/3  Sun Mar 29 00:59:59 1970 UT = Sun Mar 29 01:59:59 1970 CET isdst=0 gmtoff=3600\nCET-1CEST,M3.5.0,M10.5.0/3  Sun Mar 29 01:00:00 1970 UT = Sun Mar 29 03:00:00 1970 CEST isdst=1 gmtoff=7200\nCET-1CEST,M3.5.0,M10.5.0/3  Sun Oct 25 00:59:59 1970 UT = Sun Oct 25 02:59:59 1970 CEST isdst=1 gmtoff=7200\nCET-1CEST,M3.5.0,M10.5.0/3  Sun Oct 25 01:00:00 1970 UT = Sun Oct 25 02:00:00 1970 CET isdst=0 gmtoff=3600\n",
     ""},
    {"transitions", {"transitions", "--from", "2013", "--to", "2013", "America/New_York", "America/Los_Angeles"}, "", 0,
     "America/New_York  Sun Mar 10 06:59:59 2013 UT = Sun Mar 10 01:59:59 2013 EST isdst=0 gmtoff=-18000\nAmerica/New_York  Sun Mar 10 07:00:00 2013 UT = Sun Mar 10 03:00:00 2013 EDT isdst=1 gmtoff=-14400\nAmerica/New_York  Sun Nov  3 05:59:59 2013 UT = Sun Nov  3 01:59:59 2013 EDT isdst=1 gmtoff=-14400\nAmerica/New_York  Sun Nov  3 06:00:00 2013 UT = Sun Nov  3 01:00:00 2013 EST isdst=0 gmtoff=-18000\nAmerica/Los_Angeles  Sun Mar 10 09:59:59 2013 UT = Sun Mar 10 01:59:59 2013 PST isdst=0 gmtoff=-28800\nAmerica/Los_Angeles  Sun Mar 10 10:00:00 2013 UT = Sun Mar 10 03:00:00 2013 PDT isdst=1 gmtoff=-25200\nAmerica/Los_Angeles  Sun Nov  3 08:59:59 2013 UT = Sun Nov  3 01:59:59 2013 PDT isdst=1 gmtoff=-25200\nAmerica/Los_Angeles  Sun Nov  3 09:00:00 2013 UT = Sun Nov  3 01:00:00 2013 PST isdst=0 gmtoff=-28800\n",
     ""},
    {"transitions", {"transitions", "--tz="}, "", 0,
     "",
     ""},
    {"transitions", {"transitions", "Tokio"}, "", 2,
     "",
     "ztime transitions: unknown zone 'Tokio'\n"},
};

// The zone directory comes from TZDIR, so the rows can be written as a user would type them. It
// also bounds the expected answers: "Tokio" gets no suggestion and the prefix "Europe" finds
// nothing, because the names are looked up among the few bundled zones.
TEST(Habits, EachCommandLinePrintsWhatItShould) {
    for (const habit_run& row : HABITS) {
        // Each argument is quoted in the trace, so that empty ones and those with blanks can be
        // told apart.
        std::string shown;
        for (const std::string& argument : row.arguments) shown += " '" + argument + "'";
        SCOPED_TRACE(std::string(row.habit) + ": ztime" + shown);
        tool_run run = run_ztime(row.arguments, {"TZDIR=" + bundled_zones()}, row.input);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
    }
}

// ztime alone is date: now, in date's layout; -u +%s is the host's clock.
TEST(Habits, AloneItPrintsNowAsDateDoes) {
    // TZ=UTC0 fixes the abbreviation, which the pattern below expects as UTC.
    tool_run alone = run_ztime({}, {"TZ=UTC0"});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.err, "");
    // regex_match has to cover the whole output, so a second line or a missing newline fails. The
    // day is padded with a blank, as in " 3", and the seconds may reach 60. The text itself
    // changes from run to run, so only its shape can be checked.
    EXPECT_TRUE(std::regex_match(
        alone.out, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 123][0-9] "
                              "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] UTC [0-9]{4}\n")))
        << alone.out;
    // The clock is read before and after the run, and the printed instant must lie between the
    // two, ends included. Taking either reading on the other side of the run would make the check
    // fail whenever a second passes.
    const long before = long(std::time(nullptr));
    // If the tool did read standard input, it would print 1, far below the first clock reading.
    tool_run seconds = run_ztime({"-u", "+%s"}, {}, "1\n");  // standard input is not read
    const long after = long(std::time(nullptr));
    // Must stop the test on failure: stol throws when the output holds no number.
    ASSERT_EQ(seconds.status, 0);
    const long now = std::stol(seconds.out);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

// What Python's json module reads of text: the value of expression over
// the parsed document d, printed; "" when Python is missing or the text is
// no JSON (then *valid is false).
std::string python_reads(const std::string& text, const std::string& expression, bool* valid) {
    // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/ztime-json-XXXXXX";
    const int file = ::mkstemp(path);
    // Leaves *valid as it was, which is why the caller sets it to false beforehand.
    if (file < 0) return "";
    // The stream takes over the descriptor, so fclose closes both. It also flushes the text, which
    // has to happen before Python opens the file by its path.
    std::FILE* out = ::fdopen(file, "w");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    // The document goes through a file and needs no quoting, but the expression is pasted into a
    // shell word in single quotes: it must not contain a single quote, so the rows write their
    // keys in double quotes. With 2>&1 a Python traceback becomes part of the returned text and
    // shows up in the failed comparison.
    const std::string command = "python3 -c 'import json,sys; d = json.load(open(sys.argv[1])); "
                                "print(" + expression + ")' " + path + " 2>&1";
    std::string printed;
    // When no pipe can be opened, *valid again stays unchanged and the result is empty.
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until the end of the output before pclose waits for the command. The exit status
        // counts as valid only when it is 0, so an error in parsing and a missing key in the
        // expression both make it false.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            printed.append(buffer, n);
        }
        *valid = ::pclose(pipe) == 0;
    }
    // Reached whether or not the command could be run, so the temporary file doesn't stay behind.
    std::remove(path);
    return printed;
}

// Runs an empty Python program with its output discarded; a shell that can't find python3 returns
// a status other than 0.
bool have_python() { return std::system("python3 -c pass > /dev/null 2>&1") == 0; }

// Parsing with a second program checks the syntax, and the expressions then check the names and
// the types of the values: a number printed as a string would show up with quotes. Exit status and
// standard error are not compared here.
TEST(Habits, JsonIsValidAndCarriesTheDocumentedKeys) {
    if (!have_python()) GTEST_SKIP() << "python3 is not installed";
    struct json_row {
        std::vector<std::string> arguments;
        const char* input;
        // Picks out the keys under test, so the order of keys in the tool's output does not
        // matter, nor do keys that the expression leaves alone.
        const char* expression;  // over the parsed document d
        // Python's own notation, not JSON: True and None for true and null, strings in single
        // quotes, and the newline that print adds.
        const char* printed;
    };
    // An instant that is refused still leaves a complete document, the empty array. A rejected
    // time gives a null result with the reason beside it, and a repeated one that mktime resolved
    // gives a null reason. In the zone row --from and --to narrow the transitions, so the first
    // listed is that of March 2013, while transition_count still says 273. The weekday is 0 for
    // Sunday, unlike Python's own count from Monday.
    const json_row rows[] = {
        {{"convert", "--json", "America/New_York", "1362898800", "0"}, "",
         "[(e[\"zone\"], e[\"instant\"], e[\"rfc3339\"], e[\"abbreviation\"], e[\"utc_offset\"], "
         "e[\"is_dst\"], e[\"weekday\"], e[\"yday\"]) for e in d]",
         "[('America/New_York', 1362898800, '2013-03-10T03:00:00-04:00', 'EDT', -14400, True, 0, "
         "68), ('America/New_York', 0, '1969-12-31T19:00:00-05:00', 'EST', -18000, False, 3, "
         "364)]\n"},
        // Several zones over standard input: an element a zone and a line.
        {{"convert", "--json", "America/New_York", "America/Los_Angeles"}, "0\n",
         "[(e[\"zone\"], e[\"local\"]) for e in d]",
         "[('America/New_York', '1969-12-31T19:00:00'), ('America/Los_Angeles', "
         "'1969-12-31T16:00:00')]\n"},
        {{"convert", "--json", "--tz=", "1x"}, "", "d", "[]\n"},
        {{"mktime", "--json", "America/New_York", "2013-11-03T01:30"}, "",
         "[(e[\"kind\"], e[\"choice\"], e[\"result\"][\"instant\"], "
         "[c[\"instant\"] for c in e[\"candidates\"]], e[\"reason\"]) for e in d]",
         "[('repeated', 'mktime', 1383456600, [1383456600, 1383460200], None)]\n"},
        {{"mktime", "--json", "--choice", "reject", "America/New_York", "2013-03-10T02:30"}, "",
         "[(e[\"zone\"], e[\"input\"], e[\"kind\"], e[\"result\"], e[\"reason\"]) for e in d]",
         "[('America/New_York', '2013-03-10 02:30:00', 'skipped', None, 'skipped')]\n"},
        {{"zone", "--json", "America/New_York", "--from", "2013", "--to", "2013"}, "",
         "[(e[\"zone\"], e[\"data\"], e[\"default_type\"], len(e[\"types\"]), "
         "e[\"types\"][1], e[\"leap_records\"], e[\"transition_count\"], "
         "e[\"transitions\"][0]) for e in d]",
         "[('America/New_York', 'version-2 data used', 0, 8, {'type': 1, 'utc_offset': -14400, "
         "'is_dst': True, 'is_std': False, 'is_ut': False, 'abbreviation': 'EDT'}, [], 273, "
         "{'instant': 1362898800, 'type': 1})]\n"},
        {{"zones", "--json", "America"}, "", "d",
         "['America/Los_Angeles', 'America/New_York']\n"},
        {{"transitions", "--json", "America/New_York", "--from", "2013", "--to", "2013"}, "",
         "(len(d), d[0])",
         "(2, {'zone': 'America/New_York', 'instant': 1362898800, 'utc': '2013-03-10T07:00:00Z', "
         "'before': {'local': '2013-03-10T01:59:59', 'abbreviation': 'EST', 'utc_offset': -18000, "
         "'is_dst': False}, 'after': {'local': '2013-03-10T03:00:00', 'abbreviation': 'EDT', "
         "'utc_offset': -14400, 'is_dst': True}})\n"},
    };
    for (const json_row& row : rows) {
        std::string shown;
        for (const std::string& argument : row.arguments) shown += " '" + argument + "'";
        SCOPED_TRACE("ztime" + shown);
        tool_run run = run_ztime(row.arguments, {"TZDIR=" + bundled_zones()}, row.input);
        // python_reads doesn't write to it on its early exits, so the starting value has to be the
        // failing one.
        bool valid = false;
        // This call also fills in valid, so it has to come before the check of valid. The raw
        // output is added to the message, since the comparison itself only shows what Python made
        // of it.
        EXPECT_EQ(python_reads(run.out, row.expression, &valid), row.printed) << run.out;
        EXPECT_TRUE(valid);
    }
}

// Every option a subcommand accepts is named in its help, and ztime help
// SUBCOMMAND prints the same text.
TEST(Habits, HelpNamesEveryOptionASubcommandTakes) {
    // Options expected in the help of each subcommand except help itself; they are joined to the
    // row's own list below.
    const std::vector<std::string> common = {"--tz", "--offset", "--zonedir", "--tzdb", "--help"};
    struct help_row {
        std::string subcommand;
        std::vector<std::string> options;
    };
    // Besides options, the lists hold words that the help has to explain, such as the values of
    // --choice and the PREFIX argument of zones. A new option needs an entry here, or its absence
    // from the help goes unnoticed.
    const help_row rows[] = {
        {"convert", {"--utc", "-u", "--json", "--strict"}},
        {"mktime", {"--choice", "compatible", "earlier", "later", "reject", "--json", "--strict"}},
        {"format", {"--utc", "-u", "--strict"}},
        {"zone", {"--from", "--to", "--json", "--strict"}},
        {"transitions", {"--from", "--to", "--json", "--strict"}},
        {"zones", {"--json", "--posix", "--format", "--since", "PREFIX"}},
        {"explain", {}},
        {"help", {}},
    };
    // The general help is fetched once and searched for each row, so an option has to be named
    // both there and in the help of its subcommand.
    const std::string general = run_ztime({"help"}).out;
    EXPECT_EQ(general, run_ztime({"--help"}).out);
    for (const help_row& row : rows) {
        SCOPED_TRACE(row.subcommand);
        const tool_run help = run_ztime({row.subcommand, "--help"});
        EXPECT_EQ(help.status, 0);
        // Both ways of asking must give the same text, down to the last character.
        EXPECT_EQ(run_ztime({"help", row.subcommand}).out, help.out);
        // A copy, because the row is const and the common options are appended to it.
        std::vector<std::string> options = row.options;
        if (row.subcommand != "help") options.insert(options.end(), common.begin(), common.end());
        for (const std::string& option : options) {
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
            EXPECT_NE(general.find(option), std::string::npos) << option;
        }
        // The blanks around the name make this look for an entry in the list of subcommands.
        // Without the one behind it, "zone" would also be found in "zones".
        EXPECT_NE(general.find("  " + row.subcommand + " "), std::string::npos);
    }
    // Forms that work without a subcommand, so no row above could stand for all of them: the date
    // form's -u and +FORMAT, and --version.
    for (const char* option : {"-u", "--version", "+FORMAT"}) {
        EXPECT_NE(general.find(option), std::string::npos) << option;
    }
}

}  // namespace
