// parse_tz_string: POSIX TZ strings such as "EST5EDT,M3.2.0,M11.1.0", their
// scanners, and the expansion of a rule into transitions from 1970 on.
#include "reader/tz_rule.h"

#include <climits>
#include <cstring>

#include "reader/abbreviations.h"
#include "reader/kept_posixrules.h"
#include "zone/calendar.h"

namespace ztime {

const char DEFAULT_DST_RULE[] = ",M4.1.0,M10.5.0";

namespace {

constexpr int SECONDS_PER_DAY = 86400;
constexpr int DEFAULT_TIME_OF_DAY = 7200;

constexpr std::int64_t LAST_INSTANT = 4294967295;

bool ends_unquoted_name(char c) {
    return c == '\0' || (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '+';
}

// <any bytes but NUL and '>'>, or a run up to NUL, a digit, ',', '-' or '+'.
// Returns the position after the name, or null for a '<' without its '>'.
const char* scan_name(const char* p, const char** name, std::size_t* length) {
    if (*p == '<') {
        const char* close = p + 1;
        while (*close != '\0' && *close != '>') ++close;
        if (*close == '\0') return nullptr;
        *name = p + 1;
        *length = std::size_t(close - (p + 1));
        return close + 1;
    }
    const char* end = p;
    while (!ends_unquoted_name(*end)) ++end;
    *name = p;
    *length = std::size_t(end - p);
    return end;
}

}  // namespace

void tabulate_rule(const rule_date& rule, int offset, std::int64_t from_year_start[2][7]) {
    for (int is_leap = 0; is_leap < 2; ++is_leap) {
        std::int64_t* row = from_year_start[is_leap];
        if (rule.kind != RULE_MONTH_WEEK_DAY) {
            std::int64_t instant = rule_instant_in_year(0, is_leap, rule, offset, 0);
            for (int year_weekday = 0; year_weekday < 7; ++year_weekday) row[year_weekday] = instant;
            continue;
        }
        int month_start = days_before_month[is_leap][rule.month - 1];
        int month_length = month_lengths[is_leap][rule.month - 1];
        std::int64_t time_of_day = std::int64_t(rule.time_of_day) + offset;
        int first_weekday = month_start % 7;  // of the month, in a year begun on a Sunday
        for (int year_weekday = 0; year_weekday < 7; ++year_weekday) {
            int day = rule.day - first_weekday;
            if (day < 0) day += 7;
            // Weeks 1 to 4 always lie inside the month; week 5 means the
            // last such weekday.
            day += 7 * (rule.week - 1);
            if (day >= month_length) day -= 7;
            row[year_weekday] = std::int64_t(month_start + day) * SECONDS_PER_DAY + time_of_day;
            if (++first_weekday == 7) first_weekday = 0;
        }
    }
}

namespace {

// Appends a transition, keeping the times ascending within the unsigned
// range: an instant past the last one is dropped, one below 0 or below the
// previous transition is held there. Returns 0 when the instant is dropped.
int append_transition(zone_rules* rules, std::int64_t when, int type) {
    if (when > LAST_INSTANT) return 0;
    if (when < 0) when = 0;
    int count = rules->transition_count;
    if (count > 0 && when < std::int64_t(rules->transition_times[count - 1])) {
        when = rules->transition_times[count - 1];
    }
    rules->transition_times[count] = time_t(when);
    rules->transition_types[count] = static_cast<unsigned char>(type);
    rules->transition_count = count + 1;
    return 1;
}

void set_type(local_time_type* type, int posix_offset, int is_dst, int abbrev_index) {
    type->utc_offset = -posix_offset;
    type->is_dst = is_dst;
    type->abbrev_index = abbrev_index;
    type->is_std = 0;
    type->is_ut = 0;
}

// Two transitions a year from first_year (1970 or later) while the year
// starts inside the range. Type 0 is daylight time, type 1 standard time.
void expand_rules(zone_rules* rules, const rule_date& start_rule, const rule_date& end_rule,
                  int std_offset, int dst_offset, int first_year) {
    rules->default_type = 1;
    // Daylight time starts on the standard clock and ends on the daylight one.
    std::int64_t start_in_year[2][7];
    std::int64_t end_in_year[2][7];
    tabulate_rule(start_rule, std_offset, start_in_year);
    tabulate_rule(end_rule, dst_offset, end_in_year);
    std::int64_t year_start = calendar::days_from_civil(first_year, 0, 1) * SECONDS_PER_DAY;
    // 1970-01-01 was a Thursday; a year moves the weekday on by its length.
    int year_weekday = int((year_start / SECONDS_PER_DAY + 4) % 7);
    // append_transition's rule with the count and the last time at hand: an
    // instant past the range is dropped, one below 0 or below the one
    // before is held there.
    int count = 0;
    std::int64_t previous = 0;
    auto append = [rules, &count, &previous](std::int64_t when, int type) {
        if (when > LAST_INSTANT) return;
        if (when < previous) when = previous;
        rules->transition_times[count] = time_t(when);
        rules->transition_types[count] = static_cast<unsigned char>(type);
        ++count;
        previous = when;
    };
    for (int year = first_year;; ++year) {
        int is_leap = leap(year);
        std::int64_t start = year_start + start_in_year[is_leap][year_weekday];
        std::int64_t end = year_start + end_in_year[is_leap][year_weekday];
        if (start > end) {
            // South of the equator the year begins in daylight time.
            if (year == 1970) rules->default_type = 0;
            append(end, 1);
            append(start, 0);
        } else {
            append(start, 0);
            append(end, 1);
        }
        year_start += std::int64_t(year_lengths[is_leap]) * SECONDS_PER_DAY;
        year_weekday += 1 + is_leap;
        if (year_weekday >= 7) year_weekday -= 7;
        if (year_start > LAST_INSTANT || count > MAX_TRANSITIONS - 2) break;
    }
    rules->transition_count = count;
}

// The "posixrules" transitions re-timed from that zone's standard clock onto
// the string's, their types reduced to standard (0) and daylight (1) time.
void retime_posixrules(zone_rules* rules, int std_offset) {
    int count = rules->transition_count;
    // The "posixrules" zone's own, POSIX sense; wide, since a file's offset
    // may be INT_MIN, whose negation no int holds.
    std::int64_t rules_std_offset = 0;
    for (int k = 0; k < count; ++k) {
        const local_time_type& type = rules->types[rules->transition_types[k]];
        if (!type.is_dst) {
            rules_std_offset = -std::int64_t(type.utc_offset);
            break;
        }
    }
    rules->transition_count = 0;
    for (int k = 0; k < count; ++k) {
        const local_time_type& type = rules->types[rules->transition_types[k]];
        std::int64_t when = rules->transition_times[k];
        // A transition into daylight time moves by the standard-clock
        // difference as well; a time given in UT stays.
        if (!type.is_ut) when += std::int64_t(std_offset) - rules_std_offset;
        int is_dst = type.is_dst;
        if (!is_dst) rules_std_offset = -std::int64_t(type.utc_offset);
        append_transition(rules, when, is_dst);
    }
}

tz_parse_result parse_result(tz_reason reason, const char* text, const char* at) {
    return {reason, at - text};
}

// "posixrules" into rules; without it, no leap records. Returns whether it
// was read.
bool load_defaults(load_context& context, zone_rules* rules) {
    bool loaded = context.load_file != nullptr &&
                  context.load_file(context, "posixrules", rules, 0).reason == zone_reason::loaded;
    if (!loaded) rules->leap_count = 0;
    return loaded;
}

// The whole text is read before rules is written, so a refused text loads
// nothing. "posixrules" is read only where it changes the result: for a
// daylight part without rules, whose changes it gives, and for the leap
// records of a string selected as the zone. A zone file's footer takes
// neither leap records nor a default type into the merge, and its
// expansion starts at footer_first_year; a zone's starts in 1970.
tz_parse_result parse(load_context& context, const char* text, zone_rules* rules,
                      int last_ditch, int as_footer, int footer_first_year) {
    const char* std_name;
    std::size_t std_length;
    int std_offset = 0;
    const char* p;
    if (last_ditch) {
        std_name = text;
        std_length = std::strlen(text);
        p = text + std_length;
        if (std_length > MAX_ABBREV_CHARS) std_length = MAX_ABBREV_CHARS;
    } else {
        p = scan_name(text, &std_name, &std_length);
        if (p == nullptr) return parse_result(tz_reason::unterminated_std_name, text, text);
        if (*p == '\0') return parse_result(tz_reason::missing_std_offset, text, p);
        const char* offset_start = p;
        p = scan_offset(p, &std_offset);
        if (p == nullptr) return parse_result(tz_reason::bad_std_offset, text, offset_start);
    }

    bool has_dst = *p != '\0';
    bool rule_less = false;
    const char* dst_name = nullptr;
    std::size_t dst_length = 0;
    int dst_offset = std_offset - 3600;
    rule_date start_rule;
    rule_date end_rule;
    if (has_dst) {
        const char* dst_start = p;
        p = scan_name(p, &dst_name, &dst_length);
        if (p == nullptr) return parse_result(tz_reason::unterminated_dst_name, text, dst_start);
        if (*p != ',' && *p != ';' && *p != '\0') {
            const char* offset_start = p;
            p = scan_offset(p, &dst_offset);
            if (p == nullptr) return parse_result(tz_reason::bad_dst_offset, text, offset_start);
            if (*p != ',' && *p != ';' && *p != '\0') {
                return parse_result(tz_reason::junk_after_dst_offset, text, p);
            }
        }
        rule_less = *p == '\0';
    }

    bool defaults_loaded = false;
    if (rule_less) defaults_loaded = load_defaults(context, rules);
    if (has_dst && !defaults_loaded) {
        const char* rule_text = rule_less ? DEFAULT_DST_RULE + 1 : p + 1;
        const char* q = scan_rule(rule_text, &start_rule);
        if (q == nullptr) return parse_result(tz_reason::bad_start_date, text, rule_text);
        if (*q != ',') return parse_result(tz_reason::missing_end_date, text, q);
        const char* end_text = q + 1;
        q = scan_rule(end_text, &end_rule);
        if (q == nullptr) return parse_result(tz_reason::bad_end_date, text, end_text);
        if (*q != '\0') return parse_result(tz_reason::junk_after_end_date, text, q);
        p = q;
    }

    // A daylight part without a name still gets its own (empty) abbreviation.
    std::size_t abbrev_length = has_dst ? std_length + dst_length + 2 : std_length + 1;
    if (abbrev_length > MAX_ABBREV_CHARS + 1) {
        rules->abbrev_length = int(abbrev_length);
        return parse_result(tz_reason::names_too_long, text, p);
    }

    if (!rule_less) {
        if (as_footer) {
            rules->leap_count = 0;
        } else if (!take_kept_leaps(context, rules)) {
            load_defaults(context, rules);
        }
    }
    if (!has_dst) {
        rules->type_count = 1;
        set_type(&rules->types[0], std_offset, 0, 0);
        rules->transition_count = 0;
        rules->default_type = 0;
    } else {
        int dst_abbrev_index = int(std_length) + 1;
        if (defaults_loaded) {
            retime_posixrules(rules, std_offset);
            rules->type_count = 2;
            set_type(&rules->types[0], std_offset, 0, 0);
            set_type(&rules->types[1], dst_offset, 1, dst_abbrev_index);
            rules->default_type = 0;
        } else {
            rules->type_count = 2;
            set_type(&rules->types[0], dst_offset, 1, dst_abbrev_index);
            set_type(&rules->types[1], std_offset, 0, 0);
            expand_rules(rules, start_rule, end_rule, std_offset, dst_offset,
                         as_footer ? footer_first_year : 1970);
        }
    }

    rules->abbrev_length = int(abbrev_length);
    std::memcpy(rules->abbrevs, std_name, std_length);
    rules->abbrevs[std_length] = '\0';
    if (has_dst) {
        std::memcpy(rules->abbrevs + std_length + 1, dst_name, dst_length);
        rules->abbrevs[std_length + 1 + dst_length] = '\0';
    }
    return parse_result(tz_reason::accepted, text, p);
}

// Reports a parse, once its steps (a load of "posixrules") have reported.
tz_parse_result explained_parse(load_context& context, const char* text, zone_rules* rules,
                                int last_ditch, int as_footer, int footer_first_year) {
    int depth = context.depth++;
    tz_parse_result result = parse(context, text, rules, last_ditch, as_footer, footer_first_year);
    // A refusal in the standard part leaves the record as it was, byte for
    // byte; any other outcome has rewritten it. Inside another step (a zone
    // file's footer) the record is only taken apart, and that step indexes
    // what it builds.
    bool rules_untouched = result.reason == tz_reason::unterminated_std_name ||
                           result.reason == tz_reason::missing_std_offset ||
                           result.reason == tz_reason::bad_std_offset;
    if (depth == 0 && !rules_untouched) {
        finish_rule_set(rules, result.reason == tz_reason::accepted);
    }
    --context.depth;
    if (context.events != nullptr) {
        zone_event event{};
        event.kind = zone_event_kind::tz_string;
        event.depth = depth;
        event.text = text;
        event.parse = result;
        context.events(event);
    }
    return result;
}

}  // namespace

// Digits only, leading zeros allowed; null past max (checked digit by digit,
// and before a digit that would carry the value past INT_MAX, so nothing
// overflows whatever max is) or below min.
const char* scan_number(const char* p, int* value, int min, int max) {
    if (p == nullptr || *p < '0' || *p > '9') return nullptr;
    int number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int digit = *p - '0';
        if (number > (INT_MAX - digit) / 10) return nullptr;
        number = number * 10 + digit;
        if (number > max) return nullptr;
    }
    if (number < min) return nullptr;
    *value = number;
    return p;
}

// hh[:mm[:ss]], hours 0-167, minutes 0-59, seconds 0-60
const char* scan_hms(const char* p, int* seconds) {
    int hours;
    p = scan_number(p, &hours, 0, 167);
    if (p == nullptr) return nullptr;
    int total = hours * 3600;
    if (*p == ':') {
        int minutes;
        p = scan_number(p + 1, &minutes, 0, 59);
        if (p == nullptr) return nullptr;
        total += minutes * 60;
        if (*p == ':') {
            int secs;
            p = scan_number(p + 1, &secs, 0, 60);
            if (p == nullptr) return nullptr;
            total += secs;
        }
    }
    *seconds = total;
    return p;
}

// [+|-]hh[:mm[:ss]], positive west of Greenwich
const char* scan_offset(const char* p, int* seconds) {
    if (*p == '-') {
        p = scan_hms(p + 1, seconds);
        if (p != nullptr) *seconds = -*seconds;
        return p;
    }
    if (*p == '+') ++p;
    return scan_hms(p, seconds);
}

// Jn | n | Mm.w.d, then [/[+|-]hh[:mm[:ss]]]. The time may be negative or
// past 24 hours, as zone-file footers write it ("M3.5.0/-1" for 23:00 the
// day before).
const char* scan_rule(const char* p, rule_date* rule) {
    if (*p == 'J') {
        rule->kind = RULE_JULIAN_DAY;
        p = scan_number(p + 1, &rule->day, 1, 365);
    } else if (*p == 'M') {
        rule->kind = RULE_MONTH_WEEK_DAY;
        p = scan_number(p + 1, &rule->month, 1, 12);
        if (p == nullptr || *p != '.') return nullptr;
        p = scan_number(p + 1, &rule->week, 1, 5);
        if (p == nullptr || *p != '.') return nullptr;
        p = scan_number(p + 1, &rule->day, 0, 6);
    } else if (*p >= '0' && *p <= '9') {
        rule->kind = RULE_DAY_OF_YEAR;
        p = scan_number(p, &rule->day, 0, 365);
    } else {
        return nullptr;
    }
    if (p == nullptr) return nullptr;
    if (*p == '/') return scan_offset(p + 1, &rule->time_of_day);
    rule->time_of_day = DEFAULT_TIME_OF_DAY;
    return p;
}

tz_parse_result parse_tz_string(load_context& context, const char* text, zone_rules* rules,
                                int last_ditch) {
    return explained_parse(context, text, rules, last_ditch, 0, 1970);
}

tz_parse_result parse_footer_rule(load_context& context, const char* text, zone_rules* rules,
                                  time_t last_transition) {
    // A year's changes lie at most 365 days, a rule time of 167 hours and an
    // offset of 167 hours after its first day: those of the years that end
    // two weeks or more before the file's last transition all fall at or
    // before it, where the merge drops them. Held at or above the one before
    // as every change is, none of the rest moves when they are left out.
    std::int64_t before_last = std::int64_t(last_transition) - 14 * std::int64_t(SECONDS_PER_DAY);
    int first_year = 1970;
    if (before_last > 0) {
        first_year = int(calendar::civil_from_days(before_last / SECONDS_PER_DAY).year);
    }
    return explained_parse(context, text, rules, 0, 1, first_year);
}

}  // namespace ztime
