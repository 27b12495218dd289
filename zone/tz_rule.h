// TZ strings: the scanners of their grammar, the instant of a rule's date,
// and the parser that turns a whole string (or a zone file's footer) into a
// rule set.
#ifndef ZTIME_ZONE_TZ_RULE_H
#define ZTIME_ZONE_TZ_RULE_H

#include <cstddef>

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

struct load_context;

// What the TZ-string parser refused, and at which character.
enum class tz_reason {
    accepted,
    unterminated_std_name,  // '<' with no closing '>'
    missing_std_offset,     // the text ends right after the standard name
    bad_std_offset,
    unterminated_dst_name,
    bad_dst_offset,
    junk_after_dst_offset,  // neither the end, ',' nor ';'
    bad_start_date,
    missing_end_date,       // the start date is not followed by ','
    bad_end_date,
    junk_after_end_date,
    names_too_long,         // the two names need more than 51 bytes
};

struct tz_parse_result {
    tz_reason reason;
    std::ptrdiff_t position;  // index into the text where the parse stopped
};

// ---- TZ strings -----------------------------------------------------------

enum rule_kind { RULE_JULIAN_DAY = 0, RULE_DAY_OF_YEAR = 1, RULE_MONTH_WEEK_DAY = 2 };

struct rule_date {
    int kind;
    int day;          // n of Jn or n; the weekday d of Mm.w.d
    int week;         // w of Mm.w.d, 5 for the last
    int month;        // m of Mm.w.d
    int time_of_day;  // seconds from local midnight, -167 to 167 hours; 7200 when not given
};

extern const char DEFAULT_DST_RULE[];  // ",M4.1.0,M10.5.0"

const char* scan_number(const char* p, int* value, int min, int max);
const char* scan_hms(const char* p, int* seconds);
const char* scan_offset(const char* p, int* seconds);
const char* scan_rule(const char* p, rule_date* rule);
time_t rule_instant(time_t year_start, int year, const rule_date& rule,
                    int offset);

// A TZ string into rules ("posixrules" read through the context when the
// string needs it). With last_ditch the whole text is a standard-time name
// at offset 0.
tz_parse_result parse_tz_rule(load_context& context, const char* text, zone_rules* rules,
                              int last_ditch);

// A zone file's footer, for a merge that keeps only its transitions after
// last_transition: the same rules after it as parse_tz_rule gives, from
// fewer years, and no load of "posixrules" unless the daylight part has no
// rules. leap_count is 0 then and default_type may differ: the merge takes
// neither.
tz_parse_result parse_footer_rule(load_context& context, const char* text, zone_rules* rules,
                                  time_t last_transition);

}  // namespace ztime

#endif  // ZTIME_ZONE_TZ_RULE_H
