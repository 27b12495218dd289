// Arbitrary text as a TZ string, through parse_tz_rule in both forms and
// through tzset, against the fixture zone directory: its "posixrules" has
// leap seconds, its "GMT" too, and some values name its zone files.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "fixture_zones.h"
#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "posix/posix_state.h"
#include "reader/abbreviations.h"
#include "reader/load_context.h"
#include "zone/zone_rules.h"

namespace ztime::fuzz {
namespace {

// The leap seconds of the fixture "posixrules", which every parse takes.
constexpr int FIXTURE_LEAP_COUNT = 5;

bool refused_before_loading(tz_reason reason) {
    return reason == tz_reason::unterminated_std_name || reason == tz_reason::missing_std_offset ||
           reason == tz_reason::bad_std_offset;
}

// A value that would open a file outside the fixture directory (an absolute
// path, a drive letter, a way up) is only parsed: some files block a read.
bool leaves_zone_directory(const char* value) {
    const char* name = value[0] == ':' ? value + 1 : value;
    return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':') ||
           std::strstr(name, "..") != nullptr;
}

void check_parse(const char* text, zone_rules* parsed, tz_parse_result* result) {
    std::memset(parsed, 0x5a, sizeof *parsed);
    zone_rules untouched = *parsed;
    *result = parse_tz_rule_explained(text, parsed, 0);
    FUZZ_CHECK(result->position >= 0 && std::size_t(result->position) <= std::strlen(text));
    if (refused_before_loading(result->reason)) {
        // The standard part is checked before anything is written.
        FUZZ_CHECK(std::memcmp(parsed, &untouched, sizeof untouched) == 0);
    }
    if (result->reason != tz_reason::accepted) return;
    check_rules(*parsed, true, "TZ string");
    FUZZ_CHECK(parsed->leap_count == FIXTURE_LEAP_COUNT);
    FUZZ_CHECK(parsed->type_count == 1 || parsed->type_count == 2);
    if (parsed->type_count == 2) FUZZ_CHECK(parsed->types[0].is_dst != parsed->types[1].is_dst);
    for (int t = 0; t < parsed->type_count; ++t) {
        // The standard name comes first in the text, the daylight name after it.
        const local_time_type& type = parsed->types[t];
        FUZZ_CHECK((type.abbrev_index == 0) == (type.is_dst == 0));
    }

    zone_rules again;
    FUZZ_CHECK(parse_tz_rule(text, &again, 0) == 0);
    FUZZ_CHECK(same_rule_set(*parsed, again));
}

void check_last_ditch(const char* text) {
    zone_rules rules;
    FUZZ_CHECK(parse_tz_rule(text, &rules, 1) == 0);
    check_rules(rules, true, "last-ditch TZ string");
    std::size_t kept = std::strlen(text);
    if (kept > std::size_t(MAX_ABBREV_CHARS)) kept = std::size_t(MAX_ABBREV_CHARS);
    FUZZ_CHECK(rules.type_count == 1 && rules.transition_count == 0);
    FUZZ_CHECK(rules.types[0].utc_offset == 0 && rules.types[0].is_dst == 0);
    FUZZ_CHECK(rules.abbrev_length == int(kept) + 1);
    // The name as the built zone shows it: its first MAX_PUBLISHED_ABBREV
    // bytes (all of the one that tells the user to set the local zone), a
    // byte outside letters, digits and " :+-._" shown as '_'.
    const std::string name(text, kept);
    const bool exempt = name == "Local time zone must be set--see zic manual page";
    const std::size_t shown =
        exempt ? kept : std::min(kept, std::size_t(ztime::MAX_PUBLISHED_ABBREV));
    FUZZ_CHECK(std::strlen(rules.abbrevs) == shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool allowed = std::isalnum(c) || std::strchr(" :+-._", c) != nullptr;
        FUZZ_CHECK(rules.abbrevs[i] == (allowed ? text[i] : '_'));
    }
    FUZZ_CHECK(rules.leap_count == FIXTURE_LEAP_COUNT);
}

void check_selection(const std::string& value, const zone_rules& parsed, tz_reason parse_reason) {
    ztime::putenv("TZ=");
    tzset();
    FUZZ_CHECK(ztime::putenv(("TZ=" + value).c_str()) == 0);
    tzset();
    check_published_zone();
    // Every fixture zone and every parse has ascending times.
    check_rules(local_rules, true, "local_rules after tzset");

    // Which builder tzset took: a zone file first, then the TZ string, then UTC.
    zone_rules from_file;
    const zone_rules* expected = nullptr;
    if (!value.empty() && load_zone_file(value.c_str(), &from_file, 1) == 0) {
        expected = &from_file;
    } else if (!value.empty() && value[0] != ':' && parse_reason == tz_reason::accepted) {
        expected = &parsed;
    }
    if (expected != nullptr) {
        FUZZ_CHECK(local_rules.type_count == expected->type_count);
        FUZZ_CHECK(local_rules.transition_count == expected->transition_count);
        FUZZ_CHECK(std::memcmp(local_rules.transition_times, expected->transition_times,
                               std::size_t(expected->transition_count) *
                                   sizeof expected->transition_times[0]) == 0);
        for (int t = 0; t < expected->type_count; ++t) {
            FUZZ_CHECK(local_rules.types[t].utc_offset == expected->types[t].utc_offset);
        }
    } else {
        FUZZ_CHECK(local_rules.type_count == 1 && local_rules.transition_count == 0);
        FUZZ_CHECK(local_rules.types[0].utc_offset == 0);
    }

    const time_t instants[] = {0, 5727599, 5727600, 78796800, 1362898800, 2147483647u, 4294967295u};
    for (time_t instant : instants) {
        tm* reading = localtime(&instant);
        FUZZ_CHECK(reading != nullptr);
        check_reading(*reading, local_rules);
    }
}

}  // namespace

void initialize() {
    install_fixture_zones();
}

void run_one(const std::uint8_t* data, std::size_t size) {
    // The text ends at its first NUL, as the environment would keep it.
    std::string value(reinterpret_cast<const char*>(data), size);
    value.resize(std::strlen(value.c_str()));

    zone_rules parsed;
    tz_parse_result result;
    check_parse(value.c_str(), &parsed, &result);
    check_last_ditch(value.c_str());
    if (!leaves_zone_directory(value.c_str())) check_selection(value, parsed, result.reason);
}

}  // namespace ztime::fuzz
