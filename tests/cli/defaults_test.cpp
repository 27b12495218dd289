// What the tool does for a user who gives it little: the system's zone
// directory when none is named, a warning when TZ falls back to UTC, the
// host clock for "now", and its release.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "run_tool.h"
#include "ztime/ztime.h"

namespace {

using ztime::testing::bundled_zones;
using ztime::testing::lines_of;
using ztime::testing::run_ztime;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tool_run;

bool exists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

TEST(Defaults, SystemZoneDirectoryWhenNoneIsGiven) {
    if (!exists("/usr/share/zoneinfo/America/New_York")) {
        GTEST_SKIP() << "no /usr/share/zoneinfo/America/New_York";
    }
    // No TZDIR, ZTDIR or --zonedir: the system's zone directory.
    tool_run run = run_ztime({"convert", "--tz", ":America/New_York", "1362898800"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "1362898800\t2013-03-10 03:00:00\tEDT\t-14400\t1\t0\t68\n");

    // A zone directory that is named wins, even an inherited one.
    run = run_ztime({"convert", "--tz", ":America/New_York", "1362898800"},
                    {"TZDIR=/nonexistent"});
    EXPECT_EQ(run.out, "1362898800\t2013-03-10 07:00:00\tGMT\t0\t0\t0\t68\n");
}

// A trailing '/' of --zonedir is not doubled in the paths the tool shows.
TEST(Defaults, ZoneDirWithTrailingSlash) {
    const std::string zones = bundled_zones();
    tool_run run = run_ztime({"explain", "--zonedir", zones + "//", ":America/New_York"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "zone directory: " + zones + " (--zonedir, set as TZDIR)");
    EXPECT_EQ(lines[2], "zone file " + zones +
                            "/America/New_York: loaded; version-2 data used; footer merged");
}

// A TZ that is set and not empty but selects no zone gets one line on
// standard error; the output and the status stay, unless --strict.
TEST(Defaults, WarnsWhenTzFallsBackToUtc) {
    const std::string zones = bundled_zones();
    const std::string warning = "warning: TZ ':Nowhere/Zone' selects no zone, so UTC is used "
                                "(see why: ztime explain --zonedir '" + zones +
                                "' ':Nowhere/Zone')\n";
    const std::string refusal = "TZ ':Nowhere/Zone' selects no zone, so UTC is used "
                                "(see why: ztime explain --zonedir '" + zones +
                                "' ':Nowhere/Zone')\n";
    const std::string utc_reading = "0\t1970-01-01 00:00:00\tGMT\t0\t0\t4\t0\n";
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string out;  // "*" for any text but the empty one
        std::string err;
    };
    const row rows[] = {
        {"convert", {"convert", "0"}, 0, utc_reading, "ztime convert: " + warning},
        {"format", {"format", "%H:%M %Z", "0"}, 0, "00:00 GMT\n", "ztime format: " + warning},
        {"mktime", {"mktime", "1970", "1", "1", "0", "0", "0", "0"}, 0, utc_reading,
         "ztime mktime: " + warning},
        {"zone", {"zone"}, 0, "*", "ztime zone: " + warning},
        {"strict convert", {"convert", "--strict", "0"}, 3, "", "ztime convert: " + refusal},
        {"strict zone", {"zone", "--strict"}, 3, "", "ztime zone: " + refusal},
        // A UTC reading does not depend on TZ.
        {"convert --utc", {"convert", "--utc", "0"}, 0, utc_reading, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> arguments = r.arguments;
        arguments.insert(arguments.end(), {"--zonedir", zones, "--tz", ":Nowhere/Zone"});
        tool_run run = run_ztime(arguments);
        EXPECT_EQ(run.status, r.status);
        if (r.out == "*") {
            EXPECT_NE(run.out, "");
        } else {
            EXPECT_EQ(run.out, r.out);
        }
        EXPECT_EQ(run.err, r.err);
    }
}

TEST(Defaults, NoWarningWhenUtcIsWhatWasAskedFor) {
    scoped_zone_dir no_default_zone;
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    };
    const row rows[] = {
        {"the empty TZ", {"--tz", ""}, {}},
        {"a TZ string", {"--tz", "JST-9"}, {}},
        {"a zone file", {"--zonedir", bundled_zones(), "--tz", ":America/New_York"}, {}},
        {"TZ unset, no default zone", {}, {"ZTDIR=" + no_default_zone.path()}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> arguments = {"convert", "--strict", "0"};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        tool_run run = run_ztime(arguments, r.environment);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(lines_of(run.out).size(), 1u);
    }
}

// "now" is the host clock wherever an instant is taken.
TEST(Defaults, NowIsTheHostClock) {
    const std::string now_text = std::to_string(std::time(nullptr));
    tool_run run = run_ztime({"format", "--tz", "", "%s"}, {}, "now\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(lines_of(run.out).size(), 1u);
    const long long before = std::stoll(now_text);
    const long long printed = std::stoll(lines_of(run.out)[0]);
    EXPECT_GE(printed, before);
    EXPECT_LE(printed, before + 60);

    run = run_ztime({"convert", "--tz", "", "now", "0"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GE(std::stoll(lines[0]), before);
    EXPECT_EQ(lines[1], "0\t1970-01-01 00:00:00\tGMT\t0\t0\t4\t0");
}

TEST(Defaults, VersionIsTheRelease) {
    for (const char* subcommand : {"", "convert"}) {
        SCOPED_TRACE(subcommand);
        std::vector<std::string> arguments = {"--version"};
        if (*subcommand != '\0') arguments.insert(arguments.begin(), subcommand);
        tool_run run = run_ztime(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, std::string("ztime ") + ZTIME_VERSION_STRING + "\n");
    }
    EXPECT_EQ(std::string(ZTIME_VERSION_STRING),
              std::to_string(ZTIME_VERSION_MAJOR) + "." + std::to_string(ZTIME_VERSION_MINOR) +
                  "." + std::to_string(ZTIME_VERSION_PATCH));
}

}  // namespace
