// The habits of date and zdump: zones as arguments, several at once, the
// zone names listed, suggestions for a name that is none, now on a
// terminal, mktime's ISO 8601 form, ztime help.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_tool.h"
#include "helpers/target_program.h"

namespace {

using ztime::testing::build_tzif;
using ztime::testing::bundled_zones;
using ztime::testing::lines_of;
using ztime::testing::run_ztime;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tool_run;

// The bundled zones are used so that the expected offsets do not depend on the zone data of the
// machine.
const std::string ZONES = "TZDIR=" + bundled_zones();
// 1362898800 is 2013-03-10 07:00:00 UTC, the very second at which New York goes from 02:00 EST to
// 03:00 EDT. Los Angeles is still on PST then, and at 23:00 the day before, so a mix-up of the two
// zones shows in each column but the instant.
const std::string NEW_YORK_SPRING =
    "1362898800\t2013-03-10 03:00:00\tEDT\t-14400\t1\t0\t68\n";
const std::string LOS_ANGELES_SPRING =
    "1362898800\t2013-03-09 23:00:00\tPST\t-28800\t0\t6\t67\n";

// A zone argument reads as --tz does; several give one block each, headed
// by the zone's name, --tz's first.
TEST(ZoneArguments, OneZoneReadsAsTzSeveralGiveBlocks) {
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
    };
    // Zones and instants are told apart by their text and not by their place, which is why the
    // zone may follow the instant. For format, the first positional argument is the format and the
    // rest are sorted the same way. With a single zone there is no heading; with several, one
    // blank line stands between blocks and none after the last.
    const row rows[] = {
        {"one zone", {"convert", "America/New_York", "1362898800"}, NEW_YORK_SPRING},
        {"the zone after its instant", {"convert", "1362898800", ":America/New_York"},
         NEW_YORK_SPRING},
        {"a TZ string", {"convert", "EST5EDT,M3.2.0,M11.1.0", "1362898800"}, NEW_YORK_SPRING},
        {"two zones",
         {"convert", "America/New_York", "America/Los_Angeles", "1362898800"},
         "America/New_York\n" + NEW_YORK_SPRING + "\nAmerica/Los_Angeles\n" +
             LOS_ANGELES_SPRING},
        {"--tz and a zone", {"convert", "--tz", "America/Los_Angeles", "America/New_York",
                             "1362898800"},
         "America/Los_Angeles\n" + LOS_ANGELES_SPRING + "\nAmerica/New_York\n" +
             NEW_YORK_SPRING},
        {"format", {"format", "%H:%M %Z", "America/New_York", "America/Los_Angeles",
                    "1362898800"},
         "America/New_York\n03:00 EDT\n\nAmerica/Los_Angeles\n23:00 PST\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tool_run run = run_ztime(r.arguments, {ZONES});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, r.out);
    }

    // zone: each block is what --tz prints.
    tool_run new_york = run_ztime({"zone", "--tz", "America/New_York", "--from", "2013",
                                   "--to", "2013"}, {ZONES});
    tool_run los_angeles = run_ztime({"zone", "--tz", "America/Los_Angeles", "--from", "2013",
                                      "--to", "2013"}, {ZONES});
    tool_run one = run_ztime({"zone", "America/New_York", "--from", "2013", "--to", "2013"},
                             {ZONES});
    EXPECT_EQ(one.out, new_york.out);
    tool_run both = run_ztime({"zone", "--from", "2013", "--to", "2013", "America/New_York",
                               "America/Los_Angeles"}, {ZONES});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, "America/New_York\n" + new_york.out + "\nAmerica/Los_Angeles\n" +
                            los_angeles.out);

