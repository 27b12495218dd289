// The readers under a zone value: the civil choice in a gap and a fold, %Z
// resolved by the zone's types, %s read as the zone reads it, RFC 9557's
// bracket checked against the offset, fixed offsets the ISO way, and the
// writers, whose every text reads back as its instant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "helpers/rule_set.h"
#include "support/tzif_writer.h"
#include "values/zone_value.h"
#include "ztime/parse.h"

namespace {

using ztime::civil_choice;
using ztime::parse_reason;

// POSIX counts offsets west of Greenwich, so CET-1 is one hour east (3600), and CEST, given no
// offset, is one hour more (7200). M3.5.0 is the last Sunday of March at the default 02:00,
// M10.5.0/3 the last Sunday of October at 03:00, both on the clock in force before the change. In
// 2024 both changes fall at 01:00 UTC: 1711846800 and 1729990800.
constexpr char PARIS[] = "CET-1CEST,M3.5.0,M10.5.0/3";
// The New York cases load their zone from this directory and so do not depend on the zone files of
// the host. It is a std::string of static lifetime, which keeps the c_str() pointers passed below
// valid.
const std::string ZONES = std::string(ZTIME_SOURCE_DIR) + "/zoneinfo";

ztime::zone paris() {
    ztime::zone zone;
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which will not compile in a
    // function that returns a zone.
    EXPECT_TRUE(zone.load_tz_string(PARIS));
    return zone;
}

// In the gap, 02:30 less the old offset of one hour is 01:30 UTC (1711848600), and less the new
// offset of two hours is 00:30 UTC (1711845000). So "later" and "compatible" use the offset before
// the gap, and "earlier" the one after it. In the fold the same subtraction gives 1729992600 with
// one hour and 1729989000 with two, and there "compatible" sides with "earlier".
TEST(ParseTime, TakesAGapOrAFoldAsTheChoiceSays) {
    struct row {
        const char* name;
        const char* text;
        civil_choice choice;
        parse_reason reason;
        // Instant and offset are placeholders of 0 in the refused rows, where neither is compared.
        ztime::time_t instant;
        int offset;
    };
    // 2024-03-31 02:00-03:00 is skipped, 2024-10-27 02:00-03:00 repeated.
    const row rows[] = {
        {"a gap, compatible", "2024-03-31 02:30:00", civil_choice::compatible, parse_reason::accepted, 1711848600, 7200},
        {"a gap, earlier", "2024-03-31 02:30:00", civil_choice::earlier, parse_reason::accepted, 1711845000, 3600},
        {"a gap, later", "2024-03-31 02:30:00", civil_choice::later, parse_reason::accepted, 1711848600, 7200},
        {"a gap, reject", "2024-03-31 02:30:00", civil_choice::reject, parse_reason::skipped_time, 0, 0},
        {"a fold, compatible", "2024-10-27 02:30:00", civil_choice::compatible, parse_reason::accepted, 1729989000, 7200},
        {"a fold, earlier", "2024-10-27 02:30:00", civil_choice::earlier, parse_reason::accepted, 1729989000, 7200},
        {"a fold, later", "2024-10-27 02:30:00", civil_choice::later, parse_reason::accepted, 1729992600, 3600},
        {"a fold, reject", "2024-10-27 02:30:00", civil_choice::reject, parse_reason::repeated_time, 0, 0},
        {"a unique reading, reject", "2024-07-01 12:00:00", civil_choice::reject, parse_reason::accepted, 1719828000, 7200},
        {"before the range", "1970-01-01 00:59:59", civil_choice::compatible, parse_reason::instant_out_of_range, 0, 0},
        {"an unknown choice", "2024-07-01 12:00:00", civil_choice(9), parse_reason::bad_choice, 0, 0},
    };
    const ztime::zone zone = paris();
    // The row before the range is one second short: 00:59:59 at an offset of 3600 is -1, which the
    // unsigned instant cannot hold. The unknown choice is refused although noon in July has a
    // single reading and would need no choice.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const ztime::text_reading reading =
            ztime::parse_time(zone, "%Y-%m-%d %H:%M:%S", r.text, r.choice);
        // The reasons are compared through their texts, so a failure prints words and not enum
        // numbers.
        EXPECT_STREQ(ztime::parse_reason_text(reading.reason), ztime::parse_reason_text(r.reason));
        if (!reading) continue;
        EXPECT_EQ(reading.instant, r.instant);
        EXPECT_EQ(reading.fields.tm_utc_offset, r.offset);
        // The zone has two offsets, 3600 and 7200, and the larger is its daylight time, so the
        // flag follows from the offset column.
        EXPECT_EQ(reading.fields.tm_isdst, r.offset == 7200 ? 1 : 0);
        // The choice's instant is the zone's own.
        ztime::tm written = reading.fields;
        // choose_instant works on a copy of the parsed fields. Parser and zone must agree on the
        // instant for the same choice, so a change to the gap or fold rule in one of them shows up
        // here.
        EXPECT_EQ(zone.choose_instant(written, r.choice), r.instant);
    }
}

