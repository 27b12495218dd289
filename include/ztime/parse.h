// Times read from text: a strptime-like parser driven by a format, the
// ISO 8601, RFC 3339 and RFC 9557 readers and writers, and a batch parse of
// one format over many texts. Each reader gives the reading the text holds
// (its civil fields, and its offset, abbreviation or zone name when it has
// one), then the instant: straight from the offset when the text gives one,
// else through a zone value's civil choice (zone::choose_instant).
//
// Nothing here allocates or touches process-wide state; the calls may run
// on the same zone from any number of threads, as its const members may.
// A refusal names its reason and the character of the text where it
// happened; describe() says it in words.
//
// Stack (x86-64, measured along the call graph by scripts/measure-footprint):
// the readers and writers take at most 1 KB, batch_parse 1.4 KB;
// parse_rfc9557 given a zone to load from the bracket takes a load's, up to
// 31 KB today, above the 8 KB that every other public function keeps.
#ifndef ZTIME_PARSE_H
#define ZTIME_PARSE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ztime/export.h"
#include "ztime/types.h"
#include "ztime/zone.h"

namespace ztime {

// Why a read stopped; accepted when it did not.
enum class parse_reason {
    accepted,
    literal_mismatch,        // the text's character differs from the format's (expected)
    text_ended,              // the text ends where the format or the form wants more
    trailing_text,           // text is left after the format or the form
    missing_number,          // digits are expected here
    month_out_of_range,      // 1..12
    day_out_of_range,        // 1..31
    day_not_in_month,        // a day 31 in April, 29 February in a common year
    hour_out_of_range,       // 0..23 (%I: 1..12)
    minute_out_of_range,     // 0..59
    second_out_of_range,     // 0..60
    yday_out_of_range,       // 1..366, and 366 only in a leap year
    week_out_of_range,       // 1..53, and 53 only in a year that has one
    weekday_out_of_range,    // 1..7 from Monday
    unknown_month_name,      // no English month name or abbreviation here
    unknown_weekday_name,    // no English weekday name or abbreviation here
    unknown_meridian,        // %p: neither AM nor PM
    bad_offset,              // Z, or +hh, +hhmm, +hh:mm with hours 0..23, minutes 0..59
    missing_offset,          // RFC 3339 and 9557 need Z or an offset after the time
    fraction_too_long,       // more than 9 digits after the decimal sign
    unknown_abbreviation,    // %Z: the zone has no type of that abbreviation
    ambiguous_abbreviation,  // %Z: the zone's types of that abbreviation differ in offset
    unknown_conversion,      // the format has a conversion the parser does not read (format position)
    unexpected_character,    // an ISO 8601 reader met a character its form has no place for
    bad_suffix,              // RFC 9557: a bracket that is malformed, or critical and not understood
    unknown_zone,            // RFC 9557: the bracket names no zone that loads
    offset_disagrees,        // RFC 9557: the offset is not the bracket zone's at that time
    instant_out_of_range,    // the time lies outside 1970-01-01 00:00:00 .. 2106-02-07 06:28:15 UTC
    skipped_time,            // the zone skips this local time and the choice rejects it
    repeated_time,           // the zone repeats this local time and the choice rejects it
    bad_choice,              // the choice is none of civil_choice's or offset_conflict's values
    text_too_long,           // the text passes PARSE_TEXT_MAX bytes
};

// The longest text or format a read takes, in bytes.
constexpr std::size_t PARSE_TEXT_MAX = 65535;

// What a read found. It tests as true when the text was accepted.
struct text_reading {
    parse_reason reason;
    // The character of the text at which the read stopped, as an offset
    // from 0 (describe() counts from 1); for unknown_conversion the
    // character of the format. 0 when accepted.
    std::int32_t position;
    // literal_mismatch: the format's character that the text lacks.
    char expected;
    // The reading as the text writes it: tm_year from 1900, tm_mon from 0,
    // tm_mday, tm_hour, tm_min, tm_sec (60 on a leap second, which reads as
    // the next minute's first second), tm_wday and tm_yday of the date;
    // tm_isdst -1 unless an abbreviation told it; tm_utc_offset the offset
    // that gave the instant (the text's, or the zone's in force there);
    // tm_zone_name null. Fields the text does not give are those of
    // 1970-01-01 00:00:00.
    tm fields;
    // The fraction of the second, in nanoseconds (0-999999999); the instant
    // drops it.
    std::int32_t nanosecond;
    // The text gave the offset (Z, +hh:mm, %z, %:z, or %Z of one offset).
    bool has_offset;
    // instant holds the answer: after an accepted read, but for read_time.
    bool has_instant;
    time_t instant;
    // %Z's abbreviation, and RFC 9557's zone name (without brackets and
    // '!'), as views into the text: valid while the text lives; empty when
    // the text has none.
    std::string_view abbreviation;
    std::string_view zone_name;
    // The zone's bracket carried the critical flag '!'.
    bool zone_critical;

