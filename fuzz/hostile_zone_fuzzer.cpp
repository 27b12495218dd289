// mktime, the civil lookup and the transitions on a hostile zone file
// drawn from the input (fuzz/hostile_input.h: the types and their count,
// the order of the times, the leap records, a footer).
//
// mktime: every call's counted work within its budget, with no more past it
// than a call does between two looks at its count (mktime/search_steps.h:
// the count is what bounds a call's time); a found instant reads as the
// record it rewrote; and where the file has few enough types for the
// literal algorithm to answer at once (8), the literal's answer: the
// instant, every field and tzname.
//
// The lookup and the transitions, against to_local: walked from the start
// and from the end the transitions are one list, in order, each a change of
// what to_local reads there, and none is missed; the lookup of the reading
// of each asked instant, and of the instants on both sides of the
// transition after it, names that instant, its other instants read the
// same, and a reading one second on that no instant has is a jump that
// lies between its instants.
//
// Input: the file; four readings for mktime, each a mode byte (even: six
// int32 fields from tm_sec on; odd: a uint32 instant read under the zone,
// then an int32 added to its seconds) and a flag byte (-1 to 2); then up to
// eight instants (uint32 each) for the lookup.
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "fuzz_checks.h"
#include "fuzz_entry.h"
#include "fuzz_input.h"
#include "hostile_input.h"
#include "mktime/search_steps.h"
#include "support/literal_mktime.h"
#include "values/zone_value.h"
#include "zone/local_reading.h"

