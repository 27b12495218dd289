// The parsers' shared scanners: offsets, dates from their three forms, and
// the instant of a reading under an offset.
#include "parse/scan.h"

#include "zone/calendar.h"

namespace ztime {

namespace {

// The largest unsigned 32-bit value, 2^32 - 1; the instant itself is still accepted.
constexpr std::int64_t LAST_INSTANT = 4294967295;

// The week date's year: week 1 holds its first Thursday (so January 4th).
std::int64_t week_one_monday(std::int64_t year) {
    // The calendar functions count months from 0, so 0 is January.
    const std::int64_t january_4 = calendar::days_from_civil(year, 0, 4);
    const int weekday = calendar::weekday_of_civil(year, 0, 4);  // 0 Sunday
    // (weekday + 6) % 7 is the number of days since Monday: 0 for Monday, 6 for Sunday. In 2024
    // January 4th is a Thursday, so three days back gives January 1st.
    return january_4 - (weekday + 6) % 7;
}

// A year has 53 ISO weeks when it begins on a Thursday, or is leap and
// begins on a Wednesday.
int weeks_in(std::int64_t year) {
    // 2026 begins on a Thursday and 2020 is leap and begins on a Wednesday, so both have 53 weeks.
    const int january_1 = calendar::weekday_of_civil(year, 0, 1);
    const bool leap_year = leap(int(year)) != 0;
    return january_1 == 4 || (leap_year && january_1 == 3) ? 53 : 52;
}

}  // namespace

// [+-]hh[[:]mm], or Z, as the form allows.
bool scan_offset(text_cursor& text, offset_form form, int* seconds) {
    // Z is taken in both forms, and -00:00 gives the same 0 as Z does.
    const char sign = text.peek();
    if (sign == 'Z' || sign == 'z') {
        ++text.at;
        *seconds = 0;
        return true;
    }
    if (sign != '+' && sign != '-') return false;
    ++text.at;
    int hours = 0;
    int minutes = 0;
    const char* hours_at = text.at;
    if (!scan_fixed(text, 2, &hours)) return false;
    if (hours > 23) {
        // scan_fixed has already passed the digits, so the cursor goes back to make the caller's
        // position point at the bad hours. The minutes do the same.
        text.at = hours_at;
        return false;
    }
    if (text.peek() == ':') {
        ++text.at;
        const char* minutes_at = text.at;
        if (!scan_fixed(text, 2, &minutes)) return false;
        if (minutes > 59) {
            text.at = minutes_at;
            return false;
        }
    } else if (form == offset_form::colon) {
        // Hours alone do not satisfy this form: "+08" fails with the cursor after the "08".
        return false;
    } else if (is_digit(text.peek())) {
        // A digit straight after the hours must begin two digits of minutes, as in "+0530".
        // Anything else ends the offset and is left for the caller.
        const char* minutes_at = text.at;
        if (!scan_fixed(text, 2, &minutes)) return false;
        if (minutes > 59) {
            text.at = minutes_at;
            return false;
        }
    }
    *seconds = (hours * 3600 + minutes * 60) * (sign == '-' ? -1 : 1);
    return true;
}

// The order of the checks matters: the month must be known to be 1-12 before it indexes the month
// tables.
bool set_date(text_reading* reading, std::int64_t year, int month, int mday,
              std::int32_t month_at, std::int32_t day_at) {
    if (month < 1 || month > 12) {
        reading->reason = parse_reason::month_out_of_range;
        reading->position = month_at;
        return false;
    }
    if (mday < 1 || mday > 31) {
        reading->reason = parse_reason::day_out_of_range;
        reading->position = day_at;
        return false;
    }
    // 2023-02-29 passes the test against 31 and fails here, while 2023-02-32 has already been
    // refused as out of range.
    if (mday > month_lengths[leap(int(year))][month - 1]) {
        reading->reason = parse_reason::day_not_in_month;
        reading->position = day_at;
        return false;
    }
    tm& fields = reading->fields;
    fields.tm_year = int(year - 1900);
    fields.tm_mon = month - 1;
    fields.tm_mday = mday;
    // Counted from 0, as in C's tm: 2024-03-01 has 60 days before its month and gets 60 + 1 - 1 =
    // 60.
    fields.tm_yday = days_before_month[leap(int(year))][month - 1] + mday - 1;
    fields.tm_wday = calendar::weekday_of_civil(year, month - 1, mday);
    return true;
}

bool date_of_yday(std::int64_t year, int day_of_year, int* month, int* mday) {
    const int is_leap = leap(int(year));
    if (day_of_year < 1 || day_of_year > year_lengths[is_leap]) return false;
    // Walks back from December to the last month with fewer days before it than day_of_year. Day
    // 60 of 2024 is February 29th (60 - 31); in 2023, with 59 days before March, it is March 1st.
    // January has none before it, so the walk ends there.
    int m = 11;
    while (days_before_month[is_leap][m] >= day_of_year) --m;
    *month = m + 1;
    *mday = day_of_year - days_before_month[is_leap][m];
    return true;
}

bool date_of_week(std::int64_t year, int week, int weekday, std::int64_t* date_year, int* month,
                  int* mday) {
    // Without the test against weeks_in, week 53 of a year with 52 would slip into week 1 of the
    // next.
    if (week < 1 || week > weeks_in(year) || weekday < 1 || weekday > 7) return false;
    const calendar::civil_date date =
        calendar::civil_from_days(week_one_monday(year) + (week - 1) * 7 + (weekday - 1));
    *date_year = date.year;
    *month = date.month + 1;
    *mday = date.mday;
    return true;
}

// Readers overwrite what their text gives, so a field the text omits keeps its value from here.
text_reading empty_reading() {
    text_reading reading{};
    reading.fields.tm_mday = 1;
    reading.fields.tm_year = 70;
    reading.fields.tm_wday = 4;  // 1970-01-01 was a Thursday
    // Negative means not known, as in C's tm.
    reading.fields.tm_isdst = -1;
    return reading;
}

// Plain arithmetic on the fields, with no offset applied: 23:59:60 gives the same count as
// 00:00:00 of the next day.
std::int64_t local_seconds_of(const tm& fields) {
    return calendar::days_from_civil(std::int64_t(fields.tm_year) + 1900, fields.tm_mon,
                                     fields.tm_mday) *
               86400 +
           fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

bool set_instant_from_offset(text_reading* reading, std::int64_t local_seconds, int offset,
                             std::int32_t position) {
    // Offsets are positive east of UTC, so they are subtracted: 08:00 at +08:00 is 00:00 UTC.
    const std::int64_t instant = local_seconds - offset;
    // On failure has_instant and the stored offset are left as they were.
    if (instant < 0 || instant > LAST_INSTANT) {
        reading->reason = parse_reason::instant_out_of_range;
        reading->position = position;
        return false;
    }
    reading->fields.tm_utc_offset = offset;
    reading->has_instant = true;
    reading->instant = time_t(instant);
    return true;
}

// Z | [UTC|GMT] [+-]h[h][[:]mm], the hours 0-23; "UTC" and "GMT" alone
// are offset 0. Letter case is ignored for the names.
bool scan_offset_value(std::string_view value, int* seconds, std::int32_t* position) {
    // fail reads this cursor when it is called, so the cursor must already be at the place to
    // blame.
    text_cursor text{value.data(), value.data(), value.data() + value.size()};
    auto fail = [&] {
        *position = text.offset();
        return false;
    };
    if (text.ended()) return fail();
    // The length is tested before three characters are read, as value may be shorter.
    if (value.size() >= 3) {
        const char a = lower_case(value[0]), b = lower_case(value[1]), c = lower_case(value[2]);
        if ((a == 'u' && b == 't' && c == 'c') || (a == 'g' && b == 'm' && c == 't')) {
            text.at += 3;
            if (text.ended()) {
                *seconds = 0;
                return true;
            }
            if (text.peek() != '+' && text.peek() != '-') return fail();
            // UTC+3: one digit of hours is the habit there.
            const char sign = *text.at++;
            int hours = 0;
            const char* hours_at = text.at;
            if (!is_digit(text.peek())) return fail();
            hours = *text.at++ - '0';
            // A second digit is always taken as hours, so "UTC+330" is read as 33 hours and
            // refused; "UTC+3:30" and "UTC+0330" work.
            if (is_digit(text.peek())) hours = hours * 10 + (*text.at++ - '0');
            if (hours > 23) {
                text.at = hours_at;
                return fail();
            }
            int minutes = 0;
            if (!text.ended()) {
                if (text.peek() == ':') ++text.at;
                const char* minutes_at = text.at;
                if (!scan_fixed(text, 2, &minutes)) return fail();
                if (minutes > 59) {
                    text.at = minutes_at;
                    return fail();
                }
            }
            if (!text.ended()) return fail();
            *seconds = (hours * 3600 + minutes * 60) * (sign == '-' ? -1 : 1);
            return true;
        }
    }
    // Without a name the hours need two digits, so "+8" is refused. For "+08x" *seconds is written
    // although the result is false, so it counts only on true.
    if (!scan_offset(text, offset_form::any, seconds) || !text.ended()) return fail();
    return true;
}

// The hours get two digits, so the magnitude must stay below 100 hours. The longest result, such
// as "<+0530>-05:30" for 19800, takes 14 bytes with its NUL.
void fixed_offset_rule(int seconds, char* rule) {
    const int magnitude = seconds < 0 ? -seconds : seconds;
    const int hours = magnitude / 3600;
    // Seconds beyond whole minutes are dropped.
    const int minutes = magnitude / 60 % 60;
    char* at = rule;
    *at++ = '<';
    if (magnitude / 60 == 0) {
        *at++ = 'U', *at++ = 'T', *at++ = 'C';
    } else {
        // "+08", "+0530": the zone files' names of offsets without one.
        *at++ = seconds < 0 ? '-' : '+';
        *at++ = char('0' + hours / 10);
        *at++ = char('0' + hours % 10);
        if (minutes != 0) {
            *at++ = char('0' + minutes / 10);
            *at++ = char('0' + minutes % 10);
        }
    }
    *at++ = '>';
    // A TZ string counts hours west.
    if (seconds > 0) *at++ = '-';
    *at++ = char('0' + hours / 10);
    *at++ = char('0' + hours % 10);
    *at++ = ':';
    *at++ = char('0' + minutes / 10);
    *at++ = char('0' + minutes % 10);
    *at = '\0';
}

}  // namespace ztime
