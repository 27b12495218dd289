// ztime explain: the road zone selection takes, for each kind of outcome.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <unistd.h>  // symlink

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "run_tool.h"
#include "ztime/ztime.h"

namespace {

using ztime::testing::build_tzif;
using ztime::testing::bundled_zones;
using ztime::testing::lines_of;
using ztime::testing::run_ztime;
using ztime::testing::scoped_zone_dir;
using ztime::testing::tool_run;
using ztime::testing::tzif_description;

// Runs ztime explain on one TZ value at a time and compares the printed road with expected lines.
// Most tests build a zone directory in a scoped_zone_dir, write valid or damaged TZif files into
// it and call explain(), which checks the zone directory line and takes it out; after that index 0
// is the TZ value, index 1 usually the first zone file tried, and the last line the result.
// from_line picks a stretch from the middle of the road. The last test also loads the same values
// through the library in this process and compares its messages with the tool's.
const std::string BUILT_IN_DEFAULTS =
    "not found; the built-in \"posixrules\" image stands in: loaded; version 1 only";
// The second name is three blanks: the built-in UTC has no daylight name. This is the last line of
// a road that found no zone and no "GMT" file either.
const std::string BUILT_IN_UTC = "result: UTC (fall-back), built in; tzname \"GMT\" \"   \"";

// The road without its second line, which names the zone directory and is
// checked here.
std::vector<std::string> explain(const std::string& zone_dir, const std::string& value) {
    tool_run run = run_ztime({"explain", "--zonedir", zone_dir, value});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = lines_of(run.out);
    // Too short an output is handed back as it is, so the index and the erase below stay in range.
    // Callers that index the result check its size first.
    if (lines.size() < 2) return lines;
    EXPECT_EQ(lines[1], "zone directory: " + zone_dir + " (--zonedir, set as TZDIR)");
    // From here on the indexes are one lower than in the printed text: lines[1] of the result is
    // the third line of the output.
    lines.erase(lines.begin() + 1);
    return lines;
}

// With neither TZDIR, ZTDIR nor --zonedir the tool takes the system's zone
// directory, when there is one.
std::string system_zone_dir_line() {
    // Makes the same decision as the tool, so that the expected line holds on hosts with and
    // without the directory. A plain file of that name does not count as one.
    struct stat status;
    if (::stat("/usr/share/zoneinfo", &status) == 0 && S_ISDIR(status.st_mode)) {
        return "zone directory: /usr/share/zoneinfo (the system's: neither TZDIR, ZTDIR nor "
               "--zonedir is given)";
    }
    return "zone directory: ./ (the library's default: neither TZDIR, ZTDIR nor --zonedir is "
           "given, and there is no /usr/share/zoneinfo)";
}

// The line that begins with start, and the lines after it.
std::vector<std::string> from_line(const std::vector<std::string>& lines,
                                   const std::string& start, std::size_t count) {
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. It matters for "zone file" and "TZ string", which also occur further inside the
    // lines about UTC.
    auto found = std::find_if(lines.begin(), lines.end(), [&start](const std::string& line) {
        return line.rfind(start, 0) == 0;
    });
    // Without a match found is the end, available is 0 and the result is empty, so the caller's
    // comparison fails and nothing past the end is read. The same bound covers a road that stops
    // before count lines.
    std::size_t available = std::size_t(lines.end() - found);
    return std::vector<std::string>(found, found + long(std::min(count, available)));
}

TEST(Explain, ZoneFileLoadedWithItsFooter) {
    const std::string zones = bundled_zones();
    // A line indented by two blanks belongs to the step above it: here the parse of the footer is
    // a part of loading the file.
    EXPECT_EQ(explain(zones, ":America/New_York"),
              (std::vector<std::string>{
                  "TZ=\":America/New_York\"",
                  "zone file " + zones +
                      "/America/New_York: loaded; version-2 data used; footer merged",
                  "  footer TZ string \"EST5EDT,M3.2.0,M11.1.0\": accepted",
                  "result: zone file " + zones + "/America/New_York; tzname \"EST\" \"EDT\"",
              }));
}

TEST(Explain, FileMissingThenTzString) {
    scoped_zone_dir fixture;
    const std::string dir = fixture.path();
    // Without a leading ':' the value is tried as a file name first and parsed as a TZ string
    // after that. The string brings its own two dates, yet "posixrules" is still read, as it is
    // for the plain "GMT" in the next test: an accepted string takes its leap records from there.
    EXPECT_EQ(explain(dir, "EST5EDT,M3.2.0,M11.1.0"),
              (std::vector<std::string>{
                  "TZ=\"EST5EDT,M3.2.0,M11.1.0\"",
                  "zone file " + dir + "/EST5EDT,M3.2.0,M11.1.0: not found",
                  "TZ string \"EST5EDT,M3.2.0,M11.1.0\": accepted",
                  "  default rules, zone file " + dir + "/posixrules: " + BUILT_IN_DEFAULTS,
                  "result: TZ string \"EST5EDT,M3.2.0,M11.1.0\"; tzname \"EST\" \"EDT\"",
              }));
}

TEST(Explain, ColonPrefixFallsBackToUtcWithoutAParse) {
    scoped_zone_dir fixture;
    const std::string dir = fixture.path();
    // UTC has two steps of its own: a "GMT" file in the same zone directory, then the built-in
    // string. Both misses are shown before the result.
    EXPECT_EQ(explain(dir, ":Nowhere/Zone"),
              (std::vector<std::string>{
                  "TZ=\":Nowhere/Zone\"",
                  "zone file " + dir + "/Nowhere/Zone: not found",
                  "a value that begins with ':' names a zone file only, never a TZ string: UTC",
                  "UTC, zone file " + dir + "/GMT: not found",
                  "UTC, built in: last-ditch TZ string \"GMT\": accepted",
                  "  default rules, zone file " + dir + "/posixrules: " + BUILT_IN_DEFAULTS,
                  BUILT_IN_UTC,
              }));

    // With a "GMT" zone file the fall-back stops there.
    tzif_description gmt;
    // One type with offset 0 and no daylight saving, which leaves the second tzname blank.
    gmt.types = {{0, 0, "GMT"}};
    fixture.write("GMT", build_tzif(gmt));
    std::vector<std::string> lines = explain(dir, ":Nowhere/Zone");
    // The first three lines, down to the remark about ':', are those of the case above. Just the
    // steps that change once the file exists are compared.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{
                  "UTC, zone file " + dir + "/GMT: loaded; version 1 only; no footer",
                  "result: UTC (fall-back) from the zone file " + dir + "/GMT; tzname \"GMT\" \"   \"",
              }));
}

