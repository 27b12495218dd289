// Every conversion on the reference record and on records that reach its
// other branches, each checked alone, between plain text and at every room
// around its length; then what a format prints that is not a conversion.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "format_cases.h"

namespace {

using ztime::testing::changed_case;
using ztime::testing::expect_cases;
using ztime::testing::expect_format;
using ztime::testing::format_case;
using ztime::testing::reference_record;

// Saturday 2013-02-02 15:04:05, "Est", -18000.
const format_case reference_cases[] = {
    {"weekday abbreviation", "%a", "Sat"},
    {"weekday name", "%A", "Saturday"},
    {"month abbreviation", "%b", "Feb"},
    {"month name", "%B", "February"},
    {"date and time", "%c", "Sat Feb  2 15:04:05 2013"},
    {"century", "%C", "20"},
    {"day of month", "%d", "02"},
    {"month/day/year", "%D", "02/02/13"},
    {"day of month, space filled", "%e", " 2"},
    {"ISO date", "%F", "2013-02-02"},
    {"week-based year in the century", "%g", "13"},
    {"week-based year", "%G", "2013"},
    {"month abbreviation, h", "%h", "Feb"},
    {"hour", "%H", "15"},
    {"twelve-hour hour", "%I", "03"},
    {"day of year", "%j", "033"},
    {"hour, space filled", "%k", "15"},
    {"twelve-hour hour, space filled", "%l", " 3"},
    {"month", "%m", "02"},
    {"minute", "%M", "04"},
    {"newline", "%n", "\n"},
    {"meridiem", "%p", "PM"},
    {"meridiem as is", "%P", "pm"},
    {"twelve-hour time", "%r", "03:04:05 PM"},
    {"hour and minute", "%R", "15:04"},
    {"second", "%S", "05"},
    {"tab", "%t", "\t"},
    {"time", "%T", "15:04:05"},
    {"weekday from Monday 1", "%u", "6"},
    {"week from Sunday", "%U", "04"},
    {"ISO week", "%V", "05"},
    {"weekday from Sunday 0", "%w", "6"},
    {"week from Monday", "%W", "04"},
    {"date", "%x", "02/02/13"},
    {"time of day", "%X", "15:04:05"},
    {"year in the century", "%y", "13"},
    {"year", "%Y", "2013"},
    {"offset", "%z", "-0500"},
    {"abbreviation", "%Z", "Est"},
    {"percent", "%%", "%"},
    {"the self-check's format", "%Y-%m-%d %H:%M:%S %Z", "2013-02-02 15:04:05 Est"},
    {"conversions back to back", "%H%M%S%a%b%Z%z", "150405SatFebEst-0500"},
};

// Each row goes through expect_format, so one line of the table is four checks. For "%H" giving
// "15", a roomy buffer must hold "15" and then "<15>". After that, sizes 0, 1 and 2 must fail and
// leave "", "1" and "15", while size 3 succeeds; "<15>" is tried the same way at sizes 0 to 5. A
// new row must therefore still hold with '<' before it and '>' after it.
TEST(Conversions, EachOnTheReferenceRecord) {
    // All rows share one record, so expected texts must agree with each other. Day 32 counted from
    // 0 gives "033" for %j. January 1st is then a Tuesday, so the days before the first Sunday or
    // Monday fall in week 00 and February 2nd is in week 04 for %U and %W, while ISO counts that
    // first partial week as 01 and gives 05.
    expect_cases(reference_cases, reference_record());
}

// Records that take the other branch of a conversion; each row changes the
// reference in the fields it names.
const changed_case changed_cases[] = {
    {"midnight is twelve am", [](ztime::tm& r) { r.tm_hour = 0; }, "%I %l %p %P", "12 12 AM am"},
    {"eleven is am", [](ztime::tm& r) { r.tm_hour = 11; }, "%I %p %r", "11 AM 11:04:05 AM"},
    {"noon is twelve pm", [](ztime::tm& r) { r.tm_hour = 12; }, "%I %l %p", "12 12 PM"},
    {"23 is eleven pm", [](ztime::tm& r) { r.tm_hour = 23; }, "%I %k %p", "11 23 PM"},
    {"early hour space filled", [](ztime::tm& r) { r.tm_hour = 7; }, "%k|%l|%H", " 7| 7|07"},
    {"a negative hour is am", [](ztime::tm& r) { r.tm_hour = -1; }, "%p", "AM"},
    {"hour 24 is pm", [](ztime::tm& r) { r.tm_hour = 24; }, "%p %H", "PM 24"},
    {"Sunday", [](ztime::tm& r) { r.tm_wday = 0; }, "%u %w %a %A", "7 0 Sun Sunday"},
    {"Monday", [](ztime::tm& r) { r.tm_wday = 1; }, "%u %w %a", "1 1 Mon"},
    {"May shares its text", [](ztime::tm& r) { r.tm_mon = 4; }, "%b %B %h", "May May May"},
    {"September", [](ztime::tm& r) { r.tm_mon = 8; }, "%b %B %m", "Sep September 09"},
    {"December", [](ztime::tm& r) { r.tm_mon = 11; }, "%b %B %m", "Dec December 12"},
    {"two-digit day", [](ztime::tm& r) { r.tm_mday = 31; }, "%d %e", "31 31"},
    {"three-digit day of year", [](ztime::tm& r) { r.tm_yday = 365; }, "%j", "366"},
    {"first day of year", [](ztime::tm& r) { r.tm_yday = 0; }, "%j", "001"},
    {"leap second", [](ztime::tm& r) { r.tm_sec = 60; }, "%S %T", "60 15:04:60"},
    {"year 999 is zero filled", [](ztime::tm& r) { r.tm_year = 999 - 1900; }, "%Y|%-Y|%_Y",
     "0999|999| 999"},
    {"year 999's century", [](ztime::tm& r) { r.tm_year = 999 - 1900; }, "%C %y", "09 99"},
    {"year 2000", [](ztime::tm& r) { r.tm_year = 100; }, "%C %y %Y", "20 00 2000"},
    {"year 0", [](ztime::tm& r) { r.tm_year = -1900; }, "%C %y %Y", "00 00 0000"},
    {"year 10000 keeps its digits", [](ztime::tm& r) { r.tm_year = 10000 - 1900; }, "%Y %C",
     "10000 100"},
    {"offset zero is plus", [](ztime::tm& r) { r.tm_utc_offset = 0; }, "%z", "+0000"},
    {"half-hour offset", [](ztime::tm& r) { r.tm_utc_offset = 19800; }, "%z", "+0530"},
    {"offset seconds dropped", [](ztime::tm& r) { r.tm_utc_offset = 3599; }, "%z", "+0059"},
    {"negative offset under a minute", [](ztime::tm& r) { r.tm_utc_offset = -59; }, "%z",
     "-0000"},
    {"fourteen hours east", [](ztime::tm& r) { r.tm_utc_offset = 50400; }, "%z", "+1400"},
    {"empty abbreviation", [](ztime::tm& r) { r.tm_zone_name = ""; }, "x%Zy", "xy"},
    {"abbreviation with signs", [](ztime::tm& r) { r.tm_zone_name = "+0530"; }, "%Z", "+0530"},
};

// Each row starts from a fresh reference record, so no change carries over to the next. Only the
// named field moves and nothing is recomputed: the December row still has weekday 6 and day of
// year 32. The offset rows follow from whole minutes: 19800 seconds are 330 minutes, 5 hours and
// 30, hence "+0530", and 3599 seconds are 59 minutes, hence "+0059".
TEST(Conversions, EachBranchOnAChangedRecord) { expect_cases(changed_cases); }

// Only a record with fields outside their ranges gives a negative value:
// it prints as '-' and its digits, the sign before zero fill and after
// space fill, and the sign counts toward the width.
const changed_case negative_cases[] = {
    {"day -5", [](ztime::tm& r) { r.tm_mday = -5; }, "%d|%_d|%-d|%e", "-5|-5|-5|-5"},
    {"day -5 of year", [](ztime::tm& r) { r.tm_yday = -6; }, "%j|%_j|%-j", "-05| -5|-5"},
    {"hour -3", [](ztime::tm& r) { r.tm_hour = -3; }, "%H|%k", "-3|-3"},
    {"minute and second -1", [](ztime::tm& r) { r.tm_min = r.tm_sec = -1; }, "%M:%S", "-1:-1"},
    {"month -1", [](ztime::tm& r) { r.tm_mon = -2; }, "%m", "-1"},
    {"year -1", [](ztime::tm& r) { r.tm_year = -1901; }, "%Y|%_Y|%-Y", "-001|  -1|-1"},
    {"year -1 in the century", [](ztime::tm& r) { r.tm_year = -1901; }, "%y", "-1"},
    {"day INT_MIN", [](ztime::tm& r) { r.tm_mday = INT_MIN; }, "%d", "-2147483648"},
    {"day of year INT_MAX", [](ztime::tm& r) { r.tm_yday = INT_MAX; }, "%j", "2147483648"},
    {"year INT_MAX", [](ztime::tm& r) { r.tm_year = INT_MAX; }, "%Y", "2147485547"},
    {"offset INT_MIN", [](ztime::tm& r) { r.tm_utc_offset = INT_MIN; }, "%z", "-59652314"},
};

// The extreme rows pin results that an int cannot hold: day of year INT_MAX prints one more,
// 2147483648, and year INT_MAX prints 1900 more, 2147485547. For offset INT_MIN the magnitude
// 2147483648 is 35791394 whole minutes, or 596523 hours and 14 minutes, so the hours run past two
// digits and the text is "-59652314".
TEST(Conversions, FieldsOutsideTheirRangesPrintTheirSign) { expect_cases(negative_cases); }

// The zone name is emitted whole, case-mapped as it is copied, however long.
TEST(Conversions, LongZoneNameIsEmittedWhole) {
    // A name of 100 characters is longer than STANDARD_SIZE, so expect_format takes its other
    // size, the expected length plus 3. That is 103 here, exactly enough for the name, the two
    // brackets around it and the terminator.
    const std::string lower(100, 'z');
    const std::string mixed = "Abc" + std::string(97, 'q');
    // These rows cannot be changed_case rows: record_change is a plain function pointer, so a
    // lambda capturing one of the strings above would not convert to it. The row points at the
    // string instead and owns its expected text, which is built at run time.
    struct row {
        const char* name;
        const std::string* zone;
        const char* format;
        std::string expected;
    } const rows[] = {
        {"as is", &mixed, "%Z", mixed},
        {"upper", &lower, "%^Z", std::string(100, 'Z')},
        {"lower", &mixed, "%#Z", "abc" + std::string(97, 'q')},
        {"between text", &lower, "a%Zb", "a" + lower + "b"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ztime::tm record = reference_record();
        // The record holds only a pointer to the characters, so the string behind it must outlive
        // the formatting calls; `lower` and `mixed` live until the test ends.
        record.tm_zone_name = r.zone->c_str();
        expect_format(r.format, record, r.expected);
    }
}

// No field widths, no conversion of unknown characters: they print as
// themselves, and the '%', flags and modifier before them print nothing.
const format_case not_conversions[] = {
    {"percent", "%%", "%"},
    {"percent percent", "%%%%", "%%"},
    {"unknown letter", "%q", "q"},
    {"unknown capital", "%Q", "Q"},
    {"flags before unknown", "%_^#-0q", "q"},
    {"upper flag does not map it", "%^q", "q"},
    {"width is plain text", "%10d", "10d"},
    {"digit", "%5", "5"},
    {"punctuation", "%+", "+"},
    {"space", "% ", " "},
    {"control character", "%\x01", "\x01"},
    {"byte above z", "%\xff", "\xff"},
    {"brace", "%{", "{"},
    {"E modifier ignored", "%Ey", "13"},
    {"O modifier ignored", "%Oy", "13"},
    {"modifier on any conversion", "%Ed %Oa %EZ", "02 Sat Est"},
    {"second modifier is the conversion", "%EOY", "OY"},
    {"O then E", "%OEY", "EY"},
    {"flags before the modifier", "%_Ey|%^Oa", "13|SAT"},
    {"no flag after the modifier", "%E_y", "_y"},
};

// In "%10d" the '1' is neither flag nor modifier, so it ends the directive and prints, and "0d"
// follows as plain text. In "%EOY" the E is skipped, O is taken as the conversion and prints
// itself, and Y is plain. Every row completes its directive, which is what lets it stand before
// the closing bracket.
TEST(Conversions, WhatIsNotAConversionPrintsAsItself) {
    expect_cases(not_conversions, reference_record());
}

// A format that ends inside a directive prints its last character. These
// rows are not embedded: text after them would end the directive.
TEST(Conversions, FormatEndingInsideADirective) {
    const format_case rows[] = {
        {"lone percent", "%", "%"},
        {"after text", "abc%", "abc%"},
        {"after a flag", "abc%-", "abc-"},
        {"after several flags", "abc%^#", "abc#"},
        {"after the modifier", "abc%E", "abcE"},
        {"after a flag and the modifier", "abc%_O", "abcO"},
        {"after a conversion", "%d%", "02%"},
    };
    for (const format_case& row : rows) {
        SCOPED_TRACE(row.name);
        // The two checks are called directly because expect_format would add a '>' after the
        // format: "abc%-" would become "<abc%->", where '>' is the unknown conversion and the '-'
        // prints nothing.
        EXPECT_TRUE(ztime::testing::gives(row.format, reference_record(),
                                          ztime::testing::STANDARD_SIZE, row.expected));
        EXPECT_TRUE(ztime::testing::fits_exactly(row.format, reference_record(), row.expected));
    }
}

// A result of 0 also means failure, so the buffer has to tell the two apart: `gives` demands a
// terminator in the first byte, where a failed call leaves it unwritten.
TEST(Conversions, EmptyFormatGivesZeroAndAnEmptyText) {
    // Size 1 has room for the terminator alone. Size 0 does not belong here, since it cannot hold
    // even that and counts as a failure in fits_exactly.
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, ztime::testing::STANDARD_SIZE}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(ztime::testing::gives("", reference_record(), size, ""));
    }
    // An empty result from conversions is 0 as well.
    ztime::tm record = reference_record();
    record.tm_zone_name = "";
    EXPECT_TRUE(ztime::testing::gives("%Z%Z", record, ztime::testing::STANDARD_SIZE, ""));
}

}  // namespace
