/*
 * Asserts properties of rule sets and readings for the fuzz targets, and supplies the calendar
 * arithmetic those assertions lean on. A broken property is written to stderr as one line and
 * aborts the process, so a void check that returns has passed, while same_rule_set leaves the
 * verdict to its caller. check_published_zone reads the shared local_rules, local_names, tzname
 * and kept_names, so it judges whichever selection ran last. check_reading takes its rule set as
 * an argument but still finds zone names through local_names, so the two must belong together.
 */
#include "fuzz_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "posix/kept_names.h"
#include "posix/posix_state.h"
#include "support/rules_invariants.h"
#include "zone/calendar.h"

namespace ztime::fuzz {

namespace {

constexpr char EXEMPT_ABBREV[] = "Local time zone must be set--see zic manual page";
constexpr std::size_t MAX_PUBLISHED_ABBREV_LENGTH = 16;

// A zero byte would pass as well, since strchr also matches the terminator; the caller stops at
// strlen, so none arrives.
bool allowed_in_abbrev(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr(" :+-._", c) != nullptr;
}

bool points_into_abbrevs(const char* text, const zone_rules& rules) {
    return text >= rules.abbrevs && text < rules.abbrevs + sizeof rules.abbrevs;
}

bool points_into_kept_names(const char* text) {
    return text >= kept_names && text < kept_names + KEPT_NAMES_SIZE;
}

// The kept text of a type's abbreviation.
const char* kept_abbrev(const zone_rules& rules, const local_time_type& type) {
    return kept_name(local_names, rules, rules.abbrevs + type.abbrev_index);
}

// Rounds toward minus infinity where C++ division truncates toward zero: -1 / 7 gives quotient 0
// and remainder -1, hence -1. The denominator must be positive.
std::int64_t floor_divide(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    return numerator % denominator < 0 ? quotient - 1 : quotient;
}

}  // namespace

void fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}

void check_rules(const zone_rules& rules, bool times_ascend, const char* context) {
    if (const char* violation = ztime::testing::rules_invariant_violation(rules, times_ascend)) {
        std::fprintf(stderr, "%s: rule set invariant broken: %s\n", context, violation);
        std::abort();
    }
}

bool same_rule_set(const zone_rules& first, const zone_rules& second) {
    if (first.leap_count != second.leap_count ||
        first.transition_count != second.transition_count ||
        first.type_count != second.type_count || first.abbrev_length != second.abbrev_length ||
        first.default_type != second.default_type) {
        return false;
    }
    // The counts are equal from here on, so one length serves both sets; whatever lies beyond the
    // counts is ignored.
    std::size_t transitions = std::size_t(first.transition_count);
    std::size_t abbrev_bytes = std::size_t(first.abbrev_length);
    if (std::memcmp(first.transition_times, second.transition_times,
                    transitions * sizeof first.transition_times[0]) != 0 ||
        std::memcmp(first.transition_types, second.transition_types, transitions) != 0 ||
        std::memcmp(first.abbrevs, second.abbrevs, abbrev_bytes) != 0) {
        return false;
    }
    for (int t = 0; t < first.type_count; ++t) {
        const local_time_type& a = first.types[t];
        const local_time_type& b = second.types[t];
        // The abbreviation bytes were compared only up to abbrev_length; strcmp follows the text
        // to its terminator.
        if (a.utc_offset != b.utc_offset || a.is_dst != b.is_dst ||
            a.abbrev_index != b.abbrev_index || a.is_std != b.is_std || a.is_ut != b.is_ut ||
            std::strcmp(first.abbrevs + a.abbrev_index, second.abbrevs + b.abbrev_index) != 0) {
            return false;
        }
    }
    for (int k = 0; k < first.leap_count; ++k) {
        if (first.leaps[k].leap_time != second.leaps[k].leap_time ||
            first.leaps[k].correction != second.leaps[k].correction) {
            return false;
        }
    }
    return true;
}

