// A zone value's civil lookup, its choices, the names of its kinds and its
// transitions: the core's answers (zone/civil_lookup.h) with the types as a
// zone value shows them.
#include "values/zone_value.h"
#include "zone/civil_lookup.h"
#include "zone/local_reading.h"

namespace ztime {

// The ztime:: below is needed: inside the class, the plain name would find the members and not the
// free function.
tm zone::to_local(time_t instant) const {
    tm result{};
    ztime::to_local(rules_of(*this), instant, &result);
    return result;
}

civil_lookup zone::lookup(const tm& reading) const {
    // The reading's seconds are passed separately as well as within the total, so the lookup can
    // still see the tm_sec that was given.
    civil_answer answer = look_up_civil(rules_of(*this), civil_seconds(reading), reading.tm_sec);
    civil_lookup result{};
    switch (answer.kind) {
        case civil_answer_kind::unique: result.kind = civil_kind::unique; break;
        case civil_answer_kind::skipped: result.kind = civil_kind::skipped; break;
        case civil_answer_kind::repeated: result.kind = civil_kind::repeated; break;
    }
    result.pre = answer.pre;
    result.trans = answer.trans;
    result.post = answer.post;
    // The core answers with type indexes; type() turns them into the values callers see, and an
    // index out of range would become an empty type rather than a read past the table.
    result.before = type(answer.type_before);
    result.after = type(answer.type_after);
    return result;
}

// Runs the same lookup as zone::lookup, then applies the choice to its answer. Callers must test
// the optional, as it is empty when the choice yields no instant.
std::optional<time_t> zone::choose_instant(const tm& reading, civil_choice choice) const {
    return chosen_instant(look_up_civil(rules_of(*this), civil_seconds(reading), reading.tm_sec), choice);
}

// Kept for one release, for programs built against the old name.
std::optional<time_t> zone::to_instant(const tm& reading, civil_choice choice) const {
    return choose_instant(reading, choice);
}

const char* civil_kind_name(civil_kind kind) {
    switch (kind) {
        case civil_kind::unique: return "unique";
        case civil_kind::skipped: return "skipped";
        case civil_kind::repeated: return "repeated";
    }
    // Reached by a value cast from outside the enumeration.
    return "unknown";
}

std::optional<zone_transition> zone::next_transition(time_t instant) const {
    transition_answer found{};
    // When the search finds nothing, found holds no answer, so it is not read.
    if (!ztime::next_transition(rules_of(*this), instant, &found)) return std::nullopt;
    return zone_transition{found.instant, type(found.type_before), type(found.type_after)};
}

std::optional<zone_transition> zone::previous_transition(time_t instant) const {
    transition_answer found{};
    if (!ztime::previous_transition(rules_of(*this), instant, &found)) return std::nullopt;
    return zone_transition{found.instant, type(found.type_before), type(found.type_after)};
}

}  // namespace ztime