TEST(Explain, DefaultZoneFromZtdir) {
    scoped_zone_dir fixture;
    const std::string dir = fixture.path();
    fixture.write("etc/localtime", build_tzif(ztime::testing::two_change_zone()));
    // Run directly and not through explain(), whose --zonedir would replace the directory that
    // ZTDIR gives. ZTDIR serves two paths: etc/localtime for the default zone and zoneinfo for
    // zones looked up by name.
    tool_run run = run_ztime({"explain"}, {"ZTDIR=" + dir});
    EXPECT_EQ(run.status, 0);
    // The default zone by the path it is, and where that came from.
    const std::string path = dir + "/etc/localtime (the default zone: etc/localtime under ZTDIR \"" +
                             dir + "\")";
    EXPECT_EQ(lines_of(run.out),
              (std::vector<std::string>{
                  "TZ unset",
                  "zone directory: " + dir + "/zoneinfo (ZTDIR \"" + dir + "\" and /zoneinfo)",
                  "TZ is unset: the default zone",
                  "zone file " + path + ": loaded; version 1 only; no footer",
                  "result: the default zone, zone file " + dir + "/etc/localtime; tzname \"AAA\" "
                  "\"BBB\"",
              }));

    // Without the file the default zone falls back to UTC, from ZTDIR's zone
    // directory.
    std::remove((dir + "/etc/localtime").c_str());
    run = run_ztime({"explain"}, {"ZTDIR=" + dir});
    std::vector<std::string> lines = lines_of(run.out);
    EXPECT_EQ(from_line(lines, "zone file", 3),
              (std::vector<std::string>{
                  "zone file " + path + ": not found",
                  "the default zone cannot be read: UTC",
                  "UTC, zone file " + dir + "/zoneinfo/GMT: not found",
              }));
    EXPECT_EQ(lines.back(), BUILT_IN_UTC);
}

