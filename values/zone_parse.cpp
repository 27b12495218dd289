// The zone-value face's readers: the parsers' readings (parse/) given
// their instants under a zone value, the RFC 9557 bracket's zone loaded and
// checked, and fixed offsets read the ISO way.
#include <cerrno>
#include <cstring>

#include "parse/scan.h"
#include "parse/words.h"
#include "reader/tz_rule.h"
#include "reader/zone_file.h"
#include "values/zone_value.h"
#include "zone/civil_lookup.h"
#include "zone/local_reading.h"

namespace ztime {

namespace {

// An enumeration can hold a value cast from any integer, so callers' choices are tested before
// they steer a lookup.
bool is_choice(civil_choice choice) {
    return choice == civil_choice::compatible || choice == civil_choice::earlier ||
           choice == civil_choice::later || choice == civil_choice::reject;
}

// Takes a view, which need not end in a NUL, and a C string, which must. Testing b[i] for its end
// inside the loop stops a longer view from reading past b, and the last test stops "UT" from
// equalling "UTC".
bool equal_ignoring_case(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || lower_case(a[i]) != lower_case(b[i])) return false;
    }
    return b[i] == '\0';
}

// The local reading taken by choice, with the offset in force at the
// instant chosen.
void choose(const zone_rules& rules, text_reading* reading, civil_choice choice) {
    // This test comes first, so that a bad choice is reported as such and not as a fault of the
    // time text.
    if (!is_choice(choice)) {
        *reading = refused(parse_reason::bad_choice, 0);
        return;
    }
    // Uses the date and time as written; any offset already in the fields plays no part in the
    // lookup.
    const civil_answer answer = look_up_civil(rules, local_seconds_of(reading->fields));
    const std::optional<time_t> chosen = chosen_instant(answer, choice);
    if (!chosen) {
        // Only reject refuses a gap or a fold; every other choice gives an
        // instant there, which then lies outside the range.
        reading->reason = parse_reason::instant_out_of_range;
        if (choice == civil_choice::reject && answer.kind == civil_answer_kind::skipped) {
            reading->reason = parse_reason::skipped_time;
        } else if (choice == civil_choice::reject && answer.kind == civil_answer_kind::repeated) {
            reading->reason = parse_reason::repeated_time;
        }
        reading->position = 0;
        return;
    }
    // The instant is converted back to learn which offset and daylight flag hold there. Those two
    // fields are copied, while the date and time stay as the text gave them.
    tm local{};
    to_local(rules, *chosen, &local);
    reading->has_instant = true;
    reading->instant = *chosen;
    reading->fields.tm_utc_offset = local.tm_utc_offset;
    reading->fields.tm_isdst = local.tm_isdst;
}

// %Z: the one offset of the zone's types of that abbreviation.
void resolve_abbreviation(const zone_rules& rules, std::string_view text,
                          text_reading* reading) {
    const std::string_view abbreviation = reading->abbreviation;
    // The abbreviation must be a view into text itself, since its position is found by subtracting
    // the two pointers.
    const std::int32_t at = std::int32_t(abbreviation.data() - text.data());
    int matches = 0;
    int offset = 0;
    int is_dst = -1;
    for (int i = 0; i < rules.type_count; ++i) {
        const local_time_type& type = rules.types[i];
        if (!equal_ignoring_case(abbreviation, rules.abbrevs + type.abbrev_index)) continue;
        // Several types may share an abbreviation as long as their offsets agree. With one "IST"
        // at 3600 and another at 7200 the text could mean either, so it is refused at the
        // abbreviation.
        if (matches > 0 && type.utc_offset != offset) {
            *reading = refused(parse_reason::ambiguous_abbreviation, at);
            return;
        }
        // When matching types disagree on daylight time, the flag becomes -1, unknown. Flags 0
        // then 1 give -1, and a third match cannot undo it, because -1 differs from both 0 and 1.
        is_dst = matches > 0 && is_dst != type.is_dst ? -1 : type.is_dst;
        offset = type.utc_offset;
        ++matches;
    }
    if (matches == 0) {
        // The three universal names work in any zone, with offset still 0 from above. They are
        // tried after the zone's own types, so a zone that has a "GMT" type uses that type's
        // offset.
        if (!equal_ignoring_case(abbreviation, "UTC") && !equal_ignoring_case(abbreviation, "GMT") &&
            !equal_ignoring_case(abbreviation, "Z")) {
            *reading = refused(parse_reason::unknown_abbreviation, at);
            return;
        }
        is_dst = 0;
    }
    reading->has_offset = true;
    reading->fields.tm_isdst = is_dst;
    // Must follow the loop, as it needs the one offset that all matches agreed on.
    set_instant_from_offset(reading, local_seconds_of(reading->fields), offset, 0);
}