// Noon at +0000 is 1719835200, whereas noon on the Paris clock would be 1719828000, two hours
// earlier. The parsed fields keep the offset that was written, 0, and not the 7200 in force in the
// zone.
TEST(ParseTime, AnOffsetOrSecondsSpeakForThemselves) {
    const ztime::zone zone = paris();
    // The offset decides, whatever the zone says then.
    ztime::text_reading offset = ztime::parse_time(zone, "%F %T %z", "2024-07-01 12:00:00 +0000");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset.instant, 1719835200u);
    EXPECT_EQ(offset.fields.tm_utc_offset, 0);
    // %s: the fields are the zone's reading of the instant.
    ztime::text_reading seconds = ztime::parse_time(zone, "%s", "1719835200");
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds.instant, 1719835200u);
    // 1719835200 is 12:00 UTC, which is 14:00 at the summer offset of 7200. With %s the text gives
    // no offset, so hour, offset and daylight flag have to come from the zone.
    EXPECT_EQ(seconds.fields.tm_hour, 14);
    EXPECT_EQ(seconds.fields.tm_utc_offset, 7200);
    EXPECT_EQ(seconds.fields.tm_isdst, 1);
    // The name pointer stays null even though the offset and the flag are filled in, so a caller
    // cannot take an abbreviation from these fields.
    EXPECT_EQ(seconds.fields.tm_zone_name, nullptr);
}

// An abbreviation is looked up among the zone's types and turned into an offset, without asking
// which type is in force. 12:00 CET in July is therefore 11:00 UTC, 1719831600, with the daylight
// flag 0, although the zone is on CEST then. UTC and GMT are accepted although neither is a type
// of this zone, and the match ignores case.
TEST(ParseTime, ReadsAnAbbreviationOnlyWhereTheZoneMakesItOneOffset) {
    struct row {
        const char* text;
        parse_reason reason;
        ztime::time_t instant;
        int is_dst;
        // Counted from 1, whereas the reading's position counts from 0. "2024-07-01 12:00 " takes
        // 17 characters, so PST starts at position 17, character 18. Accepted rows hold 0 here,
        // which is not compared.
        int character;
    };
    const row rows[] = {
        // The fold's two readings, told apart by their names.
        {"2024-10-27 02:30 CEST", parse_reason::accepted, 1729989000, 1, 0},
        {"2024-10-27 02:30 CET", parse_reason::accepted, 1729992600, 0, 0},
        {"2024-10-27 02:30 cet", parse_reason::accepted, 1729992600, 0, 0},
        // A name of the zone stands for its offset, in force or not.
        {"2024-07-01 12:00 CET", parse_reason::accepted, 1719831600, 0, 0},
        {"2024-07-01 12:00 UTC", parse_reason::accepted, 1719835200, 0, 0},
        {"2024-07-01 12:00 GMT", parse_reason::accepted, 1719835200, 0, 0},
        {"2024-07-01 12:00 PST", parse_reason::unknown_abbreviation, 0, 0, 18},
    };
    const ztime::zone zone = paris();
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const ztime::text_reading reading = ztime::parse_time(zone, "%F %R %Z", r.text);
        EXPECT_STREQ(ztime::parse_reason_text(reading.reason), ztime::parse_reason_text(r.reason));
        if (!reading) {
            EXPECT_EQ(reading.position + 1, r.character);
            continue;
        }
        // A resolved name counts as an offset given in the text, just as a numeric one would.
        EXPECT_TRUE(reading.has_offset);
        EXPECT_EQ(reading.instant, r.instant);
        EXPECT_EQ(reading.fields.tm_isdst, r.is_dst);
    }
    // Two types of one name and two offsets: the name says nothing.
    ztime::zone two_offsets;
    // The rule set is built directly inside the zone through rules_of. Two types are both called
    // IST, at 3600 and 19800, with a change to the second at 1000000000. By July 2024 the second
    // has long been in force, yet the name is refused: the type in force does not settle an
    // ambiguous name.
    ztime::testing::build_rule_set({{{3600, 0, "IST"}, {19800, 0, "IST"}}, {{1000000000, 1}}, {}, 0},
                                   &ztime::rules_of(two_offsets));
    const ztime::text_reading ambiguous =
        ztime::parse_time(two_offsets, "%F %R %Z", "2024-07-01 12:00 IST");
    EXPECT_EQ(ambiguous.reason, parse_reason::ambiguous_abbreviation);
    EXPECT_EQ(ambiguous.position + 1, 18);
    char words[160];
    // describe turns the zero-based position 17 into "character 18" for the reader, the same shift
    // the checks above make by adding 1.
    ztime::describe(ambiguous, words, sizeof words);
    EXPECT_STREQ(words,
                 "time text refused at character 18: the zone's types of this abbreviation "
                 "differ in offset");
}