    // Standard input is read once: a column a zone (see the habits test).
    tool_run piped =
        run_ztime({"convert", "America/New_York", "America/Los_Angeles"}, {ZONES}, "0\n");
    EXPECT_EQ(piped.status, 0);
    // Here the zones share one line without headings: the instant once, then the six fields of
    // each zone in the order of the arguments. Instant 0 is 19:00 EST and 16:00 PST on 31 December
    // 1969, day 364 counted from 0.
    EXPECT_EQ(piped.out, "0\t1969-12-31 19:00:00\tEST\t-18000\t0\t3\t364"
                         "\t1969-12-31 16:00:00\tPST\t-28800\t0\t3\t364\n");
}

// A fixture directory: zone files, a file that is none, and the trees and
// files that are no names to give.
struct zone_tree {
    scoped_zone_dir dir;
    zone_tree() {
        std::vector<unsigned char> image = build_tzif(ztime::testing::two_change_zone());
        // Each name gets the same image, since these tests look at names and not at times. The
        // last four, posixrules, localtime and the two under posix/ and right/, are valid zone
        // files that must still be left out of the list.
        for (const char* name : {"Europe/Paris", "Europe/Prague", "Asia/Tokyo",
                                 "America/New_York", "UTC", "posixrules", "localtime",
                                 "posix/Europe/Paris", "right/Asia/Tokyo"}) {
            dir.write(name, image);
        }
        // Plain text where a zone file's magic would stand, so the file can be found but not
        // loaded as a zone.
        dir.write("zone.tab", std::vector<unsigned char>{'#', ' ', 'z', 'o', 'n', 'e', 's', '\n'});
    }
    // Given as the tool's environment, this makes the fixture directory the place where it looks
    // for zones.
    std::string variable() const { return "TZDIR=" + dir.path(); }
};