// A zone of one type at offset seconds east, named name (cut to nothing
// when it does not fit).
zone_result load_fixed_offset(zone& value, int seconds, std::string_view name) {
    // The offset is turned into a TZ rule and parsed like any other, so the zone's rule set is
    // filled by the same reader as other TZ strings.
    char rule[FIXED_OFFSET_RULE_SIZE];
    fixed_offset_rule(seconds, rule);
    // No "posixrules": a fixed offset takes none of its leap records.
    zone_directory_text no_directory{};
    load_context context = make_load_context(&no_directory, nullptr);
    context.load_file = nullptr;
    zone_rules* rules = &rules_of(value);
    rules->start_moved = 0;
    const tz_parse_result parsed = parse_tz_string(context, rule, rules, 0);
    zone_result result{};
    if (parsed.reason != tz_reason::accepted) {
        // Never for the rules written above; UTC, as any failed load leaves it.
        parse_tz_string(context, "UTC0", rules, 0);
        result.status = zone_status::tz_string_refused;
    }
    char kept[ZONE_NAME_SIZE];
    // A name that is too long is dropped whole rather than cut, since a shortened name could be
    // that of something else. ZONE_NAME_SIZE - 1 characters is the longest that stays.
    const std::size_t length = name.size() < ZONE_NAME_SIZE ? name.size() : 0;
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (length > 0) std::memcpy(kept, name.data(), length);
    kept[length] = '\0';
    // A NUL inside the view would cut the name short for readers of the C string, so such a name
    // is dropped too.
    if (std::memchr(kept, '\0', length) != nullptr) kept[0] = '\0';
    set_zone_name(value, kept);
    return result;
}

}  // namespace

// On success the zone is named by the text as given. On refusal it becomes UTC, and the result
// tells where the scan stopped, so the zone is usable either way.
zone_result zone::load_offset(std::string_view text) {
    int seconds = 0;
    std::int32_t position = 0;
    if (!scan_offset_value(text, &seconds, &position)) {
        load_fixed_offset(*this, 0, "UTC");
        zone_result result{};
        result.status = zone_status::offset_refused;
        result.position = position;
        result.file_status = zone_status::offset_refused;
        return result;
    }
    return load_fixed_offset(*this, seconds, text);
}

text_reading read_time(std::string_view format, std::string_view text) {
    return read_formatted(format, text);
}

// Settles the instant from what the text itself says first: an instant, then an offset, then an
// abbreviation. The zone and choice decide when none of these is there, so an invalid choice is
// noticed just in that last case.
text_reading parse_time(const zone& local_zone, std::string_view format, std::string_view text,
                        civil_choice choice) {
    const zone_rules& rules = rules_of(local_zone);
    text_reading reading = read_formatted(format, text);
    if (!reading) return reading;
    if (reading.has_instant) {
        if (!reading.has_offset) {
            // %s: the fields are the zone's reading of it.
            to_local(rules, reading.instant, &reading.fields);
            // The reading goes back without a zone name, whatever the conversion put there.
            reading.fields.tm_zone_name = nullptr;
        }
        return reading;
    }
    if (reading.has_offset) return reading;  // an offset whose instant lies outside
    if (!reading.abbreviation.empty()) {
        resolve_abbreviation(rules, text, &reading);
        return reading;
    }
    choose(rules, &reading, choice);
    return reading;
}

text_reading parse_iso8601(const zone& local_zone, std::string_view text, civil_choice choice) {
    text_reading reading = read_iso_text(text, false, nullptr);
    // With an offset in the text the instant does not depend on the zone, so the choice is neither
    // used nor checked.
    if (reading && !reading.has_offset) choose(rules_of(local_zone), &reading, choice);
    return reading;
}

text_reading parse_rfc3339(std::string_view text) { return read_iso_text(text, true, nullptr); }