// Without a third argument the first pass of the repeated hour is taken, 1729989000, as
// "compatible" does.
TEST(ParseIso8601, ALocalTimeTakesTheZonesChoice) {
    const ztime::zone zone = paris();
    EXPECT_EQ(ztime::parse_iso8601(zone, "2024-10-27T02:30").instant, 1729989000u);
    EXPECT_EQ(ztime::parse_iso8601(zone, "2024-10-27T02:30", civil_choice::later).instant,
              1729992600u);
    EXPECT_EQ(ztime::parse_iso8601(zone, "2024-10-27T02:30", civil_choice::reject).reason,
              parse_reason::repeated_time);
    EXPECT_EQ(ztime::parse_iso8601(zone, "2024-03-31T02:30", civil_choice::reject).reason,
              parse_reason::skipped_time);
    // An offset is never the zone's business.
    EXPECT_EQ(ztime::parse_iso8601(zone, "2024-10-27T02:30+01:00", civil_choice::reject).instant,
              1729992600u);
}

// The written offset is compared with what the bracketed zone has at that local time. In New
// York's repeated hour both -04:00 and -05:00 are right for 01:30 and give 1730611800 and
// 1730615400. In July -05:00 is wrong: "use_offset" keeps 17:00 UTC (1719853200), and "use_zone"
// keeps the clock time at -04:00, 16:00 UTC (1719849600). A text with Z fixes the instant and
// claims no local offset, so it cannot disagree.
TEST(ParseRfc9557, ChecksTheBracketAgainstTheOffset) {
    using ztime::offset_conflict;
    struct row {
        const char* name;
        const char* text;
        offset_conflict conflict;
        parse_reason reason;
        ztime::time_t instant;
        const char* zone_name;  // what the zone is named after the call
        // Counted from 1 and compared in refused rows only. The time with its offset takes 25
        // characters, so the first bracket is character 26. [America/New_York] takes 18 more,
        // which puts a second bracket, or stray text, at 44. The unclosed bracket is reported one
        // past its 42 characters, at 43.
        int character;
    };
    // New York: 2024-11-03 01:00-02:00 is repeated (EDT -4, then EST -5).
    const row rows[] = {
        {"agrees", "2024-07-01T12:00:00-04:00[America/New_York]", offset_conflict::reject, parse_reason::accepted, 1719849600, "America/New_York", 0},
        {"the fold's first", "2024-11-03T01:30:00-04:00[America/New_York]", offset_conflict::reject, parse_reason::accepted, 1730611800, "America/New_York", 0},
        {"the fold's second", "2024-11-03T01:30:00-05:00[America/New_York]", offset_conflict::reject, parse_reason::accepted, 1730615400, "America/New_York", 0},
        {"disagrees, reject", "2024-07-01T12:00:00-05:00[America/New_York]", offset_conflict::reject, parse_reason::offset_disagrees, 0, "America/New_York", 26},
        {"disagrees, use the offset", "2024-07-01T12:00:00-05:00[America/New_York]", offset_conflict::use_offset, parse_reason::accepted, 1719853200, "America/New_York", 0},
        {"disagrees, use the zone", "2024-07-01T12:00:00-05:00[America/New_York]", offset_conflict::use_zone, parse_reason::accepted, 1719849600, "America/New_York", 0},
        {"Z leaves the local offset to the zone", "2024-07-01T16:00:00Z[America/New_York]", offset_conflict::reject, parse_reason::accepted, 1719849600, "America/New_York", 0},
        {"critical", "2024-07-01T12:00:00-04:00[!America/New_York]", offset_conflict::reject, parse_reason::accepted, 1719849600, "America/New_York", 0},
        {"an elective tag", "2024-07-01T12:00:00-04:00[America/New_York][foo=bar]", offset_conflict::reject, parse_reason::accepted, 1719849600, "America/New_York", 0},
        {"a critical calendar it knows", "2024-07-01T12:00:00-04:00[America/New_York][!u-ca=gregorian]", offset_conflict::reject, parse_reason::accepted, 1719849600, "America/New_York", 0},
        {"a critical tag it does not know", "2024-07-01T12:00:00-04:00[America/New_York][!u-ca=hebrew]", offset_conflict::reject, parse_reason::bad_suffix, 0, "UTC", 44},
        {"an offset bracket", "2024-07-01T12:00:00-04:00[-04:00]", offset_conflict::reject, parse_reason::accepted, 1719849600, "-04:00", 0},
        {"an offset bracket that disagrees", "2024-07-01T12:00:00-04:00[+01:00]", offset_conflict::reject, parse_reason::offset_disagrees, 0, "+01:00", 26},
        {"no bracket", "2024-07-01T12:00:00-04:00", offset_conflict::reject, parse_reason::accepted, 1719849600, "", 0},
        {"a tag alone", "2024-07-01T12:00:00-04:00[u-ca=iso8601]", offset_conflict::reject, parse_reason::accepted, 1719849600, "", 0},
        {"no such zone", "2024-07-01T12:00:00-04:00[Nowhere/Zone]", offset_conflict::reject, parse_reason::unknown_zone, 0, "UTC", 26},
        {"a zone after a tag", "2024-07-01T12:00:00-04:00[u-ca=iso8601][America/New_York]", offset_conflict::reject, parse_reason::bad_suffix, 0, "UTC", 40},
        {"an empty bracket", "2024-07-01T12:00:00-04:00[]", offset_conflict::reject, parse_reason::bad_suffix, 0, "UTC", 26},
        {"a path", "2024-07-01T12:00:00-04:00[../etc/passwd]", offset_conflict::reject, parse_reason::bad_suffix, 0, "UTC", 26},
        {"an unclosed bracket", "2024-07-01T12:00:00-04:00[America/New_York", offset_conflict::reject, parse_reason::text_ended, 0, "UTC", 43},
        {"text after the brackets", "2024-07-01T12:00:00-04:00[America/New_York]x", offset_conflict::reject, parse_reason::trailing_text, 0, "UTC", 44},
        {"an unknown conflict", "2024-07-01T12:00:00-04:00", offset_conflict(7), parse_reason::bad_choice, 0, "UTC", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new zone for each row, so the name checked below cannot be left over from the row
        // before.
        ztime::zone bracket;
        const ztime::text_reading reading =
            ztime::parse_rfc9557(r.text, &bracket, r.conflict, ZONES.c_str());
        EXPECT_STREQ(ztime::parse_reason_text(reading.reason), ztime::parse_reason_text(r.reason));
        // Checked before the refused rows are skipped, because they leave a zone too. After a
        // disagreement the bracket's zone stays loaded, so the caller can see what the offset was
        // checked against; the other refusals leave UTC.
        EXPECT_STREQ(bracket.name(), r.zone_name);
        if (!reading) {
            EXPECT_EQ(reading.position + 1, r.character);
            continue;
        }
        EXPECT_EQ(reading.instant, r.instant);
    }
    ztime::zone bracket;
    // Kept in a named string because zone_name is a view into the text that was parsed; a
    // temporary would be gone before the view is read.
    const std::string text = "2024-07-01T12:00:00-04:00[!America/New_York]";
    const ztime::text_reading reading = ztime::parse_rfc9557(text, &bracket, offset_conflict::reject, ZONES.c_str());
    EXPECT_EQ(reading.zone_name, "America/New_York");
    // The same address, not just equal characters: 25 characters of time, then "[" at 25 and "!"
    // at 26, so the name starts at 27. The mark is left out of the name and reported through
    // zone_critical.
    EXPECT_EQ(reading.zone_name.data(), text.data() + 27);
    EXPECT_TRUE(reading.zone_critical);
    // The same text was accepted just above, so the null zone pointer alone causes this refusal.
    EXPECT_EQ(ztime::parse_rfc9557(text, nullptr).reason, parse_reason::bad_choice);
}

// East is positive here, the reverse of a TZ string: UTC+3 gives 10800. The abbreviation is
// rebuilt from the offset, with minutes only when they are not zero: +08:00 becomes "+08", while
// -0330, three and a half hours or 12600 seconds west, keeps its minutes. An offset of zero
// becomes "UTC", even when written -00:00.
TEST(LoadOffset, ReadsTheIsoWayEastPositive) {
    struct row {
        const char* text;
        int offset;
        const char* abbreviation;
    };
    const row rows[] = {
        {"+08:00", 28800, "+08"}, {"+08", 28800, "+08"},     {"-0330", -12600, "-0330"},
        {"Z", 0, "UTC"},          {"z", 0, "UTC"},           {"UTC", 0, "UTC"},
        {"UTC+3", 10800, "+03"},  {"utc-03:30", -12600, "-0330"}, {"GMT+12", 43200, "+12"},
        {"+23:59", 86340, "+2359"}, {"-00:00", 0, "UTC"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ztime::zone zone;
        ASSERT_TRUE(zone.load_offset(r.text));
        EXPECT_EQ(zone.type_count(), 1);
        EXPECT_EQ(zone.transition_count(), 0);
        EXPECT_EQ(zone.type(0).utc_offset, r.offset);
        EXPECT_STREQ(zone.type(0).abbrev, r.abbreviation);
        // The name keeps the text as it was given, even where the abbreviation was rewritten.
        EXPECT_STREQ(zone.name(), r.text);
    }
    struct refused_row {
        const char* text;
        int character;
    };
    // One digit of hours will do after UTC or GMT but not alone: "+8" is refused at character 3,
    // where its second digit is missing. Hours past 23 are refused at their first digit and
    // minutes past 59 likewise, so "+08:60" stops at character 5. A trailing space is refused as
    // well.
    const refused_row refused[] = {{"+24:00", 2}, {"+8", 3}, {"8", 1}, {"UTC+", 5}, {"UTC+3x", 6},
                                   {"UTC+24", 5}, {"+08:60", 5}, {"", 1}, {"EST", 1}, {"+08:00 ", 7}};
    for (const refused_row& r : refused) {
        SCOPED_TRACE(r.text);
        ztime::zone zone;
        // A zone other than UTC is loaded first; otherwise the UTC found after the refusal could
        // be just the state the zone started in.
        ASSERT_TRUE(zone.load_tz_string("JST-9"));
        const ztime::zone_result result = zone.load_offset(r.text);
        EXPECT_EQ(result.status, ztime::zone_status::offset_refused);
        EXPECT_EQ(result.position + 1, r.character);
        // Refused, the zone is UTC.
        EXPECT_EQ(zone.type(0).utc_offset, 0);
        EXPECT_STREQ(zone.name(), "UTC");
    }
    ztime::zone zone;
    char words[200];
    ztime::describe(zone.load_offset("+24:00"), words, sizeof words);
    // The first 39 characters reach just past "an ISO o", enough to fix the position and the start
    // of the reason while the rest of the sentence stays free to change.
    EXPECT_EQ(std::string(words).substr(0, 39), "offset refused at character 2: an ISO o");
    EXPECT_STREQ(ztime::zone_status_name(ztime::zone_status::offset_refused), "offset_refused");
}

TEST(LoadOffset, TakesNoLeapRecordsFromPosixrules) {
    // A TZ string takes its leap records from "posixrules"; a fixed offset
    // is no TZ string, whatever the directory holds (fuzzing found a leap
    // second read back one second off).
    ztime::testing::scoped_zone_dir directory;
    ztime::testing::tzif_description with_leaps;
    with_leaps.types = {{0, 0, "UTC"}};
    // A leap record holds an instant that counts the earlier leap seconds, and the total
    // correction from then on. The second is 1483228800 plus the 26 seconds before it, and raises
    // the total to 27.
    with_leaps.leaps = {{78796800, 1}, {1483228826, 27}};
    directory.write("posixrules", ztime::testing::build_tzif(with_leaps));
    ASSERT_EQ(::setenv("TZDIR", directory.path().c_str(), 1), 0);
    ztime::zone tz_string;
    ASSERT_TRUE(tz_string.load_tz_string("<UTC>0"));
    // The control for the loop below: a TZ string does pick up both records here, so a count of 0
    // cannot mean that the file was not found.
    EXPECT_EQ(tz_string.leap_count(), 2);
    for (const char* text : {"+00:00", "-03:30", "+24:00"}) {
        SCOPED_TRACE(text);
        ztime::zone fixed;
        // The result is not tested, because +24:00 is refused. The UTC zone which that leaves must
        // be without leap records too.
        fixed.load_offset(text);
        EXPECT_EQ(fixed.leap_count(), 0);
    }
    ztime::zone fixed;
    ASSERT_TRUE(fixed.load_offset("Z"));
    char text[64];
    // 1483228800 lies between the two records, where a correction of 1 would apply. Had the zone
    // taken them, midnight would be written as 23:59:59 of the day before.
    ztime::format_rfc3339(text, sizeof text, fixed, 1483228800);
    EXPECT_STREQ(text, "2017-01-01T00:00:00+00:00");
    ::unsetenv("TZDIR");
}

// The dates follow from day 91 of 2024 (31 + 29 + 31). The year began on a Monday, so 91 days are
// exactly 13 weeks, and the day is the Sunday, 7, of week 13.
TEST(IsoWriters, WriteEachFormAndReadBackAsTheInstant) {
    struct row {
        const char* name;
        ztime::iso_date_form form;
        bool basic;
        const char* text;
    };
    // 2024-03-31T03:30:00+02:00 in Paris: 2024-W13-7, 2024-091.
    const row rows[] = {
        {"extended calendar", ztime::iso_date_form::calendar, false, "2024-03-31T03:30:00+02:00"},
        {"basic calendar", ztime::iso_date_form::calendar, true, "20240331T033000+0200"},
        {"extended week", ztime::iso_date_form::week, false, "2024-W13-7T03:30:00+02:00"},
        {"basic week", ztime::iso_date_form::week, true, "2024W137T033000+0200"},
        {"extended ordinal", ztime::iso_date_form::ordinal, false, "2024-091T03:30:00+02:00"},
        {"basic ordinal", ztime::iso_date_form::ordinal, true, "2024091T033000+0200"},
    };
    const ztime::zone zone = paris();
    char text[64];
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ztime::format_iso8601(text, sizeof text, zone, 1711848600, r.form, r.basic),
                  std::strlen(r.text));
        EXPECT_STREQ(text, r.text);
    }
    EXPECT_EQ(ztime::format_rfc3339(text, sizeof text, zone, 1711848600), 25u);
    EXPECT_STREQ(text, "2024-03-31T03:30:00+02:00");
    // As snprintf: cut, terminated, the whole length counted.
    char short_room[11];
    // Ten characters and the terminator fit, while the return value is still 25: 10 for the date,
    // 1 for the T, 8 for the time and 6 for the offset. A result not below the buffer's size tells
    // the caller that the text was cut.
    EXPECT_EQ(ztime::format_rfc3339(short_room, sizeof short_room, zone, 1711848600), 25u);
    EXPECT_STREQ(short_room, "2024-03-31");
    // With size 0 nothing is written, so a null buffer may be passed to measure the text.
    EXPECT_EQ(ztime::format_rfc3339(nullptr, 0, zone, 1711848600), 25u);
    // Offset 0 is +00:00; an offset with seconds keeps them.
    EXPECT_EQ(ztime::format_rfc3339(text, sizeof text, ztime::zone(), 0), 25u);
    EXPECT_STREQ(text, "1970-01-01T00:00:00+00:00");
    ztime::zone monrovia;
    // TZ strings count west as positive, so this is 44 minutes 30 seconds behind UTC, and instant
    // 0 falls at 23:15:30 the day before. An offset cut to whole minutes would make the text name
    // another instant.
    ASSERT_TRUE(monrovia.load_tz_string("<MMT>0:44:30"));
    ztime::format_rfc3339(text, sizeof text, monrovia, 0);
    EXPECT_STREQ(text, "1969-12-31T23:15:30-00:44:30");
    ztime::format_iso8601(text, sizeof text, monrovia, 0, ztime::iso_date_form::calendar, true);
    EXPECT_STREQ(text, "19691231T231530-004430");

    // RFC 9557: the zone's name when it is one, else its offset.
    ztime::zone new_york;
    ASSERT_TRUE(new_york.load_file("America/New_York", ZONES.c_str()));
    ztime::format_rfc9557(text, sizeof text, new_york, 1730615400);
    EXPECT_STREQ(text, "2024-11-03T01:30:00-05:00[America/New_York]");
    // This zone was loaded from a TZ string, whose text is no zone name, so the bracket repeats
    // the offset. The same holds for the zone loaded as "UTC+3" below, which is written as
    // [+03:00].
    ztime::format_rfc9557(text, sizeof text, zone, 1711848600);
    EXPECT_STREQ(text, "2024-03-31T03:30:00+02:00[+02:00]");
    ztime::zone fixed;
    ASSERT_TRUE(fixed.load_offset("UTC+3"));
    ztime::format_rfc9557(text, sizeof text, fixed, 0);
    EXPECT_STREQ(text, "1970-01-01T03:00:00+03:00[+03:00]");
    ztime::format_rfc9557(text, sizeof text, ztime::zone(), 0);
    EXPECT_STREQ(text, "1970-01-01T00:00:00+00:00[UTC]");

    // Every writer's text reads back as its instant, across both changes
    // of a year and at the ends of the range.
    const ztime::time_t instants[] = {0,          1,          1711846799, 1711846800,
                                      1729990799, 1729990800, 1729994400, 1735689599,
                                      4102444800, 4294967295u};
    // One zone by rule, one from a file and one fixed. Among the instants, 1711846799 and
    // 1711846800 stand on either side of the spring change in Paris, 1729990799 and 1729990800 on
    // either side of the autumn one, and 1729994400 is where the repeated hour ends.
    const ztime::zone* const zones[] = {&zone, &new_york, &fixed};
    for (const ztime::zone* under : zones) {
        for (ztime::time_t instant : instants) {
            SCOPED_TRACE(instant);
            for (int form = 0; form < 3; ++form) {
                for (bool basic : {false, true}) {
                    ztime::format_iso8601(text, sizeof text, *under, instant,
                                          ztime::iso_date_form(form), basic);
                    // Parsed under a default zone, which is UTC, so the instant can come back
                    // right only through the offset in the text.
                    EXPECT_EQ(ztime::parse_iso8601(ztime::zone(), text).instant, instant) << text;
                }
            }
            ztime::format_rfc3339(text, sizeof text, *under, instant);
            EXPECT_EQ(ztime::parse_rfc3339(text).instant, instant) << text;
            ztime::format_rfc9557(text, sizeof text, *under, instant);
            ztime::zone back;
            const ztime::text_reading read =
                ztime::parse_rfc9557(text, &back, ztime::offset_conflict::reject, ZONES.c_str());
            EXPECT_TRUE(read) << text;
            EXPECT_EQ(read.instant, instant) << text;
        }
    }
}

}  // namespace