void check_published_zone() {
    const zone_rules& rules = local_rules;
    // Whatever TZ held, the record in force is usable; the times of a zone
    // file are its own, so their order is not asked for here.
    check_rules(rules, false, "local_rules after tzset");
    // tzname names the kept copy of an abbreviation of the zone (or, past
    // the pool's end, its placeholder text), never the rule set's own text.
    for (char* entry : tzname) {
        // Compared by address, not by text: an equal string stored elsewhere fails.
        FUZZ_CHECK(entry == placeholder_abbrev || points_into_kept_names(entry));
        bool a_type_s = entry == placeholder_abbrev || entry == kept_names + KEPT_PAST_END;
        for (int t = 0; t < rules.type_count; ++t) a_type_s |= kept_abbrev(rules, rules.types[t]) == entry;
        FUZZ_CHECK(a_type_s);
    }
    FUZZ_CHECK(std::strcmp(placeholder_abbrev, "   ") == 0);
    for (int t = 0; t < rules.type_count; ++t) {
        const char* abbrev = rules.abbrevs + rules.types[t].abbrev_index;
        std::size_t length = std::strlen(abbrev);
        for (std::size_t i = 0; i < length; ++i) {
            FUZZ_CHECK(allowed_in_abbrev(static_cast<unsigned char>(abbrev[i])));
        }
        // A later cut can shorten the exempt text, never lengthen another.
        FUZZ_CHECK(length <= MAX_PUBLISHED_ABBREV_LENGTH ||
                   std::strncmp(abbrev, EXEMPT_ABBREV, length) == 0);
    }
}

void check_reading(const tm& reading, const zone_rules& rules) {
    // Widened before the addition, so a tm_year near the int limit fails the range check instead
    // of overflowing.
    std::int64_t year = std::int64_t(reading.tm_year) + 1900;
    // An offset and a leap correction of at most 2^31 seconds each move a
    // reading of 1970 to 2106 by under 69 years each.
    FUZZ_CHECK(year >= 1830 && year <= 2250);
    // Must precede the day check, which uses the month as an index.
    FUZZ_CHECK(reading.tm_mon >= 0 && reading.tm_mon <= 11);
    const int* lengths = month_lengths[leap(int(year))];
    FUZZ_CHECK(reading.tm_mday >= 1 && reading.tm_mday <= lengths[reading.tm_mon]);
    FUZZ_CHECK(reading.tm_hour >= 0 && reading.tm_hour <= 23);
    FUZZ_CHECK(reading.tm_min >= 0 && reading.tm_min <= 59);
    // Second 60 and beyond only on inserted leap seconds, one per record.
    FUZZ_CHECK(reading.tm_sec >= 0 && reading.tm_sec <= 59 + rules.leap_count);
    // For 1 March 2024 this is 19783, and 1 January is 19723, so tm_yday must be 60.
    std::int64_t days = days_from_civil(year, reading.tm_mon + 1, reading.tm_mday);
    FUZZ_CHECK(reading.tm_yday == days - days_from_civil(year, 1, 1));
    // 1970-01-01 was a Thursday.
    FUZZ_CHECK(reading.tm_wday == days + 4 - 7 * floor_divide(days + 4, 7));
    FUZZ_CHECK(reading.tm_isdst == 0 || reading.tm_isdst == 1);
    FUZZ_CHECK(points_into_kept_names(reading.tm_zone_name));
    bool offset_of_a_type = false;
    // Offset, flag and name must all match on the same type; a mix taken from two types fails.
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        if (type.utc_offset == reading.tm_utc_offset && type.is_dst == reading.tm_isdst &&
            kept_abbrev(rules, type) == reading.tm_zone_name) {
            offset_of_a_type = true;
        }
    }
    FUZZ_CHECK(offset_of_a_type);
}

const char* as_published(const char* name) {
    return names_inside(local_rules, name) ? kept_name(local_names, local_rules, name) : name;
}

std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    // Years from March, so that February's leap day ends the year.
    if (month <= 2) --year;
    // The calendar repeats every 400 years, or 146097 days; flooring keeps year_of_era within 0 to
    // 399 for negative years too.
    std::int64_t era = floor_divide(year, 400);
    std::int64_t year_of_era = year - era * 400;
    int march_month = month > 2 ? month - 3 : month + 9;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, up to
    // 337 for February.
    std::int64_t day_of_year = (153 * march_month + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // Moves day zero from 1 March of year 0 to 1970-01-01. That date gives era 4 and day_of_era
    // 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}

civil_date civil_from_days(std::int64_t days) {
    days += 719468;
    std::int64_t era = floor_divide(days, 146097);
    std::int64_t day_of_era = days - era * 146097;
    // Takes out the leap days before dividing by 365. On day 146096, the last of an era, the final
    // term keeps the result at 399 rather than 400.
    std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Inverts the month formula above: day_of_year 306 gives 1532 / 153 = 10, which is January,
    // and day 1.
    std::int64_t march_month = (5 * day_of_year + 2) / 153;
    int day = int(day_of_year - (153 * march_month + 2) / 5 + 1);
    int month = int(march_month < 10 ? march_month + 3 : march_month - 9);
    // January and February close a year counted from March, so their civil year is one later.
    std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

}  // namespace ztime::fuzz
