// TZ strings: the scanners of their grammar and the parser that turns a
// whole string (or a zone file's footer) into a rule set. The rule dates
// they name, and the instant of each in a year, are zone/rule_dates.h's.
#ifndef ZTIME_READER_TZ_RULE_H
#define ZTIME_READER_TZ_RULE_H

#include "reader/load_context.h"
#include "zone/rule_dates.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

extern const char DEFAULT_DST_RULE[];  // ",M4.1.0,M10.5.0"

const char* scan_number(const char* p, int* value, int min, int max);
const char* scan_hms(const char* p, int* seconds);
const char* scan_offset(const char* p, int* seconds);
const char* scan_rule(const char* p, rule_date* rule);

// A rule's instant counted from the start of its year, for each kind of
// year: leap or not, and the weekday of its first day (0 Sunday). Fourteen
// entries serve every year from 1 on, as rule_instant gives them; rule from
// scan_rule, so a month's rule day lies within its first five weeks.
void tabulate_rule(const rule_date& rule, int offset, std::int64_t from_year_start[2][7]);

// A TZ string into rules ("posixrules" read through the context's
// load_file when the string needs it), finished as every builder finishes
// one (finish_rule_set) at the outermost step. With last_ditch the whole
// text is a standard-time name at offset 0.
tz_parse_result parse_tz_string(load_context& context, const char* text, zone_rules* rules,
                              int last_ditch);

// A zone file's footer, for a merge that keeps only its transitions after
// last_transition: the same rules after it as parse_tz_string gives, from
// fewer years, and no load of "posixrules" unless the daylight part has no
// rules. leap_count is 0 then and default_type may differ: the merge takes
// neither.
tz_parse_result parse_footer_rule(load_context& context, const char* text, zone_rules* rules,
                                  time_t last_transition);

}  // namespace ztime

#endif  // ZTIME_READER_TZ_RULE_H