TEST(Explain, EmptyValueIsUtcWithoutAFile) {
    // No zone directory is given, so the second line depends on the host and comes from
    // system_zone_dir_line. It is printed although the empty value opens no file.
    tool_run run = run_ztime({"explain", "--tz", ""});
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{
                                     "TZ=\"\"",
                                     system_zone_dir_line(),
                                     "TZ is the empty text: UTC, no file read",
                                     "result: UTC, for the empty TZ (no file read); tzname "
                                     "\"GMT\" \"   \"",
                                 }));
}

// Each refusal differs from the loadable fixture in the one field it breaks;
// the line names the check, the byte and what the byte held.
TEST(Explain, RefusedZoneFileNamesTheCheck) {
    // Builds a fresh description for each row, so that one row's change cannot reach the next. The
    // indicators are added to give the last checks bytes to refuse.
    const auto base = [] {
        tzif_description zone = ztime::testing::two_change_zone();
        zone.is_std = {0, 0};  // bytes 74 and 75
        zone.is_ut = {0, 0};   // bytes 76 and 77
        return zone;
    };
    struct row {
        const char* name;
        std::function<void(tzif_description&)> change;
        std::string outcome;
    };
    // The positions follow from the version-1 layout: a header of 44 bytes with the six counts
    // from byte 20 on, two transition times at 44 to 51, their types at 52 and 53, two types of 6
    // bytes from 54, 8 bytes of abbreviations from 66, then the indicators up to byte 77. The
    // daylight flag of type 1 is thus 54 + 6 + 4 = 64, and the abbreviation index of type 0 is 54
    // + 5 = 59. A change to the fixture's size moves these numbers.
    const row rows[] = {
        {"valid", [](tzif_description&) {}, "loaded; version 1 only; no footer"},
        {"no types", [](tzif_description& z) { z.v1_counts.typecnt = 0; },
         "refused at byte 36: the type count (typecnt) is 0, but it must lie within 1..256"},
        {"too many types", [](tzif_description& z) { z.v1_counts.typecnt = 257; },
         "refused at byte 36: the type count (typecnt) is 257, but it must lie within 1..256"},
        {"too many transitions", [](tzif_description& z) { z.v1_counts.timecnt = 1201; },
         "refused at byte 32: the transition count (timecnt) is 1201, but it must lie within "
         "0..1200"},
        {"negative leap count", [](tzif_description& z) { z.v1_counts.leapcnt = -1; },
         "refused at byte 28: the leap record count (leapcnt) is -1, but it must lie within "
         "0..50"},
        {"too much abbreviation text", [](tzif_description& z) { z.v1_counts.charcnt = 51; },
         "refused at byte 40: the abbreviation byte count (charcnt) is 51, but it must lie "
         "within 0..50"},
        {"standard/wall count", [](tzif_description& z) { z.is_std = {0}; },
         "refused at byte 24: the standard/wall indicator count (isstdcnt) is 1, but it must be "
         "0 or the type count 2"},
        {"UT/local count", [](tzif_description& z) { z.is_ut = {0, 0, 0}; },
         "refused at byte 20: the UT/local indicator count (isutcnt) is 3, but it must be 0 or "
         "the type count 2"},
        {"one byte short", [](tzif_description& z) { z.truncate_to = 77; },
         "refused: the counts require 78 bytes, but the file has 77"},
        {"shorter than a header", [](tzif_description& z) { z.truncate_to = 43; },
         "refused: 43 bytes, fewer than the 44 of a header"},
        {"transition type", [](tzif_description& z) { z.transitions[1].type = 2; },
         "refused at byte 53: the type of transition 1 is 2, but there are only 2 types"},
        {"daylight flag", [](tzif_description& z) { z.types[1].is_dst = 2; },
         "refused at byte 64: the daylight flag of type 1 is 2, but it must be 0 or 1"},
        {"abbreviation index", [](tzif_description& z) { z.types[0].abbrev_index = 9; },
         "refused at byte 59: the abbreviation index of type 0 is 9, but the abbreviation text "
         "has only 8 bytes"},
        {"standard/wall indicator", [](tzif_description& z) { z.is_std = {0, 2}; },
         "refused at byte 75: the standard/wall indicator of type 1 is 2, but it must be 0 or 1"},
        {"UT/local indicator", [](tzif_description& z) { z.is_ut = {3, 0}; },
         "refused at byte 76: the UT/local indicator of type 0 is 3, but it must be 0 or 1"},
    };
    scoped_zone_dir fixture;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = base();
        r.change(zone);
        // Each row writes over the same file, so after the loop the last row's file is what
        // remains.
        std::string path = fixture.write("Fixture/Refused", build_tzif(zone));
        std::vector<std::string> lines = explain(fixture.path(), ":Fixture/Refused");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "zone file " + path + ": " + r.outcome);
    }

    // What follows a refusal: the value read as a TZ string, then UTC.
    std::vector<std::string> lines = explain(fixture.path(), "Fixture/Refused");
    EXPECT_EQ(from_line(lines, "TZ string", 4),
              (std::vector<std::string>{
                  "TZ string \"Fixture/Refused\": refused at character 16: the text ends after "
                  "the standard name; an offset must follow it",
                  "    Fixture/Refused",
                  "                   ^",
                  "neither a zone file nor a TZ string: UTC",
              }));
    EXPECT_EQ(lines.back(), BUILT_IN_UTC);
}

