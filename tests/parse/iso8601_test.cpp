// The ISO 8601 family without a zone's say: the forms of the date (calendar,
// week, ordinal; basic and extended), of the time and of the offset, RFC
// 3339's stricter form, and the near misses each refuses where it goes
// wrong.
#include <gtest/gtest.h>

#include <string>

#include "ztime/parse.h"

namespace {

using ztime::parse_reason;

// Runs tables of date and time texts through parse_iso8601 and parse_rfc3339 and checks what comes
// back. An accepted text must give the instant, whether an offset was written, and the fraction in
// nanoseconds; a refused one must give the reason and the place where reading stopped. The parser
// counts positions from 0 and the tables count characters from 1, so the checks add 1. The RFC
// 3339 table covers both outcomes and holds several texts that the ISO 8601 table accepts.
struct iso_row {
    const char* name;
    const char* text;
    ztime::time_t instant;  // under UTC when the text has no offset
    bool has_offset;
    int nanosecond;
};

// 2024-03-31T02:30:00Z is 1711852200; that day is 2024-W13-7 and 2024-091.
const iso_row ISO_ACCEPTED[] = {
    {"extended with an offset", "2024-03-31T02:30:00+02:00", 1711845000, true, 0},
    {"Z", "2024-03-31T02:30:00Z", 1711852200, true, 0},
    {"z", "2024-03-31T02:30:00z", 1711852200, true, 0},
    {"basic", "20240331T023000+0200", 1711845000, true, 0},
    {"basic date, extended time", "20240331T02:30:00Z", 1711852200, true, 0},
    {"offset hours only", "2024-03-31T02:30:00+02", 1711845000, true, 0},
    {"a space for the T", "2024-03-31 02:30:00Z", 1711852200, true, 0},
    {"minutes only", "2024-03-31T02:30Z", 1711852200, true, 0},
    {"hours only", "2024-03-31T02Z", 1711850400, true, 0},
    {"basic hours and minutes", "20240331T0230Z", 1711852200, true, 0},
    {"a fraction", "2024-03-31T02:30:00.5Z", 1711852200, true, 500000000},
    {"a comma fraction of nine digits", "2024-03-31T02:30:00,123456789Z", 1711852200, true, 123456789},
    {"week date", "2024-W13-7T02:30:00Z", 1711852200, true, 0},
    {"basic week date", "2024W137T023000Z", 1711852200, true, 0},
    {"a week date in the year before", "2021-W01-1", 1609718400, false, 0},  // 2021-01-04
    {"week 53", "2020-W53-5", 1609459200, false, 0},                        // 2021-01-01
    {"ordinal date", "2024-091T02:30:00Z", 1711852200, true, 0},
    {"basic ordinal date", "2024091T0230Z", 1711852200, true, 0},
    {"a date alone is midnight", "2024-03-31", 1711843200, false, 0},
    {"a local time", "2024-03-31T02:30:00", 1711852200, false, 0},
    {"a leap second is the next minute", "2016-12-31T23:59:60Z", 1483228800, true, 0},
    {"the first instant", "1970-01-01T00:00:00Z", 0, true, 0},
    {"the last instant", "2106-02-07T06:28:15Z", 4294967295u, true, 0},
    {"an offset just short of a day", "2024-03-31T23:59:00+23:59", 1711843200, true, 0},
};

TEST(Iso8601, ReadsEveryFormOfDateTimeAndOffset) {
    // A default zone acts as UTC here, and it matters just for texts without an offset: the bare
    // date 2024-03-31 gives 1711843200, midnight UTC.
    const ztime::zone utc;
    for (const iso_row& row : ISO_ACCEPTED) {
        SCOPED_TRACE(row.name);
        const ztime::text_reading reading = ztime::parse_iso8601(utc, row.text);
        // Fatal, so the rows after a refused one are not run; the message gives the reason and the
        // character to look at.
        ASSERT_TRUE(reading) << ztime::parse_reason_text(reading.reason) << " at "
                             << reading.position + 1;
        // A written offset is subtracted: 02:30 at +02:00 is 00:30 UTC, so 1711852200 - 7200 =
        // 1711845000.
        EXPECT_EQ(reading.instant, row.instant);
        // Z counts as an offset too, which is how a UTC text is told from a local one that was
        // read under a UTC zone.
        EXPECT_EQ(reading.has_offset, row.has_offset);
        // The fraction is scaled to nine digits, so .5 is 500000000, and the instant itself is not
        // rounded up by it.
        EXPECT_EQ(reading.nanosecond, row.nanosecond);
    }
}

struct refused_row {
    const char* name;
    const char* text;
    parse_reason reason;
    // Counted from 1. When the text ends too soon it is one past the last character, as in 5 for
    // the four characters of a bare year.
    int character;
};

// A value out of range is reported at the start of its field: month 13 at 6, the offset's hour at
// 18 and its minute at 21. A stray character is reported where it stands, and an instant outside
// 1970 to 2106 at 1, since no single field is to blame. A fifth digit after the year could still
// open a basic date, so 20245-03-31 is refused only at the hyphen, character 6. A lone trailing
// space is refused itself, at 11, while a lone T is taken and the text then ends at 12.
const refused_row ISO_REFUSED[] = {
    {"month 13", "2024-13-01T00:00Z", parse_reason::month_out_of_range, 6},
    {"day 31 in April", "2024-04-31T00:00Z", parse_reason::day_not_in_month, 9},
    {"a digit too many in the day", "2024-03-311T00:00Z", parse_reason::unexpected_character, 11},
    {"a five-digit year", "20245-03-31", parse_reason::unexpected_character, 6},
    {"a digit too few", "2024-3-31", parse_reason::unexpected_character, 7},
    {"hour 24", "2024-03-31T24:00Z", parse_reason::hour_out_of_range, 12},
    {"minute 60", "2024-03-31T23:60Z", parse_reason::minute_out_of_range, 15},
    {"second 61", "2024-03-31T23:59:61Z", parse_reason::second_out_of_range, 18},
    {"offset +24:00", "2024-03-31T10:00+24:00", parse_reason::bad_offset, 18},
    {"offset -24:00", "2024-03-31T10:00-24:00", parse_reason::bad_offset, 18},
    {"offset minute 60", "2024-03-31T10:00+01:60", parse_reason::bad_offset, 21},
    {"a fraction of ten digits", "2024-03-31T10:00:00.1234567890Z", parse_reason::fraction_too_long, 30},
    {"a decimal sign and nothing", "2024-03-31T10:00:00.Z", parse_reason::unexpected_character, 21},
    {"week 54", "2024-W54-1", parse_reason::week_out_of_range, 7},
    {"week 53 of a year of 52", "2024-W53-1", parse_reason::week_out_of_range, 7},
    {"weekday 8", "2024-W13-8", parse_reason::weekday_out_of_range, 10},
    {"ordinal 366 of a common year", "2023-366", parse_reason::yday_out_of_range, 6},
    {"trailing text", "2024-03-31T10:00Z and more", parse_reason::trailing_text, 18},
    {"a trailing space", "2024-03-31 ", parse_reason::unexpected_character, 11},
    {"a T and nothing", "2024-03-31T", parse_reason::text_ended, 12},
    {"before 1970", "1969-12-31T23:59:59Z", parse_reason::instant_out_of_range, 1},
    {"after 2106", "2106-02-07T06:28:16Z", parse_reason::instant_out_of_range, 1},
    {"a year alone", "2024", parse_reason::text_ended, 5},
    {"a sign before the year", "+2024-03-31", parse_reason::unexpected_character, 1},
};

TEST(Iso8601, RefusesNearMissesWhereTheyGoWrong) {
    const ztime::zone utc;
    for (const refused_row& row : ISO_REFUSED) {
        SCOPED_TRACE(row.name);
        const ztime::text_reading reading = ztime::parse_iso8601(utc, row.text);
        // Not fatal, so the reason and place are still compared for this row and the remaining
        // rows still run.
        EXPECT_FALSE(reading);
        // Comparing the texts of the reasons makes a mismatch print as two readable phrases.
        EXPECT_STREQ(ztime::parse_reason_text(reading.reason),
                     ztime::parse_reason_text(row.reason));
        EXPECT_EQ(reading.position + 1, row.character);
    }
}

TEST(Rfc3339, KeepsToItsOneForm) {
    struct row {
        const char* text;
        parse_reason reason;
        int character;  // 0 when accepted
    };
    // Where the general parser is lenient, this one is not. It wants hyphens, seconds and an
    // offset with a colon, so +0200 fails at the character where the colon should be, 23. A comma
    // does not open a fraction here: the offset is looked for in its place, which gives
    // missing_offset at 20. The letters may be lowercase and a space may stand for the T.
    const row rows[] = {
        {"2024-03-31T02:30:00+02:00", parse_reason::accepted, 0},
        {"2024-03-31t02:30:00z", parse_reason::accepted, 0},
        {"2024-03-31 02:30:00.25-00:00", parse_reason::accepted, 0},
        {"2016-12-31T23:59:60Z", parse_reason::accepted, 0},
        {"2024-03-31T02:30:00", parse_reason::missing_offset, 20},
        {"2024-03-31T02:30Z", parse_reason::unexpected_character, 17},
        {"20240331T023000Z", parse_reason::unexpected_character, 5},
        {"2024-03-31T02:30:00+0200", parse_reason::bad_offset, 23},
        {"2024-03-31T02:30:00+02", parse_reason::text_ended, 23},
        {"2024-03-31T02:30:00,5Z", parse_reason::missing_offset, 20},
        {"2024-W13-7T02:30:00Z", parse_reason::unexpected_character, 6},
        {"2024-03-31", parse_reason::text_ended, 11},
        {"2024-03-31T02:30:00Z[Europe/Paris]", parse_reason::trailing_text, 21},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // No zone is passed, because the offset is mandatory and the text alone fixes the instant.
        const ztime::text_reading reading = ztime::parse_rfc3339(r.text);
        EXPECT_STREQ(ztime::parse_reason_text(reading.reason), ztime::parse_reason_text(r.reason));
        // Accepted rows hold 0 here, which is no character number, so their position is not
        // compared.
        if (r.character != 0) {
            EXPECT_EQ(reading.position + 1, r.character);
        }
        if (reading) {
            EXPECT_TRUE(reading.has_offset && reading.has_instant);
        }
    }
    // The table has no column for the fraction, so it is checked apart: two digits, 25, become
    // 250000000.
    EXPECT_EQ(ztime::parse_rfc3339("2024-03-31 02:30:00.25-00:00").nanosecond, 250000000);
}

}  // namespace
