// tzset: which zone is local time, and the abbreviations it publishes.
#include <cstring>

#include "platform/environment.h"
#include "zone/engine.h"

namespace ztime {

zone_rules local_rules;
zone_rules utc_rules;
char placeholder_abbrev[4] = "   ";
char* tzname[2] = {placeholder_abbrev, placeholder_abbrev};
char tz_value_cache[TZ_CACHE_SIZE];
int local_source = 0;
int env_change_seen = 0;
zone_event_sink zone_events = nullptr;

namespace {

constexpr char UTC_NAME[] = "GMT";
// The one abbreviation that is never cut: the text of a zone file that
// tells the user to set the local zone.
constexpr char EXEMPT_ABBREV[] = "Local time zone must be set--see zic manual page";
constexpr char REPLACEMENT_CHARACTER = '_';

void report(zone_event_kind kind, const char* text) {
    if (zone_events == nullptr) return;
    zone_event event{};
    event.kind = kind;
    event.text = text;
    zone_events(event);
}

char fold_case(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equal_apart_from_case(const char* first, const char* second) {
    for (; *first != '\0' && *second != '\0'; ++first, ++second) {
        if (fold_case(*first) != fold_case(*second)) return false;
    }
    return *first == *second;
}

bool allowed_in_abbrev(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == ' ' || c == ':' || c == '+' || c == '-' || c == '.' || c == '_';
}

// UTC for an empty TZ, built without reading any file.
void build_empty_value_utc(zone_rules* rules) {
    rules->leap_count = 0;
    rules->transition_count = 0;
    rules->type_count = 1;
    rules->types[0] = local_time_type{0, 0, 0, 0, 0};
    std::memcpy(rules->abbrevs, UTC_NAME, sizeof UTC_NAME);
    rules->abbrev_length = sizeof UTC_NAME;
    rules->default_type = 0;
}

void fall_back_to_utc(const char* value) {
    report(zone_event_kind::utc_fallback, value);
    load_utc_rules(&local_rules);
}

// Steps 2 on of zone selection; use_shortcut adds the counter comparison.
void select_zone(bool use_shortcut) {
    if (use_shortcut && local_source == 1 && env_change_count == env_change_seen) return;
    env_change_seen = env_change_count;
    const char* value = ztime::getenv("TZ");

    if (local_source == 0 && value == nullptr) {
        report(zone_event_kind::default_zone, nullptr);
        select_default_zone();
        local_source = 1;
        return;
    }
    if (local_source == 1) {
        // With TZ removed the zone in force stays, whatever it was built from.
        if (value == nullptr) {
            report(zone_event_kind::unchanged_unset, nullptr);
            return;
        }
        if (equal_apart_from_case(value, tz_value_cache)) {
            report(zone_event_kind::cached, value);
            return;
        }
    }

    std::size_t length = std::strlen(value);
    if (length < TZ_CACHE_SIZE) {
        std::memcpy(tz_value_cache, value, length + 1);
        local_source = 1;
    } else {
        // Too long to cache: every selection rebuilds from it.
        local_source = 0;
    }

    if (length == 0) {
        report(zone_event_kind::empty_value, value);
        build_empty_value_utc(&local_rules);
    } else if (load_zone_file(value, &local_rules, 1) != 0) {
        // A value that begins with ':' names a zone file, never a TZ string.
        if (value[0] == ':' || parse_tz_rule(value, &local_rules, 0) != 0) {
            fall_back_to_utc(value);
        }
    }
    publish_zone_names();
}

}  // namespace

void tzset() { select_zone(false); }

void tzset_if_changed() { select_zone(true); }

void select_default_zone() {
    if (load_zone_file(nullptr, &local_rules, 1) != 0) fall_back_to_utc(nullptr);
    publish_zone_names();
}

void load_utc_rules(zone_rules* rules) {
    if (load_zone_file(UTC_NAME, rules, 1) != 0) parse_tz_rule(UTC_NAME, rules, 1);
}

void publish_zone_names() {
    zone_rules& rules = local_rules;
    tzname[0] = placeholder_abbrev;
    tzname[1] = placeholder_abbrev;
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        tzname[type.is_dst] = rules.abbrevs + type.abbrev_index;
    }
    // Each entry ends up naming the type of its kind that the last
    // transition to that kind brings in.
    for (int k = 0; k < rules.transition_count; ++k) {
        const local_time_type& type = rules.types[rules.transition_types[k]];
        tzname[type.is_dst] = rules.abbrevs + type.abbrev_index;
    }

    for (int i = 0; i < rules.abbrev_length; ++i) {
        unsigned char c = static_cast<unsigned char>(rules.abbrevs[i]);
        if (c != '\0' && !allowed_in_abbrev(c)) rules.abbrevs[i] = REPLACEMENT_CHARACTER;
    }
    for (int t = 0; t < rules.type_count; ++t) {
        char* abbrev = rules.abbrevs + rules.types[t].abbrev_index;
        if (std::strlen(abbrev) > std::size_t(MAX_PUBLISHED_ABBREV) &&
            std::strcmp(abbrev, EXEMPT_ABBREV) != 0) {
            abbrev[MAX_PUBLISHED_ABBREV] = '\0';
        }
    }
}

}  // namespace ztime