    explicit operator bool() const noexcept { return reason == parse_reason::accepted; }
};

// The refusal in words, the ztime tool's: "time text refused at character
// 6: the month must lie within 1..12", or "time text accepted". Writes at
// most size bytes, the NUL included, and returns the length of the whole
// text, as snprintf does; buffer may be null when size is 0.
ZTIME_API std::size_t describe(const text_reading& reading, char* buffer, std::size_t size);

// The words of one reason, without the position: a static text.
ZTIME_API const char* parse_reason_text(parse_reason reason);

// ---- A format and a text ---------------------------------------------------
//
// The format is strptime's, with its conversions where they make sense for
// input: %Y (1-4 digits), %m %d %H %M %S %y %C %I (1-2 digits), %e (as %d,
// a space allowed before it), %j (1-3 digits), %b %B %h (an English month
// name or its abbreviation, in any case), %a %A (a weekday's, read and not
// checked against the date), %p (AM or PM, any case, with %I), %T
// (%H:%M:%S), %F (%Y-%m-%d), %R (%H:%M), %D (%m/%d/%y), %s (seconds since
// 1970, 1-10 digits), %z %:z %Ez (Z, +hh, +hhmm or +hh:mm, hours 0-23,
// minutes 0-59; 'z' for 'Z'), %Z (an abbreviation: letters, or a sign and
// digits), %n %t and
// any white space in the format (zero or more white-space characters), %%.
// Flags and the E and O modifiers are read and ignored (%Ez aside). Any
// other character matches itself, case and all.
//
// %y is 1969-2068 (69-99 the 1900s), or with %C that century; %C alone is
// the century's first year. %I reads 12 as 0, and %p PM adds 12. %j gives
// the month and day unless %m or %d does. White space before and after the
// whole text is skipped. The date must exist: April has no day 31.

// The reading alone: nothing but the text is consulted, so %Z only copies
// the abbreviation and %s gives the instant without fields. has_instant is
// false but for %s and a text with an offset, whose instant it computes.
ZTIME_API text_reading read_time(std::string_view format, std::string_view text);

// The reading and its instant under local_zone: from the text's offset when
// it gives one, from %s, from %Z when the zone's types of that abbreviation
// share one offset ("UTC", "GMT" and "Z" are always offset 0), else the
// local reading taken by choice (see zone::choose_instant). A reading the
// choice rejects is refused as skipped_time or repeated_time.
ZTIME_API text_reading parse_time(const zone& local_zone, std::string_view format,
                                  std::string_view text,
                                  civil_choice choice = civil_choice::compatible);

// ---- ISO 8601, RFC 3339, RFC 9557 --------------------------------------------
//
// ISO 8601 date and time: the calendar date (2024-03-31, 20240331), the
// week date (2024-W13-7, 2024W137) and the ordinal date (2024-091,
// 2024091), alone (midnight) or followed by 'T' (or 't', or one space) and
// a time: hh, hh:mm, hh:mm:ss or hhmm, hhmmss, with a fraction after '.'
// or ',' of up to 9 digits; then nothing (a local time), 'Z' (or 'z'), or
// an offset +hh, +hh:mm or +hhmm. Each part may be basic or extended on its
// own. Hour 24 and negative or five-digit years are refused.

// The instant of an ISO 8601 text: from its offset, else its local reading
// under local_zone taken by choice.
ZTIME_API text_reading parse_iso8601(const zone& local_zone, std::string_view text,
                                     civil_choice choice = civil_choice::compatible);

// RFC 3339: YYYY-MM-DD, 'T' ('t' or a space), hh:mm:ss, an optional
// fraction after '.', and 'Z' ('z') or +hh:mm. The offset is required, so
// no zone is needed. Second 60 is accepted and reads as the next minute.
ZTIME_API text_reading parse_rfc3339(std::string_view text);

// What an RFC 9557 text does when its offset is not the bracket zone's at
// that instant.
enum class offset_conflict {
    reject,         // refused as offset_disagrees
    use_offset,     // the instant from the offset; the zone only for display
    use_zone,       // the local reading under the zone, taken as compatible
};

// RFC 9557: an RFC 3339 text followed by brackets: first the time zone,
// [Europe/Paris] or [+01:00] ('!' after '[' marks it critical), then
// [key=value] tags. A tag is ignored unless critical; a critical one other
// than u-ca=iso8601 or u-ca=gregorian is refused. The zone named is loaded
// into *bracket_zone as zone::load_file loads it (under directory, when
// given), or for an offset as zone::load_offset does; without a bracket the
// text's offset is loaded there. The instant is the offset's when the zone
// has that offset there (in a fold either of its two), or when the text
// says Z, which RFC 9557 reads as "UTC known, local offset to be found";
// otherwise conflict decides. A name that loads no zone is refused as unknown_zone, and
// *bracket_zone is then UTC. A null bracket_zone is refused as bad_choice.
ZTIME_API text_reading parse_rfc9557(std::string_view text, zone* bracket_zone,
                                     offset_conflict conflict = offset_conflict::reject,
                                     const char* directory = nullptr);

// Which date an ISO 8601 writer gives.
enum class iso_date_form { calendar, week, ordinal };

// The writers: the local reading of instant under local_zone. Each writes
// at most size bytes, the NUL included, and returns the length of the
// whole text, as snprintf does (buffer may be null when size is 0). The
// offset has a colon in the extended forms and is "+00:00" for offset 0;
// an offset with seconds (before 1972 in a few zones) gives +hh:mm:ss,
// which RFC 3339 cannot write and Python's isoformat does.
//   format_rfc3339:  2024-03-31T03:30:00+02:00
//   format_iso8601:  as form and basic say: 2024-03-31T03:30:00+02:00,
//                    20240331T033000+0200, 2024-W13-7T03:30:00+02:00,
//                    2024-091T03:30:00+02:00, 2024091T033000+0200
//   format_rfc9557:  2024-03-31T03:30:00+02:00[Europe/Paris]: the zone's
//                    name when it is a zone name, else its offset
//                    ([+02:00]) for a TZ string, a path or an image
ZTIME_API std::size_t format_rfc3339(char* buffer, std::size_t size, const zone& local_zone,
                                     time_t instant);
ZTIME_API std::size_t format_iso8601(char* buffer, std::size_t size, const zone& local_zone,
                                     time_t instant, iso_date_form form = iso_date_form::calendar,
                                     bool basic = false);
ZTIME_API std::size_t format_rfc9557(char* buffer, std::size_t size, const zone& local_zone,
                                     time_t instant);

// ---- Columns of text -------------------------------------------------------

// instants[i] as parse_time(local_zone, format, texts[i], choice) gives
// it, FAILURE_INSTANT where it refuses. Returns how many were refused, so
// an element 4294967295 beyond that count is the range's last instant;
// parse_time on one of them says why. Formats of digits, plain text and
// %Y %m %d %H %M %S %T %F %R %z %:z %Ez take a path without the directive
// loop for the texts that fit them exactly (one white-space character for
// one in the format); the answers are the same. A call takes at most 8 KB
// of stack (1.4 KB on x86-64): the zone's transition table, when the call
// is long enough to gather one, is borrowed from the batch calls' slots
// (ztime/batch.h). A null array with a
// count above 0 writes nothing and gives count with errno EINVAL, as an
// unknown choice does.
ZTIME_API std::size_t batch_parse(const zone& local_zone, std::string_view format,
                                  const std::string_view* texts, std::size_t count,
                                  civil_choice choice, time_t* instants);

// instants[i] as parse_rfc3339(texts[i]) gives it, FAILURE_INSTANT where it
// refuses; returns how many were refused.
ZTIME_API std::size_t batch_parse_rfc3339(const std::string_view* texts, std::size_t count,
                                          time_t* instants);

}  // namespace ztime

#endif  // ZTIME_PARSE_H
