/*
 * Turns short zone descriptions into the engine's own zone_rules records, and supplies ready
 * descriptions and buffers for the tests. A description goes through build_rule_set, either into a
 * caller's record or, by way of install_local_rules, into the global local_rules along with the
 * state that marks it current. That state is shared by the whole process, so a later install
 * replaces an earlier one.
 */
#include "helpers/rule_set.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/environment.h"
#include "posix/posix_state.h"
#include "zone/transition_index.h"

namespace ztime::testing {

void build_rule_set(const rule_set_description& zone, ztime::zone_rules* rules) {
    // The counts are checked before the record is touched, so a refusal here leaves rules as it
    // was; at least one type is required.
    if (zone.types.empty() || zone.types.size() > std::size_t(ztime::MAX_TYPES) ||
        zone.transitions.size() > std::size_t(ztime::MAX_TRANSITIONS) ||
        zone.leaps.size() > std::size_t(ztime::MAX_LEAPS)) {
        throw std::invalid_argument("rule set beyond the record's limits");
    }
    std::memset(rules, 0, sizeof *rules);
    rules->type_count = int(zone.types.size());
    int abbrev_length = 0;
    for (std::size_t t = 0; t < zone.types.size(); ++t) {
        const rule_type& type = zone.types[t];
        const std::size_t length = std::strlen(type.abbrev) + 1;
        if (abbrev_length + length > sizeof rules->abbrevs) {
            throw std::invalid_argument("abbreviations do not fit");
        }
        std::memcpy(rules->abbrevs + abbrev_length, type.abbrev, length);
        // abbrev_length is still the start of this name here: EST and EDT get 0 and 4, and the
        // total ends at 8, NULs counted.
        rules->types[t] = ztime::local_time_type{type.utc_offset, type.is_dst, abbrev_length, 0, 0};
        abbrev_length += int(length);
    }
    rules->abbrev_length = abbrev_length;
    rules->transition_count = int(zone.transitions.size());
    for (std::size_t k = 0; k < zone.transitions.size(); ++k) {
        rules->transition_times[k] = zone.transitions[k].time;
        rules->transition_types[k] = static_cast<unsigned char>(zone.transitions[k].type);
    }
    rules->leap_count = int(zone.leaps.size());
    for (std::size_t i = 0; i < zone.leaps.size(); ++i) rules->leaps[i] = zone.leaps[i];
    rules->default_type = zone.default_type;
    ztime::index_transitions(rules);
}

void install_local_rules(const rule_set_description& zone) {
    build_rule_set(zone, &ztime::local_rules);
    ztime::publish_zone_names();
    // No TZ value equals this text, so the next full tzset rebuilds.
    std::strcpy(ztime::tz_value_cache, "(rules made by hand)");
    ztime::local_source = 1;
    // With the seen count equal to the current one, a change counted after this point makes the
    // two differ.
    ztime::env_change_seen = ztime::env_change_count.load();
}

rule_set_description new_york_2013() {
    rule_set_description zone;
    zone.types = {{-18000, 0, "EST"}, {-14400, 1, "EDT"}};
    // The second number is an index into types: at 1362898800 the clock goes from 02:00 EST to
    // 03:00 EDT.
    zone.transitions = {{1362898800, 1}, {1383458400, 0}};
    zone.default_type = 0;
    return zone;
}

rule_set_description utc_with_leaps(std::vector<ztime::leap_record> leaps) {
    rule_set_description zone;
    zone.types = {{0, 0, "UTC"}};
    zone.leaps = std::move(leaps);
    return zone;
}

std::unique_ptr<ztime::zone_rules> dirty_rules() {
    auto rules = std::make_unique<ztime::zone_rules>();
    std::memset(rules.get(), 0xA5, sizeof *rules);
    return rules;
}

ztime::zone_load_result decode_exact(const std::vector<unsigned char>& image,
                                     ztime::zone_rules* rules, int want_footer) {
    std::unique_ptr<unsigned char[]> exact(new unsigned char[image.size()]);
    // data() of an empty vector may be null, which memcpy must not be given even for length 0.
    if (!image.empty()) std::memcpy(exact.get(), image.data(), image.size());
    return ztime::load_zone_image(exact.get(), image.size(), rules, want_footer);
}

}  // namespace ztime::testing
