// The zone-value face's ISO 8601 writers: a reading as RFC 3339, ISO
// 8601's basic and extended forms of its three dates, and RFC 9557 with the
// zone's bracket.
#include <cstring>

#include "format/format.h"
#include "parse/scan.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"

namespace ztime {

namespace {

// Two digits, or four.
char* put_two(char* at, int value) {
    // The second % 10 drops anything above 99, so the result is two characters wide whatever the
    // size of a non-negative value: 7 gives "07" and 123 gives "23". A negative value would not
    // give digits.
    at[0] = char('0' + value / 10 % 10);
    at[1] = char('0' + value % 10);
    return at + 2;
}

// Splits the value into two pairs for put_two: 2024 gives 20 and 24. It holds for 0 to 9999.
char* put_four(char* at, std::int64_t value) {
    at = put_two(at, int(value / 100));
    return put_two(at, int(value % 100));
}

// +hh:mm, +hh:mm:ss with seconds; basic: +hhmm[ss].
char* put_offset(char* at, int offset, bool basic) {
    // The sign goes out separately, so the divisions below work on a non-negative number: -12600
    // writes '-', then 12600 / 3600 = 3 and 12600 / 60 % 60 = 30, giving "-03:30".
    const int magnitude = offset < 0 ? -offset : offset;
    *at++ = offset < 0 ? '-' : '+';
    at = put_two(at, magnitude / 3600);
    if (!basic) *at++ = ':';
    at = put_two(at, magnitude / 60 % 60);
    if (magnitude % 60 != 0) {
        if (!basic) *at++ = ':';
        at = put_two(at, magnitude % 60);
    }
    return at;
}

// The longest text: "2024-W13-7T03:30:00+02:00:00", then a bracket.
constexpr std::size_t DATE_TIME_ROOM = 40;

char* put_date_time(char* at, const tm& reading, iso_date_form form, bool basic) {
    // tm_year counts from 1900; widening before the addition keeps a large tm_year from
    // overflowing int.
    const std::int64_t year = std::int64_t(reading.tm_year) + 1900;
    switch (form) {
        case iso_date_form::calendar:
            at = put_four(at, year);
            if (!basic) *at++ = '-';
            at = put_two(at, reading.tm_mon + 1);
            if (!basic) *at++ = '-';
            at = put_two(at, reading.tm_mday);
            break;
        case iso_date_form::week: {
            // The week's own year is written, not the calendar's, since they differ around New
            // Year: 2024-12-30 is a Monday in week 1 of 2025, so it reads "2025-W01-1".
            const iso_week week = iso_week_of(&reading);
            at = put_four(at, week.year);
            if (!basic) *at++ = '-';
            *at++ = 'W';
            at = put_two(at, int(week.week));
            if (!basic) *at++ = '-';
            *at++ = char('0' + (reading.tm_wday == 0 ? 7 : reading.tm_wday));
            break;
        }
        case iso_date_form::ordinal:
            at = put_four(at, year);
            if (!basic) *at++ = '-';
            *at++ = char('0' + (reading.tm_yday + 1) / 100);
            // Three digits are written as one and then two. A tm_yday of 89 is day 90: 90 / 100
            // gives '0' and 90 % 100 gives "90", so "090".
            at = put_two(at, (reading.tm_yday + 1) % 100);
            break;
    }
    *at++ = 'T';
    at = put_two(at, reading.tm_hour);
    if (!basic) *at++ = ':';
    at = put_two(at, reading.tm_min);
    if (!basic) *at++ = ':';
    at = put_two(at, reading.tm_sec);
    return put_offset(at, reading.tm_utc_offset, basic);
}

// Returns the full length of the text even when it was cut, as bounded_text counts past the end. A
// text of 25 characters in a buffer of 20 leaves 19 and a NUL and returns 25, so a result of size
// or more means cut.
std::size_t finish(char* buffer, std::size_t size, const char* text, std::size_t length) {
    bounded_text out{buffer, size};
    out.add(text, length);
    return out.length;
}

}  // namespace

std::size_t format_iso8601(char* buffer, std::size_t size, const zone& local_zone,
                           time_t instant, iso_date_form form, bool basic) {
    tm reading{};
    to_local(rules_of(local_zone), instant, &reading);
    char text[DATE_TIME_ROOM];
    // The text carries no NUL; its length is the distance between the pointers, and finish ends
    // the caller's copy.
    const char* end = put_date_time(text, reading, form, basic);
    return finish(buffer, size, text, std::size_t(end - text));
}

std::size_t format_rfc3339(char* buffer, std::size_t size, const zone& local_zone,
                           time_t instant) {
    return format_iso8601(buffer, size, local_zone, instant, iso_date_form::calendar, false);
}

std::size_t format_rfc9557(char* buffer, std::size_t size, const zone& local_zone,
                           time_t instant) {
    tm reading{};
    to_local(rules_of(local_zone), instant, &reading);
    char text[DATE_TIME_ROOM + ZONE_NAME_SIZE + 2];
    char* end = put_date_time(text, reading, iso_date_form::calendar, false);
    const char* name = local_zone.name();
    *end++ = '[';
    // A fixed offset's name ("+08:00", "UTC+3") is no zone's: its bracket is
    // the offset, which every reader of RFC 9557 takes. "UTC" is a zone's.
    int seconds = 0;
    std::int32_t position = 0;
    const bool offset_name =
        std::strcmp(name, "UTC") != 0 && scan_offset_value(name, &seconds, &position);
    if (is_zone_name(name) && !offset_name) {
        const std::size_t length = std::strlen(name);
        // The name fits, because a zone keeps at most ZONE_NAME_SIZE - 1 characters and text has
        // room for both brackets.
        std::memcpy(end, name, length);
        end += length;
    } else {
        end = put_offset(end, reading.tm_utc_offset, false);
    }
    *end++ = ']';
    return finish(buffer, size, text, std::size_t(end - text));
}

}  // namespace ztime
