// Rule sets built by hand, straight into a zone_rules record, for the
// conversion tests: no file, no TZ string, nothing the reader could change.
#ifndef ZTIME_TESTS_SUPPORT_RULE_SET_H
#define ZTIME_TESTS_SUPPORT_RULE_SET_H

#include <memory>
#include <vector>

#include "reader/load_context.h"
#include "zone/zone_rules.h"

namespace ztime::testing {

struct rule_type {
    int utc_offset;
    int is_dst;
    const char* abbrev;
};

struct rule_transition {
    ztime::time_t time;
    int type;
};

struct rule_set_description {
    std::vector<rule_type> types;
    std::vector<rule_transition> transitions;
    std::vector<ztime::leap_record> leaps;
    int default_type = 0;
};

// Clears every byte of rules, then fills it from the description; the
// abbreviations are packed in type order, each with its NUL, and the
// transition index is built last, as every builder of the engine does.
void build_rule_set(const rule_set_description& zone, ztime::zone_rules* rules);

// Builds into local_rules, publishes tzname as tzset would, and marks the
// zone current, so that localtime and mktime keep it until TZ is changed
// through ztime::putenv or ztime::tzset is called.
void install_local_rules(const rule_set_description& zone);

// EST (-18000) and EDT (-14400, daylight), EST before 2013-03-10 07:00:00
// UTC (1362898800), EDT from then to 2013-11-03 06:00:00 UTC (1383458400),
// EST after.
rule_set_description new_york_2013();

// One type, offset 0, abbreviation "UTC", the given leap records.
rule_set_description utc_with_leaps(std::vector<ztime::leap_record> leaps);

// A record whose every byte is 0xA5, so that a field the decoder should have
// written and did not shows.
std::unique_ptr<ztime::zone_rules> dirty_rules();

// Decodes image from a heap block of exactly its length, so that the
// sanitizers see any read past its end.
ztime::zone_load_result decode_exact(const std::vector<unsigned char>& image,
                                     ztime::zone_rules* rules, int want_footer);

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_RULE_SET_H
