// Property checks shared by the fuzz targets. A violated property prints
// what broke and aborts, which libFuzzer reports as a crash with the input.
#ifndef ZTIME_FUZZ_FUZZ_CHECKS_H
#define ZTIME_FUZZ_FUZZ_CHECKS_H

#include <cstdint>

#include "zone/zone_rules.h"

#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::ztime::fuzz::fail(__FILE__, __LINE__, #condition))

namespace ztime::fuzz {

[[noreturn]] void fail(const char* file, int line, const char* what);

// The invariants every built rule set satisfies; context names the build.
void check_rules(const zone_rules& rules, bool times_ascend, const char* context);

// The fields a conversion reads, compared: counts, transitions, types, the
// abbreviation bytes in use and each type's abbreviation, leaps, default type.
bool same_rule_set(const zone_rules& first, const zone_rules& second);

// After a selection: local_rules holds, tzname points at the placeholder
// or at the kept text of one of its abbreviations (posix/kept_names.h), and
// publication has cleaned them (allowed characters only, at most 16 unless
// part of the one exempt text).
void check_published_zone();

// A reading of an instant by the POSIX face under local_rules: every field
// in range, the weekday and day of the year those of the date, the offset
// that of one of its types and the zone name that type's kept text.
void check_reading(const tm& reading, const zone_rules& rules);

// A name as the POSIX face hands it out: the kept text of an abbreviation
// inside local_rules, any other name as it is (the literal search writes
// names inside the rule set, the face their kept texts).
const char* as_published(const char* name);

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12), and back.
std::int64_t days_from_civil(std::int64_t year, int month, int day);
struct civil_date {
    std::int64_t year;
    int month;  // 1-12
    int day;
};
civil_date civil_from_days(std::int64_t days);

}  // namespace ztime::fuzz

#endif  // ZTIME_FUZZ_FUZZ_CHECKS_H