TEST(Explain, TzStringRefusedShowsWhereAndWhy) {
    // The text has 1 + 25 + 3 + 25 + 1 = 55 characters. The two names with their closing zero
    // bytes take 26 + 26 = 52 bytes, one more than the 51 allowed, so the syntax is good and the
    // size check alone refuses it.
    const std::string long_names =
        "<" + std::string(25, 'S') + ">5<" + std::string(25, 'D') + ">";
    struct row {
        std::string value;
        std::string why;
        std::size_t caret;
    };
    // The message counts characters from 1 and caret counts from 0, so caret is one less than the
    // number in the text. The position is the start of the part that failed, not the digit at
    // fault: in EST5EDT4:60 it is the 4 at character 8, although the minutes are out of range.
    const row rows[] = {
        {"<EST5", "refused at character 1: the standard name opens with '<' and has no closing '>'", 0},
        {"EST", "refused at character 4: the text ends after the standard name; an offset must "
                "follow it", 3},
        {"EST168", "refused at character 4: the standard offset is malformed ([+|-]hh[:mm[:ss]], "
                   "hours 0-167, minutes 0-59, seconds 0-60)", 3},
        {"EST5<EDT", "refused at character 5: the daylight name opens with '<' and has no "
                     "closing '>'", 4},
        {"EST5EDT4:60", "refused at character 8: the daylight offset is malformed "
                        "([+|-]hh[:mm[:ss]], hours 0-167, minutes 0-59, seconds 0-60)", 7},
        {"EST5EDT4x", "refused at character 9: the daylight offset is followed by neither the "
                      "end, ',' nor ';'", 8},
        {"EST5EDT,X3", "refused at character 9: the start date is malformed (Jn (1-365), n "
                       "(0-365) or Mm.w.d (m 1-12, w 1-5, d 0-6), then [/hh[:mm[:ss]]])", 8},
        {"EST5EDT,M3.2.0", "refused at character 15: the start date is not followed by ',' and "
                           "an end date", 14},
        {"EST5EDT,M3.2.0,M13.1.0", "refused at character 16: the end date is malformed (Jn "
                                   "(1-365), n (0-365) or Mm.w.d (m 1-12, w 1-5, d 0-6), then "
                                   "[/hh[:mm[:ss]]])", 15},
        {"EST5EDT,M3.2.0,M11.1.0x", "refused at character 23: text follows the end date", 22},
        {long_names, "refused at character 56: the names need more than 51 bytes of "
                     "abbreviation text", 55},
    };
    // Left empty, so that no value is found as a file and every row reaches the parse.
    scoped_zone_dir fixture;
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        std::vector<std::string> lines = explain(fixture.path(), r.value);
        // The echoed text is indented by four blanks, and the caret line has the same four before
        // its own offset; both must change together or the mark points at the wrong character.
        EXPECT_EQ(from_line(lines, "TZ string", 3),
                  (std::vector<std::string>{"TZ string \"" + r.value + "\": " + r.why,
                                            "    " + r.value,
                                            "    " + std::string(r.caret, ' ') + "^"}));
        EXPECT_EQ(lines.back(), BUILT_IN_UTC);
        // Only a daylight part without rules reads "posixrules" before the
        // last check; a text refused before that loads nothing. The UTC
        // fall-back's last-ditch "GMT" reads it once for its leap records.
        const bool loads_defaults = r.value == long_names;
        // The expected 2 is one read for the value itself and one for the built-in "GMT"; the
        // other rows have the latter alone.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("/posixrules:") != std::string::npos;
                                }),
                  loads_defaults ? 2 : 1);
    }
}

