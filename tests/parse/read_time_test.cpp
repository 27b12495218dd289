// A format and a text, read without a zone: every conversion the parser
// reads, white space and letter case as C's strptime treats them, the date
// made at the end (%j, %C with %y, %I with %p), and each refusal at the
// character where it happened, in the words describe() gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "ztime/parse.h"

namespace {

using ztime::parse_reason;

// One reading expected to succeed. The numbers are written as people write a date, and the test
// converts the record's fields to match. Whatever the format leaves out is expected from
// 1970-01-01 00:00:00, so "Sep 09" alone stands for 1970-09-09.
struct accepted_row {
    const char* name;
    const char* format;
    const char* text;
    int year, month, mday, hour, minute, second;
    // wday counts from 0 for Sunday and yday from 0 for 1 January, so %j 366 of 2024 is expected
    // as yday 365. Both are expected in every row, even where the format reads only a year.
    int wday, yday;
};

// 2024-03-31 was a Sunday, the 91st day of a leap year.
const accepted_row ACCEPTED[] = {
    {"the usual log form", "%Y-%m-%d %H:%M:%S", "2024-03-31 02:30:05", 2024, 3, 31, 2, 30, 5, 0, 90},
    {"composites", "%F %T", "2024-03-31 02:30:05", 2024, 3, 31, 2, 30, 5, 0, 90},
    {"%D and %R", "%D %R", "03/31/24 02:30", 2024, 3, 31, 2, 30, 0, 0, 90},
    {"one digit where two may be", "%Y-%m-%d %H:%M:%S", "2024-3-1 2:3:4", 2024, 3, 1, 2, 3, 4, 5, 60},
    {"a run of white space for one", "%Y %m", "2024 \t\n 03", 2024, 3, 1, 0, 0, 0, 5, 60},
    {"no white space for one", "%Y %m", "202403", 2024, 3, 1, 0, 0, 0, 5, 60},
    {"white space around the text", "%Y", "  2024\t", 2024, 1, 1, 0, 0, 0, 1, 0},
    {"%n and %t", "%Y%n%m%t%d", "2024\n03 31", 2024, 3, 31, 0, 0, 0, 0, 90},
    {"%e with its blank", "%e/%m/%Y", " 5/03/2024", 2024, 3, 5, 0, 0, 0, 2, 64},
    {"month name in any case", "%d %b %Y", "31 mARCH 2024", 2024, 3, 31, 0, 0, 0, 0, 90},
    {"month abbreviation for %B", "%d %B %Y", "31 Mar 2024", 2024, 3, 31, 0, 0, 0, 0, 90},
    {"%h", "%h %d", "Sep 09", 1970, 9, 9, 0, 0, 0, 3, 251},
    {"weekday names are read, not checked", "%a %A %F", "Mon friday 2024-03-31", 2024, 3, 31, 0, 0, 0, 0, 90},
    {"%I and PM", "%I:%M %p", "02:30 pm", 1970, 1, 1, 14, 30, 0, 4, 0},
    {"12 AM is midnight", "%I %p", "12 AM", 1970, 1, 1, 0, 0, 0, 4, 0},
    {"12 PM is noon", "%I %p", "12 PM", 1970, 1, 1, 12, 0, 0, 4, 0},
    {"%p before %I", "%p %I", "PM 3", 1970, 1, 1, 15, 0, 0, 4, 0},
    {"%j gives the date", "%Y %j", "2024 366", 2024, 12, 31, 0, 0, 0, 2, 365},
    {"%j after %Y's date fields loses to them", "%Y-%m-%d %j", "2024-03-31 001", 2024, 3, 31, 0, 0, 0, 0, 90},
    {"%y 69 is 1969", "%y", "69", 1969, 1, 1, 0, 0, 0, 3, 0},
    {"%y 68 is 2068", "%y", "68", 2068, 1, 1, 0, 0, 0, 0, 0},
    {"%C with %y", "%C%y", "1905", 1905, 1, 1, 0, 0, 0, 0, 0},
    {"%y before %C", "%y %C", "05 19", 1905, 1, 1, 0, 0, 0, 0, 0},
    {"%C alone", "%C", "21", 2100, 1, 1, 0, 0, 0, 5, 0},
    {"second 60", "%T", "23:59:60", 1970, 1, 1, 23, 59, 60, 4, 0},
    {"flags and modifiers are ignored", "%_Y-%-m-%Ed %OH", "2024-03-31 07", 2024, 3, 31, 7, 0, 0, 0, 90},
    {"%%", "%Y%%", "2024%", 2024, 1, 1, 0, 0, 0, 1, 0},
    {"29 February of a leap year", "%F", "2000-02-29", 2000, 2, 29, 0, 0, 0, 2, 59},
    {"nothing at all", "", "", 1970, 1, 1, 0, 0, 0, 4, 0},
};

// Runs the whole table through read_time. A refused row ends the test at the ASSERT, so the rows
// after it are not tried until that one is mended.
TEST(ReadTime, ReadsEveryConversionOfTheFormat) {
    for (const accepted_row& row : ACCEPTED) {
        // Every row fails on the same source lines, and only this name tells which one it was.
        SCOPED_TRACE(row.name);
        const ztime::text_reading reading = ztime::read_time(row.format, row.text);
        ASSERT_TRUE(reading) << ztime::parse_reason_text(reading.reason) << " at "
                             << reading.position;
        // tm_year counts from 1900 and tm_mon from 0, so March 2024 is held as 124 and 2.
        EXPECT_EQ(reading.fields.tm_year + 1900, row.year);
        EXPECT_EQ(reading.fields.tm_mon + 1, row.month);
        EXPECT_EQ(reading.fields.tm_mday, row.mday);
        EXPECT_EQ(reading.fields.tm_hour, row.hour);
        EXPECT_EQ(reading.fields.tm_min, row.minute);
        // Second 60 is expected to stay as read: "23:59:60" gives tm_sec 60 on the same day and
        // does not roll over into the next.
        EXPECT_EQ(reading.fields.tm_sec, row.second);
        EXPECT_EQ(reading.fields.tm_wday, row.wday);
        EXPECT_EQ(reading.fields.tm_yday, row.yday);
        // By C's convention a negative flag means unknown. No zone is given here, so nothing could
        // decide between standard and daylight time.
        EXPECT_EQ(reading.fields.tm_isdst, -1);
        // No format in this table has %z or %s, so a set flag here would mean an offset or instant
        // out of nowhere.
        EXPECT_FALSE(reading.has_offset);
        EXPECT_FALSE(reading.has_instant);
        // An accepted reading leaves position at 0, however much text was read; the field matters
        // for refusals.
        EXPECT_EQ(reading.position, 0);
    }
}

// A reading with its distance from UTC. The instant is the written time less the offset: 02:30:00
// on 2024-10-27 is 1729996200 as UTC, so at +0100 it is 1729996200 - 3600 = 1729992600, and at -05
// it is 1729996200 + 18000 = 1730014200.
struct offset_row {
    const char* name;
    const char* format;
    const char* text;
    // In seconds, positive east of UTC: "-03:30" is -(3 * 3600 + 30 * 60) = -12600.
    int offset;
    ztime::time_t instant;
};

// The last two rows hold the ends of the range. 01:00:00 at +0100 is exactly instant 0; the same
// date at 00:00:00 would be -3600, and the table of refusals has that one.
const offset_row OFFSETS[] = {
    {"%z +hhmm", "%F %T %z", "2024-10-27 02:30:00 +0100", 3600, 1729992600},
    {"%z +hh:mm", "%F %T %z", "2024-10-27 02:30:00 +01:00", 3600, 1729992600},
    {"%z +hh", "%F %T %z", "2024-10-27 02:30:00 -05", -18000, 1730014200},
    {"%z Z", "%F %T%z", "2024-10-27 02:30:00Z", 0, 1729996200},
    {"%:z", "%FT%T%:z", "2024-10-27T02:30:00+05:30", 19800, 1729976400},
    {"%Ez as cctz has it", "%FT%T%Ez", "2024-10-27T02:30:00-03:30", -12600, 1730008800},
    {"%Ez without the colon", "%FT%T%Ez", "2024-10-27T02:30:00-0330", -12600, 1730008800},
    {"%:z of hours", "%FT%T%:z", "2024-10-27T02:30:00-03", -10800, 1730007000},
    {"%:z z", "%FT%T%:z", "2024-10-27T02:30:00z", 0, 1729996200},
    {"the first instant", "%F %T %z", "1970-01-01 01:00:00 +0100", 3600, 0},
    {"the last instant", "%F %T %z", "2106-02-07 06:28:15 +0000", 0, 4294967295u},
};

TEST(ReadTime, AnOffsetGivesTheInstant) {
    for (const offset_row& row : OFFSETS) {
        SCOPED_TRACE(row.name);
        const ztime::text_reading reading = ztime::read_time(row.format, row.text);
        ASSERT_TRUE(reading) << ztime::parse_reason_text(reading.reason);
        // The flags are needed beside the values, because 0 is both a real offset (Z) and a real
        // instant (the start of 1970).
        EXPECT_TRUE(reading.has_offset);
        EXPECT_TRUE(reading.has_instant);
        EXPECT_EQ(reading.fields.tm_utc_offset, row.offset);
        EXPECT_EQ(reading.instant, row.instant);
    }
    // %s gives the instant alone; %Z only keeps its text without a zone.
    ztime::text_reading seconds = ztime::read_time("%s", "1700000000");
    ASSERT_TRUE(seconds);
    EXPECT_TRUE(seconds.has_instant);
    EXPECT_EQ(seconds.instant, 1700000000u);
    // Held in a variable because the abbreviation is checked below as a pointer into this very
    // text.
    const std::string text = "2024-10-27 02:30 CET";
    ztime::text_reading named = ztime::read_time("%F %R %Z", text);
    ASSERT_TRUE(named);
    EXPECT_EQ(named.abbreviation, "CET");
    // The abbreviation is a view of the caller's text and not a copy, so the text must outlive the
    // reading. "CET" starts after the 11 characters of "2024-10-27 " and the 6 of "02:30 ", at
    // index 17.
    EXPECT_EQ(named.abbreviation.data(), text.data() + 17);
    // Without a zone the name gives no offset, and so the date and time give no instant.
    EXPECT_FALSE(named.has_instant);
    // Under %Z a sign and digits are kept as a name and not read as an offset. The view outlives
    // the temporary reading because it points into a string literal.
    EXPECT_EQ(ztime::read_time("%Z", "+0530").abbreviation, "+0530");
}

struct refused_row {
    const char* name;
    const char* format;
    // A string_view and not a C string, since one row has a NUL inside its text, which a plain
    // pointer would end at.
    std::string_view text;
    parse_reason reason;
    // Range errors point at the start of the field: month 13 in "2024-13-01" is character 6. A
    // text that ends too soon points one past its end: "2024-03" has 7 characters and gives 8. For
    // unknown_conversion the count runs along the format instead, so "%Y %Q" gives 4, the place of
    // the second %.
    int character;  // counted from 1, as describe() says it
};

// Several rows depend on how many digits a field takes. %Y stops after four, so "20245-03-31"
// fails at the 5, where the format wants '-', and "2024-03-311" is left with one digit as trailing
// text.
const refused_row REFUSED[] = {
    {"another separator", "%Y-%m-%d", "2024/03/31", parse_reason::literal_mismatch, 5},
    {"a letter case differs in a literal", "%FT%T", "2024-03-31t02:30:00", parse_reason::literal_mismatch, 11},
    {"the text ends", "%Y-%m-%d", "2024-03", parse_reason::text_ended, 8},
    {"the text ends in a field", "%F %T", "2024-03-31 ", parse_reason::text_ended, 12},
    {"no digits", "%Y-%m-%d", "2024-xx-31", parse_reason::missing_number, 6},
    {"a digit too many", "%Y-%m-%d", "2024-03-311", parse_reason::trailing_text, 11},
    {"a year digit too many", "%Y-%m-%d", "20245-03-31", parse_reason::literal_mismatch, 5},
    {"month 13", "%Y-%m-%d", "2024-13-01", parse_reason::month_out_of_range, 6},
    {"month 0", "%Y-%m-%d", "2024-00-01", parse_reason::month_out_of_range, 6},
    {"day 32", "%Y-%m-%d", "2024-01-32", parse_reason::day_out_of_range, 9},
    {"day 31 in April", "%Y-%m-%d", "2024-04-31", parse_reason::day_not_in_month, 9},
    {"29 February of a common year", "%Y-%m-%d", "2023-02-29", parse_reason::day_not_in_month, 9},
    {"29 February of 1900", "%Y-%m-%d", "1900-02-29", parse_reason::day_not_in_month, 9},
    {"hour 24", "%H:%M", "24:00", parse_reason::hour_out_of_range, 1},
    {"%I 13", "%I %p", "13 PM", parse_reason::hour_out_of_range, 1},
    {"%I 0", "%I %p", "0 PM", parse_reason::hour_out_of_range, 1},
    {"minute 60", "%H:%M", "23:60", parse_reason::minute_out_of_range, 4},
    {"second 61", "%T", "23:59:61", parse_reason::second_out_of_range, 7},
    {"%j 366 of a common year", "%Y %j", "2023 366", parse_reason::yday_out_of_range, 6},
    {"%j 0", "%Y %j", "2023 000", parse_reason::yday_out_of_range, 6},
    {"no month name", "%d %b", "31 Mrz", parse_reason::unknown_month_name, 4},
    {"no weekday name", "%a %F", "Sonntag 2024-03-31", parse_reason::unknown_weekday_name, 1},
    {"neither AM nor PM", "%I %p", "3 XM", parse_reason::unknown_meridian, 3},
    {"offset hour 24", "%T %z", "10:00:00 +2400", parse_reason::bad_offset, 11},
    {"offset minute 60", "%T %z", "10:00:00 +0160", parse_reason::bad_offset, 13},
    {"offset without a sign", "%T %z", "10:00:00 0100", parse_reason::bad_offset, 10},
    {"an offset with seconds", "%T %:z", "10:00:00 +01:00:00", parse_reason::trailing_text, 16},
    {"offset cut short", "%T %z", "10:00:00 +1", parse_reason::bad_offset, 12},
    {"%s past the range", "%s", "4294967296", parse_reason::instant_out_of_range, 1},
    {"an offset's instant before 1970", "%F %T %z", "1970-01-01 00:00:00 +0100", parse_reason::instant_out_of_range, 1},
    {"an abbreviation of no letters", "%T %Z", "10:00:00 1", parse_reason::unknown_abbreviation, 10},
    {"trailing text", "%Y", "2024 and more", parse_reason::trailing_text, 6},
    {"a NUL in the text", "%Y", std::string_view("2024\0", 5), parse_reason::trailing_text, 5},
    {"a literal % missing", "100%%", "100", parse_reason::text_ended, 4},
    {"an unknown conversion", "%Y %Q", "2024 x", parse_reason::unknown_conversion, 4},
    {"a format ending in %", "%Y %", "2024 ", parse_reason::unknown_conversion, 4},
    {"a format ending in a flag", "%Y %_", "2024 ", parse_reason::unknown_conversion, 4},
};

// Uses EXPECT throughout, so one wrong row does not hide the others.
TEST(ReadTime, RefusesAtTheCharacterWhereTheTextWentWrong) {
    for (const refused_row& row : REFUSED) {
        SCOPED_TRACE(row.name);
        const ztime::text_reading reading = ztime::read_time(row.format, row.text);
        EXPECT_FALSE(reading);
        // Comparing the words makes a failure readable. One side is a std::string so that the
        // characters are compared and not two addresses. It tells reasons apart only while no two
        // share their words, which the next test checks.
        EXPECT_EQ(ztime::parse_reason_text(reading.reason),
                  std::string(ztime::parse_reason_text(row.reason)));
        // position counts from 0 and the table from 1.
        EXPECT_EQ(reading.position + 1, row.character);
        EXPECT_FALSE(reading.has_instant);
    }
}

// Checks three things for each reading: the full sentence, the sentence cut to a small buffer, and
// the length returned, which must be the same whatever the room.
TEST(ReadTime, DescribesARefusalInTheToolsWords) {
    struct row {
        const char* format;
        const char* text;
        const char* words;
    };
    // The rows cover both openings, "time text" and "time format", and an unprintable literal,
    // which is expected as the four visible characters \x01.
    const row rows[] = {
        {"%Y-%m-%d", "2024-13-01",
         "time text refused at character 6: the month must lie within 1..12"},
        {"%Y-%m-%d", "2024/03/31", "time text refused at character 5: the format has '-' here"},
        {"%Y-%m-%d", "2024-03", "time text refused at character 8: the text ends where the format has '-'"},
        {"%Y\x01", "2024", "time text refused at character 5: the text ends where the format has '\\x01'"},
        {"%Y %Q", "2024 x",
         "time format refused at character 4: the format has a conversion here that the "
         "parser does not read"},
        {"%Y", "2024", "time text accepted"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // Must hold the longest sentence in the table and its terminator, or the comparison below
        // would see a cut one.
        char words[200];
        const ztime::text_reading reading = ztime::read_time(r.format, r.text);
        EXPECT_EQ(ztime::describe(reading, words, sizeof words), std::strlen(r.words));
        EXPECT_STREQ(words, r.words);
        // As snprintf: cut to the room, the whole length counted.
        char short_room[8];
        EXPECT_EQ(ztime::describe(reading, short_room, sizeof short_room), std::strlen(r.words));
        // Eight bytes leave room for seven characters and the terminator, so "time text refused"
        // becomes "time te".
        EXPECT_EQ(std::string(short_room), std::string(r.words).substr(0, 7));
        // With no buffer the call only counts, which lets a caller learn the length before making
        // room.
        EXPECT_EQ(ztime::describe(reading, nullptr, 0), std::strlen(r.words));
    }
    // Every reason has words of its own.
    for (int r = 0; r <= int(parse_reason::text_too_long); ++r) {
        // Staying below r takes each pair once and never sets a reason against itself. The outer
        // loop ends at text_too_long, so a reason numbered after it would go unchecked.
        for (int other = 0; other < r; ++other) {
            EXPECT_STRNE(ztime::parse_reason_text(parse_reason(r)),
                         ztime::parse_reason_text(parse_reason(other)));
        }
    }
    // A number that names no reason still gets words, not a null pointer.
    EXPECT_STREQ(ztime::parse_reason_text(parse_reason(1000)), "refused");
}

// The same bound and the same reason serve for both arguments, the format as well as the text.
TEST(ReadTime, RefusesATextOrFormatPastItsBound) {
    const std::string long_text(ztime::PARSE_TEXT_MAX + 1, ' ');
    EXPECT_EQ(ztime::read_time("%Y", long_text).reason, parse_reason::text_too_long);
    EXPECT_EQ(ztime::read_time(long_text, "2024").reason, parse_reason::text_too_long);
    // Right at the bound, white space around a year reads.
    std::string at_bound(ztime::PARSE_TEXT_MAX, ' ');
    // Four characters replace four blanks, so the length stays exactly at the bound. This needs
    // PARSE_TEXT_MAX to be at least 104.
    at_bound.replace(100, 4, "2024");
    EXPECT_TRUE(ztime::read_time("%Y", at_bound));
}

}  // namespace
