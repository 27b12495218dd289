// decode_tzdb_entry: one zone of the embedded table back into a rule set.
#include "tzdb/tzdb_entry.h"

#include <cstring>

#include "reader/abbreviations.h"
#include "reader/load_context.h"
#include "reader/tz_rule.h"
#include "reader/zone_file.h"
#include "zone/calendar.h"
#include "zone/transition_index.h"
#include "zone/zone_rules.h"

namespace ztime {

namespace {

// Unpacks one varint-coded zone entry into a rule set and finishes it as a loaded zone. Decoding
// is a single forward pass over one cursor, so the fields must be read in exactly the order they
// were written; one read too many or too few shifts all that follow. Counts are checked against
// their limits before the arrays they govern are filled. Transitions come in two parts, explicit
// time codes and then a run regenerated from a rule pair and appended behind them. Loading then
// merges the footer if wanted, chooses the default type, and finishes the rule set at context
// depth 0.
struct entry_reader {
    const unsigned char* p;

    std::uint32_t number() { return std::uint32_t(wide_number()); }

    // A time code needs 34 bits: a gap of up to 2^32 - 1 seconds and its unit.
    std::uint64_t wide_number() {
        std::uint64_t value = 0;
        // Seven bits a byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300. The shift limit
        // ends the read after ten bytes even if the last still has its high bit set.
        for (int shift = 0; shift < 64; shift += 7) {
            unsigned char byte = *p++;
            value |= std::uint64_t(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) break;
        }
        return value;
    }

    std::int32_t signed_number() {
        std::uint32_t value = number();
        // Undoes the zigzag mapping: codes 0, 1, 2, 3 give 0, -1, 1, -2.
        return std::int32_t(value >> 1) ^ -std::int32_t(value & 1);
    }