TEST(Explain, FooterMergedOrIgnoredAndWhy) {
    struct row {
        const char* name;
        std::string footer;
        std::vector<std::string> expected;  // the load, then its inner steps
        // Most rows leave this at the fixture's own two types. The last one raises it to 255,
        // where two more would make 257, above the limit of 256.
        int type_count = 2;
    };
    // The names take 24 + 23 = 47 bytes with their closing zeros, which the parser accepts.
    // Together with the 8 bytes of AAA and BBB in the file they come to 55, so it is the merge
    // that turns the footer down, not the parse.
    const std::string long_footer =
        "<" + std::string(23, 'S') + ">-1<" + std::string(22, 'D') + ">,M3.5.0,M10.5.0/3";
    scoped_zone_dir fixture;
    const std::string path = fixture.path() + "/Fixture/Footer";
    // Four blanks, because this step sits below the footer line, which is itself indented by two.
    const std::string defaults =
        "    default rules, zone file " + fixture.path() + "/posixrules: " + BUILT_IN_DEFAULTS;
    // A footer reads "posixrules" only for a daylight part without rules:
    // the merge takes no leap records from it.
    const row rows[] = {
        {"merged", "AAA-1BBB,M3.5.0,M10.5.0/3",
         {"zone file " + path + ": loaded; version-2 data used; footer merged",
          "  footer TZ string \"AAA-1BBB,M3.5.0,M10.5.0/3\": accepted"}},
        {"merged, the rules of posixrules", "AAA-1BBB",
         {"zone file " + path + ": loaded; version-2 data used; footer merged",
          "  footer TZ string \"AAA-1BBB\": accepted", defaults}},
        {"no daylight saving", "AAA-1",
         {"zone file " + path + ": loaded; version-2 data used; footer ignored: it has no daylight saving (one type, "
                                "not two)",
          "  footer TZ string \"AAA-1\": a valid TZ string, not merged (see above)"}},
        {"abbreviations too long", long_footer,
         {"zone file " + path + ": loaded; version-2 data used; footer ignored: its abbreviations and the file's pass "
                                "50 bytes",
          "  footer TZ string \"" + long_footer + "\": a valid TZ string, not merged (see above)"}},
        {"refused", "AAA-1BBB,M3",
         {"zone file " + path + ": loaded; version-2 data used; footer ignored: its TZ string was refused",
          "  footer TZ string \"AAA-1BBB,M3\": refused at character 10: the start date is "
          "malformed (Jn (1-365), n (0-365) or Mm.w.d (m 1-12, w 1-5, d 0-6), then "
          "[/hh[:mm[:ss]]])",
          "      AAA-1BBB,M3", "               ^"}},
        {"empty, as a file may leave it", "",
         {"zone file " + path + ": loaded; version-2 data used; the footer is empty: it gives no "
                                "rule for the times after the last transition"}},
        {"too long to be kept", std::string(512, 'X') + "-1",
         {"zone file " + path + ": loaded; version-2 data used; footer ignored: longer than any TZ string the engine "
                                "keeps"}},
        {"no room for two more types", "AAA-1BBB,M3.5.0,M10.5.0/3",
         {"zone file " + path + ": loaded; version-2 data used; footer ignored: no room for its two types beside "
                                "the file's (at most 256 in all)"},
         255},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = ztime::testing::two_change_zone();
        zone.version = '2';
        zone.footer = r.footer;
        // Does nothing for a count of 2. Otherwise the added types copy the standard type, with
        // AAA as their abbreviation.
        zone.types.resize(std::size_t(r.type_count), {3600, 0, "AAA"});
        fixture.write("Fixture/Footer", build_tzif(zone));
        std::vector<std::string> lines = explain(fixture.path(), ":Fixture/Footer");
        // Cuts off the TZ value at the front and the result at the back, so that expected holds
        // the load and its inner steps in full: an extra line fails the row.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), r.expected);
        // The names are the same in every row because a footer is either ignored or, where it is
        // merged, names AAA and BBB as well.
        EXPECT_EQ(lines.back(), "result: zone file " + path + "; tzname \"AAA\" \"BBB\"");
    }
}