namespace ztime::fuzz {
namespace {

constexpr time_t LAST = 4294967295u;

// A call looks at its count at least once a row of a hunt (255 probes and
// their lookups without the table) and once a bisection.
constexpr long PAST_THE_BUDGET = 255 * 11 + 36 * 11;

char STANDARD_BEFORE[] = "(standard before)";
char DAYLIGHT_BEFORE[] = "(daylight before)";

// Every field, the name by address.
bool same_record(const tm& a, const tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
           a.tm_zone_name == b.tm_zone_name && a.tm_utc_offset == b.tm_utc_offset;
}

tm reading_from(input_reader& input, const zone_rules& rules) {
    tm wanted{};
    if (input.byte() % 2 == 0) {
        read_tm_fields(input, &wanted, 6);
    } else {
        to_local(rules, input.uint32(), &wanted);
        const std::int64_t seconds = std::int64_t(wanted.tm_sec) + input.int32();
        wanted.tm_sec = int(seconds < INT_MIN ? INT_MIN : seconds > INT_MAX ? INT_MAX : seconds);
    }
    wanted.tm_isdst = int(input.byte() % 4) - 1;
    return wanted;
}

void check_mktime(input_reader& input, const zone& value) {
    const zone_rules& rules = rules_of(value);
    for (int k = 0; k < 4; ++k) {
        const tm wanted = reading_from(input, rules);
        for (bool with_names : {false, true}) {
            tm record = wanted;
            char* names[2] = {STANDARD_BEFORE, DAYLIGHT_BEFORE};
            long work = 0;
            const time_t found = make_instant_counted(
                instant_search{rules, with_names ? names : nullptr}, &record, &work);
            FUZZ_CHECK(work <= CALL_WORK_BUDGET + PAST_THE_BUDGET);
            if (found != MKTIME_FAILURE) {
                tm reading{};
                to_local(rules, found, &reading);
                FUZZ_CHECK(same_record(reading, record));
            }
            if (!with_names || rules.type_count > 8) continue;
            tm literal_record = wanted;
            char* literal_names[2] = {STANDARD_BEFORE, DAYLIGHT_BEFORE};
            const time_t literal = testing::literal_make_instant(rules, literal_names, &literal_record);
            FUZZ_CHECK(found == literal);
            FUZZ_CHECK(same_record(literal_record, record));
            FUZZ_CHECK(names[0] == literal_names[0] && names[1] == literal_names[1]);
        }
    }
}

bool same_type(const zone_type& a, const zone_type& b) {
    return a.utc_offset == b.utc_offset && a.is_dst == b.is_dst && std::strcmp(a.abbrev, b.abbrev) == 0;
}

bool reads_as(const tm& reading, const zone_type& type) {
    return reading.tm_utc_offset == type.utc_offset && reading.tm_isdst == type.is_dst &&
           std::strcmp(reading.tm_zone_name, type.abbrev) == 0;
}

bool same_fields(const tm& a, const tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

bool in_range(std::int64_t instant) { return instant >= 0 && instant <= std::int64_t(LAST); }

void check_transitions(const zone& value) {
    std::vector<zone_transition> forward;
    std::optional<zone_transition> at_start = value.previous_transition(1);
    if (at_start && at_start->instant == 0) forward.push_back(*at_start);
    for (std::optional<zone_transition> next = value.next_transition(0); next;
         next = value.next_transition(next->instant)) {
        forward.push_back(*next);
        if (next->instant == LAST) break;
        FUZZ_CHECK(forward.size() <= 5000);
    }
    std::vector<zone_transition> back;
    std::optional<zone_transition> at_end = value.next_transition(LAST - 1);
    if (at_end && at_end->instant == LAST) back.push_back(*at_end);
    for (std::optional<zone_transition> previous = value.previous_transition(LAST); previous;
         previous = value.previous_transition(previous->instant)) {
        back.push_back(*previous);
        if (previous->instant == 0) break;
        FUZZ_CHECK(back.size() <= 5000);
    }
    FUZZ_CHECK(forward.size() == back.size());
    for (std::size_t k = 0; k < forward.size(); ++k) {
        const zone_transition& change = forward[k];
        const zone_transition& same = back[back.size() - 1 - k];
        FUZZ_CHECK(change.instant == same.instant && same_type(change.before, same.before) &&
                   same_type(change.after, same.after));
        FUZZ_CHECK(k == 0 || forward[k - 1].instant < change.instant);
        FUZZ_CHECK(!same_type(change.before, change.after));
        FUZZ_CHECK(reads_as(value.to_local(change.instant), change.after));
        if (change.instant > 0) FUZZ_CHECK(reads_as(value.to_local(change.instant - 1), change.before));
    }
}

void check_lookup(const zone& value, time_t t) {
    const tm reading = value.to_local(t);
    if (t > 0) {
        const tm before = value.to_local(t - 1);
        const bool changes = before.tm_utc_offset != reading.tm_utc_offset ||
                             before.tm_isdst != reading.tm_isdst ||
                             std::strcmp(before.tm_zone_name, reading.tm_zone_name) != 0;
        std::optional<zone_transition> last = value.previous_transition(t == LAST ? t : t + 1);
        if (t < LAST) FUZZ_CHECK(changes == (last && last->instant == t));
    }
    const civil_lookup answer = value.lookup(reading);
    FUZZ_CHECK(answer.kind != civil_kind::skipped);
    if (answer.kind == civil_kind::unique) {
        FUZZ_CHECK(answer.pre == t && answer.trans == t && answer.post == t);
        FUZZ_CHECK(reads_as(reading, answer.before));
    } else {
        FUZZ_CHECK(answer.pre < answer.trans && answer.trans <= answer.post);
        FUZZ_CHECK(answer.pre <= std::int64_t(t) && std::int64_t(t) <= answer.post);
        for (std::int64_t other : {answer.pre, answer.post}) {
            if (in_range(other)) FUZZ_CHECK(same_fields(value.to_local(time_t(other)), reading));
        }
    }
    tm later = reading;
    later.tm_sec += 1;
    const civil_lookup next = value.lookup(later);
    if (next.kind == civil_kind::skipped) {
        FUZZ_CHECK(next.post <= next.trans && next.trans <= next.pre && next.post < next.pre);
        for (std::int64_t other : {next.pre, next.post}) {
            if (in_range(other)) FUZZ_CHECK(!same_fields(value.to_local(time_t(other)), later));
        }
    }
}

}  // namespace

void initialize() {}

void run_one(const std::uint8_t* data, std::size_t size) {
    input_reader input(data, size);
    static zone value;
    if (!load_hostile_file(input, &value)) return;
    check_mktime(input, value);
    check_transitions(value);
    for (int k = 0; k < 8; ++k) {
        const time_t t = input.uint32();
        check_lookup(value, t);
        if (t > 0) check_lookup(value, t - 1);
        std::optional<zone_transition> next = value.next_transition(t);
        if (next) {
            check_lookup(value, next->instant);
            check_lookup(value, next->instant - 1);
        }
    }
}

}  // namespace ztime::fuzz
