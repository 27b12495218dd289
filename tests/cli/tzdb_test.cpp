// --tzdb embedded: relative zone names from the table compiled into the
// tool, alone or after the --zonedir directory, for every subcommand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace {

using ztime::testing::lines_of;
using ztime::testing::run_ztime;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tool_run;

// The instant is 12:00:00 UTC, and 7200 seconds of offset make it 14:00:00. Then come the daylight
// flag 1, weekday 2 (Tuesday, from Sunday 0) and day of the year 181, counted from 0.
const std::string PARIS_JULY = "1751371200\t2025-07-01 14:00:00\tCEST\t7200\t1\t2\t181";

// Asks the tool itself: a run that names the embedded source must exit with 0. The empty --tz
// keeps zone lookup out of the question, so a missing zone cannot be mistaken for a missing table.
bool tool_has_table() {
    tool_run probe = run_ztime({"convert", "--tzdb", "embedded", "--tz=", "0"});
    return probe.status == 0;
}

TEST(EmbeddedSource, EverySubcommandReadsTheTable) {
    if (!tool_has_table()) GTEST_SKIP() << "the tool was built without the table";
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        // Only the first line is compared, since zone and explain go on to print more.
        std::string first_line;
    };
    // The rows also vary the spelling: --tzdb=embedded as one word, and a zone with a leading ':'.
    // Tokyo is nine hours ahead, so 12:00 UTC becomes 21:00.
    const row rows[] = {
        {"convert", {"convert", "--tzdb", "embedded", "--tz", "Europe/Paris", "1751371200"},
         PARIS_JULY},
        {"format", {"format", "--tzdb=embedded", "--tz=:Asia/Tokyo", "%H:%M %Z", "1751371200"},
         "21:00 JST"},
        {"mktime", {"mktime", "--tzdb", "embedded", "--tz", "Europe/Paris", "2025", "7", "1", "14",
                    "0", "0", "-1"},
         PARIS_JULY},
        {"zone", {"zone", "--tzdb", "embedded", "--tz", "Europe/Paris"},
         "source: embedded zone Europe/Paris"},
        {"explain", {"explain", "--tzdb", "embedded", "Europe/Paris"}, "TZ=\"Europe/Paris\""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // No zone directory at all in the tool's environment.
        tool_run run = run_ztime(r.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // An ASSERT, because front() on the lines of an empty output would be undefined.
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(lines_of(run.out).front(), r.first_line);
    }
    // Without a zone directory of its own, explain says so in words and
    // names the table's zone, not a path under a directory that opens nothing.
    tool_run run = run_ztime({"explain", "--tzdb", "embedded", "Europe/Paris"});
    EXPECT_NE(run.out.find("zone directory: none (--tzdb embedded without --zonedir: every zone "
                           "name comes from the embedded table)\n"),
              std::string::npos)
        << run.out;
    // The leading newline pins the match to the start of a line.
    EXPECT_NE(run.out.find("\nembedded zone Europe/Paris: loaded;"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("/dev/null"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("result: embedded zone Europe/Paris;"), std::string::npos) << run.out;
    // A misspelt name after ':' must be reported without the colon and with the reason it failed.
    run = run_ztime({"explain", "--tzdb", "embedded", ":Europe/Pariss"});
    EXPECT_NE(run.out.find("\nembedded zone Europe/Pariss: the embedded table holds no zone of "
                           "that name\n"),
              std::string::npos)
        << run.out;
}

// With --zonedir the directory comes first and the table after it; without
// --tzdb the table is never consulted.
TEST(EmbeddedSource, TheZoneDirectoryComesFirst) {
    if (!tool_has_table()) GTEST_SKIP() << "the tool was built without the table";
    scoped_zone_dir zones;
    ztime::testing::tzif_description fixture;
    // One type and no transitions: FIX, an hour ahead all year. A run that reads this file prints
    // 13:00:00 FIX, where the table's Paris would print 14:00:00 CEST, so the output reveals which
    // source answered.
    fixture.types = {{3600, 0, "FIX"}};
    zones.write("Europe/Paris", ztime::testing::build_tzif(fixture));
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
    };
    // The directory holds Paris alone. Tokyo therefore comes from the table in the second row,
    // while in the third, with files only, nothing is found and the tool falls back to GMT at
    // 12:00:00, still with status 0.
    const row rows[] = {
        {"file first", {"convert", "--tzdb", "embedded", "--zonedir", zones.path(), "--tz",
                        "Europe/Paris", "1751371200"},
         "1751371200\t2025-07-01 13:00:00\tFIX\t3600\t0\t2\t181\n"},
        {"table second", {"convert", "--tzdb", "embedded", "--zonedir", zones.path(), "--tz",
                          "Asia/Tokyo", "1751371200"},
         "1751371200\t2025-07-01 21:00:00\tJST\t32400\t0\t2\t181\n"},
        {"files only", {"convert", "--tzdb", "files", "--zonedir", zones.path(), "--tz",
                        "Asia/Tokyo", "1751371200"},
         "1751371200\t2025-07-01 12:00:00\tGMT\t0\t0\t2\t181\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tool_run run = run_ztime(r.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, r.out);
    }
}

}  // namespace