// Which block a version-2 file gave: its 64-bit data, or the version-1 data
// with the check that refused the second block, in the words of the
// version-1 checks. The version-1 block of each fixture is a block of its
// own that the rows leave valid.
TEST(Explain, SecondBlockUsedOrRefusedAndWhy) {
    const auto base = [] {
        tzif_description zone = ztime::testing::two_change_zone();
        // Copied before a row's change is applied. A change to transitions or types therefore
        // damages the second block alone, and the first one stays loadable.
        zone.v1_block = ztime::testing::tzif_block{zone.transitions, zone.types, {}, {}, {}, {}};
        zone.version = '2';
        zone.footer = "AAA-1BBB,M3.5.0,M10.5.0/3";
        return zone;  // second header at byte 74, its block ends at 156
    };
    struct row {
        const char* name;
        std::function<void(tzif_description&)> change;
        std::string outcome;
    };
    // The second header starts at 74, so its type count is at 74 + 36 = 110. Its data starts at
    // 118 with 8-byte times, which puts the transition types at 134 and 135, the types at 136 and
    // the daylight flag of type 1 at 142 + 4 = 146. Where the second header's counts stay valid
    // and the file is whole, the footer is still merged with the version-1 data; with a bad count
    // or a cut file there is no footer.
    const row rows[] = {
        {"valid", [](tzif_description&) {}, "version-2 data used; footer merged"},
        {"slim", [](tzif_description& z) { z.v1_block = ztime::testing::slim_v1_block(); },
         "version-2 data used; footer merged"},
        {"no types", [](tzif_description& z) { z.v2_counts.typecnt = 0; },
         "version-2 data refused at byte 110: the type count (typecnt) is 0, but it must lie "
         "within 1..256; version-1 data used; no footer"},
        {"transition type", [](tzif_description& z) { z.transitions[1].type = 2; },
         "version-2 data refused at byte 135: the type of transition 1 is 2, but there are only "
         "2 types; version-1 data used; footer merged"},
        {"daylight flag", [](tzif_description& z) { z.types[1].is_dst = 2; },
         "version-2 data refused at byte 146: the daylight flag of type 1 is 2, but it must be 0 "
         "or 1; version-1 data used; footer merged"},
        {"no magic", [](tzif_description& z) { z.patches = {{74, 'X'}}; },
         "version-2 data refused at byte 74: the second header does not begin with \"TZif\"; "
         "version-1 data used; footer merged"},
        {"second header cut", [](tzif_description& z) { z.truncate_to = 117; },
         "version-2 data refused at byte 74: 43 bytes after the first block, fewer than the 44 "
         "of a header; version-1 data used; no footer"},
        {"second block one byte short", [](tzif_description& z) { z.truncate_to = 155; },
         "version-2 data refused at byte 155: the counts require 156 bytes, but the file has "
         "155; version-1 data used; no footer"},
    };
    scoped_zone_dir fixture;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tzif_description zone = base();
        r.change(zone);
        std::string path = fixture.write("Fixture/Second", build_tzif(zone));
        std::vector<std::string> lines = explain(fixture.path(), ":Fixture/Second");
        ASSERT_GE(lines.size(), 2u);
        // A refused second block is no refusal of the file. The line still says "loaded", and the
        // names in the result are the same whichever block was used.
        EXPECT_EQ(lines[1], "zone file " + path + ": loaded; " + r.outcome);
        EXPECT_EQ(lines.back(), "result: zone file " + path + "; tzname \"AAA\" \"BBB\"");
    }
}