// Fills two results: the reading, and bracket_zone with the zone in which to show it. A refused
// choice or a refused text returns before bracket_zone is touched; after that it is loaded, and a
// zone that cannot be loaded leaves it at UTC.
text_reading parse_rfc9557(std::string_view text, zone* bracket_zone, offset_conflict conflict,
                           const char* directory) {
    if (bracket_zone == nullptr ||
        (conflict != offset_conflict::reject && conflict != offset_conflict::use_offset &&
         conflict != offset_conflict::use_zone)) {
        errno = EINVAL;
        return refused(parse_reason::bad_choice, 0);
    }
    iso_suffix suffix{};
    text_reading reading = read_iso_text(text, true, &suffix);
    if (!reading) return reading;
    // Kept before choose can overwrite the field; this is the offset the text wrote, for the
    // comparison below.
    const int offset = reading.fields.tm_utc_offset;
    if (reading.zone_name.empty()) {
        // Without a bracket the zone is fixed at the text's own offset, and the empty view leaves
        // it unnamed.
        load_fixed_offset(*bracket_zone, offset, text.substr(0, 0));
        return reading;
    }
    if (suffix.has_bracket_offset) {
        load_fixed_offset(*bracket_zone, suffix.bracket_offset, reading.zone_name);
    } else if (!bracket_zone->load_file(reading.zone_name, directory != nullptr ? directory : "")) {
        return refused(parse_reason::unknown_zone, suffix.bracket_position);
    }
    const zone_rules& rules = rules_of(*bracket_zone);
    tm local{};
    to_local(rules, reading.instant, &local);
    // Z before the bracket: the instant is known, the local offset is the zone's.
    const char designator = text[std::size_t(suffix.bracket_position) - 1];
    if (local.tm_utc_offset == offset || designator == 'Z' || designator == 'z') return reading;
    // Take "2024-07-01T12:00:00+01:00[Europe/Berlin]", where Berlin is at +02:00. reject refuses
    // it at the bracket; use_offset keeps the instant 11:00 UTC; use_zone reads 12:00 as Berlin's
    // time, which is 10:00 UTC.
    switch (conflict) {
        case offset_conflict::reject:
            return refused(parse_reason::offset_disagrees, suffix.bracket_position);
        case offset_conflict::use_offset: return reading;
        case offset_conflict::use_zone: break;
    }
    choose(rules, &reading, civil_choice::compatible);
    return reading;
}

namespace {

// A character as the tool echoes it: itself when printable, else \xHH.
void add_character(bounded_text& text, char c) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    // Through unsigned char, since a plain char may be negative and would then index before
    // HEX_DIGITS. Byte 0xe9 gives '\\', 'x', 'e', '9'.
    const unsigned char byte = static_cast<unsigned char>(c);
    // The quote is escaped because the caller puts the character between quotes, and the backslash
    // so that an escape cannot be mistaken for echoed text.
    if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '\'') {
        text.add(&c, 1);
        return;
    }
    const char escape[4] = {'\\', 'x', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0xf]};
    text.add(escape, 4);
}

}  // namespace

// Returns the whole message's length, which may exceed what the buffer holds. A literal mismatch
// at position 4 with '-' expected reads "time text refused at character 5: the format has '-'
// here".
std::size_t describe(const text_reading& reading, char* buffer, std::size_t size) {
    bounded_text text{buffer, size};
    if (reading.reason == parse_reason::accepted) {
        text.add("time text accepted");
        return text.length;
    }
    text.add(reading.reason == parse_reason::unknown_conversion ? "time format refused"
                                                                : "time text refused");
    // These two reasons concern the call or the text as a whole, so no character is named.
    if (reading.reason != parse_reason::bad_choice &&
        reading.reason != parse_reason::text_too_long) {
        text.add(" at character ");
        text.add_number(std::int64_t(reading.position) + 1);
    }
    text.add(": ");
    // An ended text may lack a literal or something else. An expected character of '\0' means
    // there is none to show, and the general words are used.
    if (reading.reason == parse_reason::literal_mismatch ||
        (reading.reason == parse_reason::text_ended && reading.expected != '\0')) {
        text.add(reading.reason == parse_reason::text_ended ? "the text ends where the format has '"
                                                            : "the format has '");
        add_character(text, reading.expected);
        text.add(reading.reason == parse_reason::text_ended ? "'" : "' here");
        return text.length;
    }
    text.add(parse_reason_text(reading.reason));
    return text.length;
}

}  // namespace ztime