TEST(ZoneArguments, ZonesListsTheNamesThatCanBeGiven) {
    zone_tree tree;
    tool_run run = run_ztime({"zones"}, {tree.variable()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Of the ten files written, five names remain, in sorted order.
    EXPECT_EQ(run.out, "America/New_York\nAsia/Tokyo\nEurope/Paris\nEurope/Prague\nUTC\n");

    // Prefixes filter, letter case ignored; one that begins no name is bad input.
    tool_run europe = run_ztime({"zones", "europe/p", "Asia"}, {tree.variable()});
    EXPECT_EQ(europe.status, 0);
    // The order is that of the full list and not of the prefixes: Asia/Tokyo comes first although
    // europe/p was given first. A prefix may also reach past the slash.
    EXPECT_EQ(europe.out, "Asia/Tokyo\nEurope/Paris\nEurope/Prague\n");
    tool_run none = run_ztime({"zones", "Tokio", "UTC"}, {tree.variable()});
    // A prefix without a match does not stop the others: UTC is still listed, and only the status
    // and the message tell of Tokio.
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "UTC\n");
    EXPECT_EQ(none.err, "ztime zones: no zone name begins with 'Tokio'; did you mean Asia/Tokyo?\n");
}

TEST(ZoneArguments, ANameThatIsNoZoneGetsSuggestions) {
    zone_tree tree;
    struct row {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Zone names are matched with their letter case, unlike the prefixes of zones, so europe/paris
    // is unknown and merely gets a suggestion. The message quotes the argument as given, colon
    // included, while the suggestion leaves the colon out. Tokio shows that a name without its
    // region can be matched too, and Nowhere/At_All that nothing is suggested when no name is
    // close.
    const row rows[] = {
        {{"convert", "Europe/Pariss", "0"},
         "ztime convert: unknown zone 'Europe/Pariss'; did you mean Europe/Paris?\n"},
        {{"convert", "europe/paris", "0"},
         "ztime convert: unknown zone 'europe/paris'; did you mean Europe/Paris?\n"},
        {{"format", "%s", ":Asia/Tokio", "0"},
         "ztime format: unknown zone ':Asia/Tokio'; did you mean Asia/Tokyo?\n"},
        {{"zone", "Tokio"}, "ztime zone: unknown zone 'Tokio'; did you mean Asia/Tokyo?\n"},
        {{"zone", "Europe/Prag"},
         "ztime zone: unknown zone 'Europe/Prag'; did you mean Europe/Prague?\n"},
        {{"convert", "Nowhere/At_All", "0"}, "ztime convert: unknown zone 'Nowhere/At_All'\n"},
        {{"convert", "zone.tab", "0"},
         "ztime convert: 'zone.tab' is no zone: zone file refused: this is not a zone file: it "
         "does not begin with \"TZif\"\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.err);
        tool_run run = run_ztime(r.arguments, {tree.variable()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // A refused file's description ends with the path that was tried.
        std::string err = run.err;
        // The directory is part of the message, so the piece from the blank before the bracket to
        // the closing bracket is cut out before comparing. With the blank at 100 and the bracket
        // at 130, 130 + 1 - 100 = 31 characters go. Rows whose message names no path pass through
        // unchanged.
        const std::size_t tried = err.find(" (" + tree.dir.path());
        if (tried != std::string::npos) err.erase(tried, err.find(')', tried) + 1 - tried);
        EXPECT_EQ(err, r.err);
    }

    // A TZ that falls back to UTC: the warning, then the suggestion; explain
    // says it before its result.
    tool_run warned = run_ztime({"convert", "--tz", "Europe/Pariss", "0"}, {tree.variable()});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(lines_of(warned.err),
              (std::vector<std::string>{
                  "ztime convert: warning: TZ 'Europe/Pariss' selects no zone, so UTC is used "
                  "(see why: ztime explain 'Europe/Pariss')",
                  "ztime convert: did you mean Europe/Paris?"}));
    std::vector<std::string> explained =
        lines_of(run_ztime({"explain", "Europe/Pariss"}, {tree.variable()}).out);
    // Must stop the test here: with fewer than two lines, the unsigned size() - 2 below would wrap
    // round to a huge index.
    ASSERT_GE(explained.size(), 2u);
    // The suggestion is the last line but one, because the result itself closes the output.
    EXPECT_EQ(explained[explained.size() - 2], "did you mean Europe/Paris?");
}

// mktime: the ISO 8601 form gives the fields' answers; ISDST is -1 unless
// given.
TEST(ZoneArguments, MktimeTakesAnIsoLocalTimeAndIsdstMinusOneByDefault) {
    struct row {
        std::vector<std::string> iso;
        std::vector<std::string> fields;
    };
    // Each row pairs a short form with the seven fields it must equal. An ISDST of 1 or 0 after
    // the time picks the first or the second pass of the repeated 01:30, and a bare date means
    // midnight. The last row has no ISO text: it gives six fields and leaves ISDST out.
    const row rows[] = {
        {{"2013-03-10T03:30:00"}, {"2013", "3", "10", "3", "30", "0", "-1"}},
        {{"2013-11-03T01:30:00", "1"}, {"2013", "11", "3", "1", "30", "0", "1"}},
        {{"2013-11-03T01:30:00", "0"}, {"2013", "11", "3", "1", "30", "0", "0"}},
        {{"2013-11-03 01:30"}, {"2013", "11", "3", "1", "30", "0", "-1"}},
        {{"2013-11-03"}, {"2013", "11", "3", "0", "0", "0", "-1"}},
        {{"2013-03-10T02:30:00"}, {"2013", "3", "10", "2", "30", "0", "-1"}},  // in the gap
        {{"2013", "3", "10", "3", "30", "0"}, {"2013", "3", "10", "3", "30", "0", "-1"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.iso[0]);
        std::vector<std::string> iso = {"mktime", "--tz", "America/New_York"};
        iso.insert(iso.end(), r.iso.begin(), r.iso.end());
        std::vector<std::string> fields = {"mktime", "--tz", "America/New_York"};
        fields.insert(fields.end(), r.fields.begin(), r.fields.end());
        tool_run by_iso = run_ztime(iso, {ZONES});
        tool_run by_fields = run_ztime(fields, {ZONES});
        // Both runs are compared with each other and not with fixed text, so a row holds even
        // where mktime has to treat a time specially, as in the gap: output, status and message
        // must then be the same for both forms.
        EXPECT_EQ(by_iso.out, by_fields.out);
        EXPECT_EQ(by_iso.status, by_fields.status);
        EXPECT_EQ(by_iso.err, by_fields.err);
    }
    // The trailing Z makes the text an instant, which has no local time left to resolve, so mktime
    // turns it down and points to convert.
    tool_run bad = run_ztime({"mktime", "--tz", "UTC0", "2013-03-10T03:30:00Z"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "ztime mktime: '2013-03-10T03:30:00Z' has an offset, so it is an instant, "
                       "not a local time (ztime convert reads it)\n");
    // After an ISO time there is room for one more argument, ISDST. The 0 fills it, and the 7 is
    // the one reported.
    tool_run extra = run_ztime({"mktime", "--tz", "UTC0", "2013-03-10T03:30:00", "0", "7"});
    EXPECT_EQ(extra.err, "ztime mktime: unexpected argument '7'\n");
}

TEST(ZoneArguments, HelpNamesTheGeneralOrTheSubcommandsText) {
    // The help texts are compared with each other, so they can be reworded without touching this
    // test; it would fail only if the two ways of asking came to differ.
    EXPECT_EQ(run_ztime({"help"}).out, run_ztime({"--help"}).out);
    for (const char* subcommand : {"convert", "mktime", "format", "zone", "zones", "explain"}) {
        SCOPED_TRACE(subcommand);
        tool_run help = run_ztime({"help", subcommand});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out, run_ztime({subcommand, "--help"}).out);
    }
    tool_run unknown = run_ztime({"help", "frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "ztime help: unknown subcommand 'frobnicate' (try 'ztime help')\n");
}

// With no instant and a terminal on standard input, convert and format
// take now, as date does, instead of waiting for lines nobody types.
TEST(ZoneArguments, ATerminalOnStandardInputMeansNow) {
    // run_ztime cannot serve here, since it gives the child a regular file as standard input. A
    // pseudo-terminal stands in for the user's terminal, and O_NOCTTY keeps it from becoming the
    // controlling terminal of the test process.
    int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // The other end can be opened by the child only once grantpt and unlockpt have both succeeded,
    // so they come before the spawn.
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    // Copied at once, because ptsname returns a buffer that a later call may overwrite.
    const std::string terminal_name = ::ptsname(terminal);
    char out_path[] = "/tmp/ztime-now-XXXXXX";
    int out = ::mkstemp(out_path);
    ASSERT_GE(out, 0);
    ::close(out);

    // Only standard input and output are redirected; whatever the tool writes to standard error
    // goes to that of the test.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, terminal_name.c_str(), O_RDONLY | O_NOCTTY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, out_path, O_WRONLY | O_TRUNC, 0);
    std::vector<std::string> arguments =
        ztime::testing::target_command(ZTIME_CLI_PATH, {"format", "--tz=", "%s"});
    const std::string program = arguments[0];
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // An empty environment, so no TZ or zone directory of the caller reaches the tool.
    char* envp[] = {nullptr};
    // Taken before the spawn, as its partner is taken after the wait, so that the tool's clock
    // reading must lie between them. If the run crosses a second, say from 1000 to 1001, either
    // value passes.
    const long before = long(::time(nullptr));
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The test's end of the terminal stays open until the child has ended. Closing it sooner would
    // hang up the terminal that the child has as standard input.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const long after = long(::time(nullptr));
    ::close(terminal);
    std::ifstream in(out_path);
    // The extra brackets round the first argument keep this from being parsed as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(out_path);

    // The checks come after the terminal is closed and the file removed, so a failure here leaves
    // neither behind.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // std::stol throws on empty text, so the test has to end here if nothing was printed. It stops
    // by itself at the newline after the digits.
    ASSERT_FALSE(text.empty());
    const long now = std::stol(text);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

}  // namespace