TEST(Explain, NameTooLongForTheZoneDirectory) {
    scoped_zone_dir fixture;
    // 300 characters pass the limit of 260 whatever the length of the temporary directory, so the
    // outcome does not depend on where the fixture lives.
    const std::string name(300, 'n');
    std::vector<std::string> lines = explain(fixture.path(), ":" + name);
    ASSERT_GE(lines.size(), 2u);
    // The line shows the bare name because no path was put together. The 300 leaves out the
    // leading ':', and the directory's length is computed since it differs from run to run.
    EXPECT_EQ(lines[1], "zone file " + name + ": not opened: the zone directory (" +
                            std::to_string(fixture.path().size()) +
                            " characters), '/' and the name (300) pass the limit of 260 "
                            "characters");
}

// A file that cannot be opened, or is no regular file, says which. The
// built-in "posixrules" stands in for one that cannot be opened and the
// line keeps the reason.
TEST(Explain, FileNotOpenedOrNotReadSaysWhy) {
    scoped_zone_dir fixture;
    const std::string dir = fixture.path();
    // A regular file, so that Plain/Zone asks for an entry below something that is no directory.
    // That is reported as "not found", like a missing name.
    fixture.write("Plain", build_tzif(ztime::testing::two_change_zone()));
    fixture.write("Dir/Zone", build_tzif(ztime::testing::two_change_zone()));
    // A link to itself, which no lookup can resolve. The target is relative, so it stays inside
    // the fixture directory.
    ASSERT_EQ(::symlink("Loop", (dir + "/Loop").c_str()), 0);
    // This one can be opened, but it leads to a character device, so it is the file type that is
    // refused.
    ASSERT_EQ(::symlink("/dev/null", (dir + "/Device").c_str()), 0);
    // Makes the default rules unreadable for all rows. EST5EDT names no file here and has no
    // dates, so its parse needs them and the built-in image is used.
    ASSERT_EQ(::symlink("posixrules", (dir + "/posixrules").c_str()), 0);
    struct row {
        const char* value;
        std::string line;
    };
    const row rows[] = {
        {":Missing", "zone file " + dir + "/Missing: not found"},
        {":Plain/Zone", "zone file " + dir + "/Plain/Zone: not found"},
        {":Loop", "zone file " + dir + "/Loop: too many symbolic links"},
        {":Dir", "zone file " + dir + "/Dir: not a regular file"},
        {":Device", "zone file " + dir + "/Device: not a regular file"},
        {"EST5EDT", "  default rules, zone file " + dir +
                        "/posixrules: too many symbolic links; the built-in \"posixrules\" "
                        "image stands in: loaded; version 1 only"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        const std::vector<std::string> lines = explain(dir, r.value);
        // Looks for the line anywhere in the road, because "posixrules" comes after the parse
        // while the other rows are about the first file tried.
        EXPECT_NE(std::find(lines.begin(), lines.end(), r.line), lines.end());
    }
}

// Control bytes, DEL and bytes from 0x80 on are echoed escaped, a backslash
// doubled: one value stays one line and reaches the terminal as text.
TEST(Explain, EchoesValuesEscaped) {
    scoped_zone_dir fixture;
    const std::string dir = fixture.path();
    // The value is also a usable TZ string: the digits 31 serve as the offset between two names
    // made of the bytes around them. That takes the odd bytes through the accepted line and the
    // result as well as the file path.
    const std::string value = "A\nB\x1b[31m\\C\x7f\xc3\xa9\t";
    const std::string shown = "A\\nB\\x1b[31m\\\\C\\x7f\\xc3\\xa9\\t";
    const std::vector<std::string> lines = explain(dir, value);
    EXPECT_EQ(lines.front(), "TZ=\"" + shown + "\"");
    EXPECT_EQ(lines[1], "zone file " + dir + "/" + shown + ": not found");
    EXPECT_EQ(lines[2], "TZ string \"" + shown + "\": accepted");
    // Compares the beginning alone, as the names that follow tzname are not spelled out here. The
    // loop below still checks their bytes.
    EXPECT_EQ(lines.back().rfind("result: TZ string \"" + shown + "\"; tzname ", 0), 0u)
        << lines.back();
    for (const std::string& line : lines) {
        for (char c : line) {
            // Bytes from 0x80 on fail whether char is signed or not: they are either below ' ' or
            // above '~'. The cast shows such a byte as 128 to 255 in the message and not as a
            // negative number.
            EXPECT_TRUE(c >= ' ' && c <= '~') << "byte " << int(static_cast<unsigned char>(c))
                                              << " in: " << line;
        }
    }
}

}  // namespace