    void rule(rule_date* date) {
        date->kind = int(number());
        if (date->kind == RULE_MONTH_WEEK_DAY) {
            // Month 3, week 2, day 0 is packed as 3 << 6 | 2 << 3 | 0 = 208.
            std::uint32_t packed = number();
            date->month = int(packed >> 6);
            date->week = int(packed >> 3 & 7);
            date->day = int(packed & 7);
        } else {
            date->day = int(number());
            date->week = 0;
            date->month = 0;
        }
        date->time_of_day = signed_number();
    }
};

// The rule pair of an entry's tail and the types its transitions take.
struct tail_rules {
    int first_year;
    int std_type;
    int dst_type;
    int std_offset;
    int dst_offset;
    rule_date start_rule;
    rule_date end_rule;
};

// Appends count transitions of the pair after the ones already in rules, two
// a year from first_year, in the order the TZ-string expansion gives them.
bool expand_tail(const tail_rules& tail, int count, zone_rules* rules) {
    std::int64_t year_start = 0;
    // Sums whole years to the first second of first_year: for 1972, 730 days or 63072000 seconds.
    for (int year = 1970; year < tail.first_year; ++year) {
        year_start += std::int64_t(year_lengths[leap(year)]) * 86400;
    }
    int goal = rules->transition_count + count;
    if (goal > MAX_TRANSITIONS) return false;
    // The rule's instants by kind of year, as rule_instant gives them, and
    // the weekday of each year's first day (1970-01-01 was a Thursday).
    std::int64_t start_in_year[2][7];
    std::int64_t end_in_year[2][7];
    // Each rule's time of day is read on the clock in force before the change, so the start rule
    // takes the standard offset and the end rule the daylight one.
    tabulate_rule(tail.start_rule, tail.std_offset, start_in_year);
    tabulate_rule(tail.end_rule, tail.dst_offset, end_in_year);
    // Sunday is 0. For 1972 this is (730 + 4) % 7 = 6, a Saturday.
    int year_weekday = int((year_start / 86400 + 4) % 7);
    for (int year = tail.first_year; rules->transition_count < goal; ++year) {
        // Skipped transitions do not count towards the goal, so the count alone need not end the
        // loop. The first year to start past this limit is 2107.
        if (year_start > 4294967295) return false;
        const int is_leap = leap(year);
        time_t start = time_t(year_start + start_in_year[is_leap][year_weekday]);
        time_t end = time_t(year_start + end_in_year[is_leap][year_weekday]);
        time_t first = start;
        time_t second = end;
        int first_type = tail.dst_type;
        int second_type = tail.std_type;
        // Where daylight time runs over the new year, its end comes first in the calendar year.
        // Times and types are swapped together to keep the transitions ascending.
        if (start > end) {
            first = end;
            second = start;
            first_type = tail.std_type;
            second_type = tail.dst_type;
        }
        for (int k = 0; k < 2 && rules->transition_count < goal; ++k) {
            time_t when = k == 0 ? first : second;
            int count_now = rules->transition_count;
            // Drops what the explicit transitions already cover: if they end between the two
            // changes of first_year, only the second is appended.
            if (count_now > 0 && when <= rules->transition_times[count_now - 1]) continue;
            rules->transition_times[count_now] = when;
            rules->transition_types[count_now] =
                static_cast<unsigned char>(k == 0 ? first_type : second_type);
            rules->transition_count = count_now + 1;
        }
        year_start += std::int64_t(year_lengths[is_leap]) * 86400;
        // A common year moves the weekday on by one (365 % 7), a leap year by two.
        year_weekday = (year_weekday + 1 + is_leap) % 7;
    }
    return true;
}

}  // namespace

int decode_tzdb_entry(const unsigned char* entry, const tzdb_pools& pools, zone_rules* rules,
                      const char** footer, zone_load_result* result) {
    entry_reader in{entry};
    std::uint32_t first = in.number();
    std::uint32_t type_count = first >> 2;
    result->second_block = data_block(first & 3);
    // These two numbers are in the entry only for this outcome, so reading them in another case
    // would misplace every later field.
    if (result->second_block == data_block::version_two_refused) {
        result->second_reason = zone_reason(in.number());
        result->second_offset = std::int32_t(in.number());
    }
    std::uint32_t leap_count = in.number();
    if (type_count < 1 || type_count > std::uint32_t(MAX_TYPES) || leap_count > MAX_LEAPS) {
        return -1;
    }
    rules->type_count = int(type_count);
    rules->leap_count = int(leap_count);

    const std::uint32_t text_code = in.number();
    const std::uint32_t text_length = text_code >> 1;
    const std::size_t lmt_bytes = (text_code & 1) != 0 ? LMT_FIRST_SIZE : 0;
    // The length counts the LMT bytes too, so a flagged text shorter than those would make the
    // subtraction below wrap around.
    if (text_length > std::uint32_t(MAX_ABBREV_CHARS) || text_length < lmt_bytes) return -1;
    std::memcpy(rules->abbrevs, LMT_FIRST, lmt_bytes);
    // The pool offset is read inside this call, even when no pool bytes are copied. It has to stay
    // after the text code and before the footer reference.
    std::memcpy(rules->abbrevs + lmt_bytes, pools.abbrevs + in.number(), text_length - lmt_bytes);
    rules->abbrev_length = int(text_length);
    rules->abbrevs[text_length] = '\0';

    std::uint32_t footer_reference = in.number();
    *footer = footer_reference == 0 ? nullptr : pools.footers + (footer_reference - 1);

    for (int t = 0; t < rules->type_count; ++t) {
        local_time_type& type = rules->types[t];
        std::uint32_t offset_code = in.number();
        // The low bit tells seconds from quarter hours, the rest is zigzag. Code 78 gives
        // magnitude 39, which unmaps to -20, and -20 * 900 is -18000 seconds.
        std::uint32_t magnitude = offset_code >> 1;
        std::int32_t offset = std::int32_t(magnitude >> 1) ^ -std::int32_t(magnitude & 1);
        type.utc_offset = (offset_code & 1) != 0 ? offset : offset * 900;
        std::uint32_t packed = in.number();
        type.abbrev_index = int(packed >> 3);
        type.is_dst = int(packed >> 2 & 1);
        type.is_std = int(packed >> 1 & 1);
        type.is_ut = int(packed & 1);
        // An index equal to the length passes: it points at the NUL stored after the text and
        // reads as an empty abbreviation.
        if (type.abbrev_index > rules->abbrev_length) return -1;
    }

    std::uint32_t explicit_count = in.number();
    std::uint32_t tail_count = in.number();
    // Added in 64 bits, since the sum of two 32-bit counts could wrap and slip under the limit.
    if (explicit_count + std::uint64_t(tail_count) > std::uint64_t(MAX_TRANSITIONS)) return -1;
    tail_rules tail{};
    if (tail_count > 0) {
        tail.first_year = 1970 + int(in.number());
        tail.std_type = int(in.number());
        tail.dst_type = int(in.number());
        tail.std_offset = in.signed_number();
        tail.dst_offset = in.signed_number();
        in.rule(&tail.start_rule);
        in.rule(&tail.end_rule);
        if (tail.std_type >= rules->type_count || tail.dst_type >= rules->type_count) return -1;
    }

    // Times first, then the types the flags did not give.
    bool listed[MAX_TRANSITIONS];
    for (std::uint32_t k = 0; k < explicit_count; ++k) {
        std::uint64_t code = in.wide_number();
        std::int64_t count = std::int64_t(code >> 3);
        if (k >= 2) count = std::int64_t(std::uint64_t(count) >> 1) ^ -(count & 1);
        std::int64_t value = count * TIME_CODE_UNITS[code >> 1 & 3];
        // Yearly changes tend to repeat after 52 or 53 weeks, which keeps the codes small. Code 17
        // is zigzag 2, unit 0, same_type 1: one week more than predicted, so 53 weeks after the
        // transition two back, with its type.
        std::int64_t when = k == 0   ? value
                            : k == 1 ? rules->transition_times[0] + value
                                     : rules->transition_times[k - 2] + YEAR_OF_WEEKS + value;
        rules->transition_times[k] = time_t(when);
        listed[k] = k < 2 || (code & 1) == 0;
    }
    const int bits = type_bits(rules->type_count);
    const unsigned mask = (1u << bits) - 1;
    unsigned char byte = 0;
    int listed_index = 0;
    for (std::uint32_t k = 0; k < explicit_count; ++k) {
        unsigned type = rules->transition_types[k >= 2 ? k - 2 : 0];
        if (listed[k]) {
            // Types are packed from the low bits up, and their width divides 8, so none spans two
            // bytes. At 2 bits, four listed types sit at shifts 0, 2, 4 and 6, and the fifth
            // fetches a new byte. Only listed transitions advance the index.
            int shift = listed_index * bits % 8;
            if (shift == 0) byte = *in.p++;
            type = unsigned(byte) >> shift & mask;
            ++listed_index;
        }
        // The mask alone can let a bad type through: three types take 2 bits, which can also hold
        // 3.
        if (type >= unsigned(rules->type_count)) return -1;
        rules->transition_types[k] = static_cast<unsigned char>(type);
    }
    // Must be set before the tail is expanded, which appends at this count and compares with the
    // last time before it.
    rules->transition_count = int(explicit_count);
    if (tail_count > 0 && !expand_tail(tail, int(tail_count), rules)) return -1;

    time_t leap_time = 0;
    for (int k = 0; k < rules->leap_count; ++k) {
        leap_time += in.number();
        rules->leaps[k].leap_time = leap_time;
        rules->leaps[k].correction = in.signed_number();
    }
    rules->default_type = 0;
    return 0;
}

zone_load_result load_tzdb_entry(load_context& context, const unsigned char* entry,
                                 const tzdb_pools& pools, zone_rules* rules, int want_footer) {
    zone_load_result result{};
    const char* footer;
    if (decode_tzdb_entry(entry, pools, rules, &footer, &result) != 0) {
        result.reason = zone_reason::data_short;
        result.footer = footer_outcome::absent;
        // The arrays may be partly filled here, so the set is finished as not loaded. At a greater
        // depth it is returned unfinished.
        if (context.depth == 0) finish_rule_set(rules, false);
        return result;
    }
    result.reason = zone_reason::loaded;
    result.footer = footer_outcome::not_wanted;
    if (want_footer) {
        result.footer = footer == nullptr ? footer_outcome::absent
                                          : take_footer_text(context, footer, std::strlen(footer),
                                                             rules, &result.footer_parse);
    }
    // Comes after the footer step, because a merged footer can change the rule set the choice is
    // made from.
    rules->default_type = choose_default_type(*rules);
    if (context.depth == 0) finish_rule_set(rules, true);
    return result;
}

}  // namespace ztime
