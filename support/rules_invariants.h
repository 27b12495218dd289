// What every rule set that a builder reports as built must satisfy: the
// conversions index with its counts and type numbers without checking them.
// Header-only and free of the test framework, so fuzz targets use it too.
#ifndef ZTIME_TESTS_SUPPORT_RULES_INVARIANTS_H
#define ZTIME_TESTS_SUPPORT_RULES_INVARIANTS_H

#include <cstring>

#include "zone/zone_rules.h"

namespace ztime::testing {

// Null when rules holds, else the broken invariant. times_ascend 0 skips the
// order of transition_times: a zone file's times are taken as written, so a
// file whose version-1 times do not ascend as signed values may load with
// times out of order.
inline const char* rules_invariant_violation(const zone_rules& rules, bool times_ascend = true) {
    if (rules.leap_count < 0 || rules.leap_count > MAX_LEAPS) return "leap_count out of range";
    if (rules.transition_count < 0 || rules.transition_count > MAX_TRANSITIONS) {
        return "transition_count out of range";
    }
    if (rules.type_count < 1 || rules.type_count > MAX_TYPES) return "type_count out of range";
    // The TZ-string parser counts the NUL after the last name, so a full
    // record uses one byte more than a zone file may bring.
    if (rules.abbrev_length < 0 || rules.abbrev_length > MAX_ABBREV_CHARS + 1) {
        return "abbrev_length out of range";
    }
    if (rules.default_type < 0 || rules.default_type >= rules.type_count) {
        return "default_type not below type_count";
    }
    for (int k = 0; k < rules.transition_count; ++k) {
        if (rules.transition_types[k] >= rules.type_count) {
            return "transition type not below type_count";
        }
    }
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        if (type.is_dst != 0 && type.is_dst != 1) return "is_dst neither 0 nor 1";
        if (type.is_std != 0 && type.is_std != 1) return "is_std neither 0 nor 1";
        if (type.is_ut != 0 && type.is_ut != 1) return "is_ut neither 0 nor 1";
        if (type.abbrev_index < 0 || type.abbrev_index > MAX_ABBREV_CHARS) {
            return "abbrev_index outside abbrevs";
        }
        std::size_t room = sizeof rules.abbrevs - std::size_t(type.abbrev_index);
        if (std::memchr(rules.abbrevs + type.abbrev_index, '\0', room) == nullptr) {
            return "abbreviation not NUL-terminated inside abbrevs";
        }
    }
    if (times_ascend) {
        for (int k = 1; k < rules.transition_count; ++k) {
            if (rules.transition_times[k] < rules.transition_times[k - 1]) {
                return "transition_times not ascending";
            }
        }
    }
    return nullptr;
}

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_SUPPORT_RULES_INVARIANTS_H