namespace {

// What is no zone file is said to be none; a /dev/env/ path that cannot be
// a path is too long, not "not opened".
TEST(Explain, TextIsNoZoneFileAndAnOverlongVariableIsTooLong) {
    scoped_zone_dir fixture;
    // The first line has 32 bytes, fewer than a 44-byte header, and would be refused for its
    // length. The row of '#' brings the text to 113 bytes, so the check of the first bytes is what
    // answers.
    const std::string text = "root:x:0:0:root:/root:/bin/bash\n" + std::string(80, '#') + "\n";
    std::string path =
        fixture.write("passwd", std::vector<unsigned char>(text.begin(), text.end()));
    std::vector<std::string> lines = explain(fixture.path(), ":passwd");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "zone file " + path +
                            ": refused: this is not a zone file: it does not begin with \"TZif\"");

    // 45 characters above the limit of 255 that the message names.
    const std::string variable(300, 'N');
    lines = explain(fixture.path(), ":/dev/env/" + variable + "/zone");
    ASSERT_GE(lines.size(), 2u);
    // Searched for within the line and not compared as a whole, since the line also repeats the
    // long name in front of the reason.
    EXPECT_NE(lines[1].find(": not opened: the name after /dev/env/ has 300 characters, more "
                            "than a variable name may have (255)"),
              std::string::npos)
        << lines[1];
}

// describe() and explain give one position and one wording for a refusal.
TEST(Explain, AgreesWithDescribe) {
    scoped_zone_dir fixture;
    // Gives the library in this process the directory that the tool gets by --zonedir, so both
    // sides look for the same files.
    ASSERT_EQ(ztime::putenv(("TZDIR=" + fixture.path()).c_str()), 0);
    // Each value must be one that is refused as a TZ string. For an accepted one the search for
    // "refused at character" below finds nothing, and substr then throws.
    for (const char* value : {"EST5EDT,M3.2.0", "Broken/Name", "<AB", "EST5EDT,M3.2.0,M11.1.0x",
                              "CET-1CEST,M13.5.0,M10.5.0"}) {
        SCOPED_TRACE(value);
        ztime::zone zone;
        char text[256];
        ztime::describe(zone.load(value), text, sizeof text);
        const std::string described = text;
        // Drops what describe puts in front and keeps the position and the reason. With the tool's
        // own prefix added, this tail must equal a full line of the road.
        const std::string tail = described.substr(described.find("refused at character"));
        std::vector<std::string> lines = explain(fixture.path(), value);
        const std::string parse_line =
            "TZ string \"" + std::string(value) + "\": " + tail;
        EXPECT_NE(std::find(lines.begin(), lines.end(), parse_line), lines.end()) << parse_line;
    }
    tzif_description zone = ztime::testing::two_change_zone();
    zone.v1_counts.typecnt = 0;
    fixture.write("Fixture/Refused", build_tzif(zone));
    ztime::zone value;
    char text[256];
    // load_file takes the name without a ':', while the tool needs one below to keep to the file.
    ztime::describe(value.load_file("Fixture/Refused"), text, sizeof text);
    // For a file the two texts agree in the byte and the check but not word for word: describe
    // gives the range and the path, explain also the value the field held. That is why the tool's
    // line has its own expected text.
    EXPECT_EQ(std::string(text), "zone file refused at byte 36: the type count (typecnt) must lie "
                                 "within 1..256 (" + fixture.path() + "/Fixture/Refused)");
    std::vector<std::string> lines = explain(fixture.path(), ":Fixture/Refused");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[1].find(": refused at byte 36: the type count (typecnt) is 0, but it must "
                            "lie within 1..256"),
              std::string::npos);
}

}  // namespace
