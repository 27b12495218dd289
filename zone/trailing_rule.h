// The trailing rule of a held rule set (zone/held_rules.h): found in a
// record's transitions, and the changes it makes, year by year.
#ifndef ZTIME_ZONE_TRAILING_RULE_H
#define ZTIME_ZONE_TRAILING_RULE_H

#include <cstdint>

#include "zone/held_rules.h"
#include "zone/zone_rules.h"

namespace ztime {

// The clock each slot's change is given on, in the POSIX sense (seconds
// west): the other slot's type's. Early and late types of a slot share
// their offset, so one clock serves both.
struct rule_clocks {
    int offsets[2];
};

// From the UTC offsets (east) of the slots' types.
inline rule_clocks clocks_from_offsets(int slot0_utc_offset, int slot1_utc_offset) {
    return rule_clocks{{-slot1_utc_offset, -slot0_utc_offset}};
}

// The rule found at the end of a record's transitions: it regenerates the
// transitions from first_position on, the changes of first_year onwards.
struct found_rule {
    held_rule rule;
    int first_year;
    int first_position;
};

// From the end of rules' transitions, the longest run that a rule pair
// regenerates exactly through 2106, every change compared; false when the
// times do not ascend or no run is worth the rule's bytes.
bool find_trailing_rule(const zone_rules& rules, found_rule* found);

// The changes the rule speaks for, in order, from first_year: each the
// instant and the type it brings.
class rule_change_walk {
public:
    rule_change_walk(const held_rule& rule, rule_clocks clocks, int first_year);
    // The next change; false after the last one in the range.
    bool next(time_t* instant, int* type_index);

private:
    const held_rule& rule_;
    rule_date dates_[2];
    rule_clocks clocks_;
    int year_;
    int year_weekday_;  // of the year's first day, 0 Sunday
    std::int64_t year_start_;
    std::int64_t pending_[2];
    int pending_slots_[2];
    int pending_count_;
    int pending_next_;
};

// The type in force at instant, at or after the rule's first change.
int trailing_rule_type_at(const held_rule& rule, rule_clocks clocks, int first_year,
                          time_t instant);

}  // namespace ztime

#endif  // ZTIME_ZONE_TRAILING_RULE_H
