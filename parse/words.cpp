// Every parse refusal's words.
#include "parse/words.h"


namespace ztime {

// Turns a parse_reason into a fixed English phrase through one switch. The phrases are string
// literals, so the caller gets a pointer that stays valid for the whole run and must not be freed.
// They carry no position or value of their own; a caller that wants to show where the text failed
// takes that from the reading.
const char* parse_reason_text(parse_reason reason) {
    switch (reason) {
        case parse_reason::accepted: return "accepted";
        case parse_reason::literal_mismatch: return "the text differs from the format here";
        case parse_reason::text_ended: return "the text ends where more is wanted";
        case parse_reason::trailing_text: return "text follows the end of the time";
        case parse_reason::missing_number: return "digits are expected here";
        case parse_reason::month_out_of_range: return "the month must lie within 1..12";
        case parse_reason::day_out_of_range: return "the day must lie within 1..31";
        // For a day that passes the 1..31 check and is ruled out only by its month and year, such
        // as 30 February.
        case parse_reason::day_not_in_month: return "the month has no such day in that year";
        case parse_reason::hour_out_of_range:
            return "the hour must lie within 0..23 (with %I, 1..12)";
        case parse_reason::minute_out_of_range: return "the minute must lie within 0..59";
        case parse_reason::second_out_of_range: return "the second must lie within 0..60";
        // Covers both a number outside 1..366, refused as it is read, and 366 in a year of 365
        // days, refused once the year is known.
        case parse_reason::yday_out_of_range: return "the year has no such day (1..365, or 366)";
        case parse_reason::week_out_of_range: return "the year has no such week (1..52, or 53)";
        case parse_reason::weekday_out_of_range: return "the weekday must lie within 1..7";
        case parse_reason::unknown_month_name:
            return "no English month name or abbreviation begins here";
        case parse_reason::unknown_weekday_name:
            return "no English weekday name or abbreviation begins here";
        case parse_reason::unknown_meridian: return "AM or PM is expected here";
        case parse_reason::bad_offset:
            return "the offset is malformed (Z, +hh, +hhmm or +hh:mm, RFC 3339 only the last; "
                   "hours 0-23, minutes 0-59)";
        case parse_reason::missing_offset: return "Z or an offset +hh:mm must follow the time";
        case parse_reason::fraction_too_long:
            return "the fraction of the second has more than 9 digits";
        // %Z gives this reason too, before a zone is consulted, when it meets a character that is
        // no letter or a sign with no digit after it.
        case parse_reason::unknown_abbreviation:
            return "the zone has no type of this abbreviation";
        case parse_reason::ambiguous_abbreviation:
            return "the zone's types of this abbreviation differ in offset";
        // read_formatted's position for this reason is an offset into the format, not into the
        // text.
        case parse_reason::unknown_conversion:
            return "the format has a conversion here that the parser does not read";
        case parse_reason::unexpected_character:
            return "the form has no place for this character";
        case parse_reason::bad_suffix:
            return "the bracket is malformed, or critical ('!') and not understood";
        case parse_reason::unknown_zone: return "the bracket names no zone that loads";
        case parse_reason::offset_disagrees:
            return "the offset is not the bracket zone's at that time";
        // The last second is 4294967295 after the first: 49710 whole days and 23295 seconds, which
        // is 06:28:15.
        case parse_reason::instant_out_of_range:
            return "the time lies outside 1970-01-01 00:00:00 .. 2106-02-07 06:28:15 UTC";
        case parse_reason::skipped_time:
            return "the zone skips this local time, and the choice rejects it";
        case parse_reason::repeated_time:
            return "the zone repeats this local time, and the choice rejects it";
        case parse_reason::bad_choice: return "the choice, or the zone to load into, is not valid";
        case parse_reason::text_too_long: return "the text or the format passes 65535 bytes";
    }
    // Reached only by a value that has no case above. With no default in the switch, a compiler
    // that warns about unhandled enumerators can point out a reason added without its words.
    return "refused";
}

}  // namespace ztime
