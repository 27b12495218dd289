// pack_rules and unpack_rules: a rule set into its held block and back, and
// the lookup of a block that carries no index.
#include "zone/held_rules.h"

#include <cstring>

#include "zone/transition_index.h"
#include "zone/trailing_rule.h"

namespace ztime {

namespace {

// A record is checked, its block is laid out as a header with offsets and size, and only then are
// any bytes written, so sizing a block and packing it share one plan and cannot disagree.
// Unpacking reverses this: it copies the explicit transitions, walks the trailing rule to
// regenerate the rest, then rebuilds or copies the index. The lookup at the end answers straight
// from a block without an index, choosing between the rule and a binary search. The block itself
// is the only state passed between these steps.
constexpr std::size_t BLOCK_ALIGNMENT = 4;

static_assert(sizeof(held_rules) == 40, "the header packs without padding");
// Each size is a multiple of 4, so after the 40-byte header the times, types and rule follow one
// another without padding and each still starts aligned.
static_assert(sizeof(held_type) == 8 && sizeof(held_rule_date) == 8 && sizeof(held_rule) == 28,
              "the block's records pack without padding");
static_assert(alignof(held_rules) == BLOCK_ALIGNMENT && alignof(held_rule) == BLOCK_ALIGNMENT &&
                  alignof(held_type) == BLOCK_ALIGNMENT,
              "a block aligned to 4 bytes aligns every array in it");

// Rounds up to the next multiple of 4 and leaves a multiple as it is: 79 becomes 80, 80 stays 80.
std::size_t aligned_up(std::size_t offset) {
    return (offset + BLOCK_ALIGNMENT - 1) & ~(BLOCK_ALIGNMENT - 1);
}

// What a builder leaves: the block's fields hold every value of such a
// record, and its lookups index with the counts and type numbers unchecked.
bool built(const zone_rules& rules) {
    if (rules.transition_count < 0 || rules.transition_count > MAX_TRANSITIONS) return false;
    if (rules.type_count < 1 || rules.type_count > MAX_TYPES) return false;
    if (rules.leap_count < 0 || rules.leap_count > MAX_LEAPS) return false;
    if (rules.abbrev_length < 0 || rules.abbrev_length > MAX_ABBREV_CHARS + 1) return false;
    if (rules.default_type < 0 || rules.default_type >= rules.type_count) return false;
    if (rules.start_moved != 0 && rules.start_moved != 1) return false;
    // Runs only after the counts have passed, since the loops below use them as bounds on the
    // record's arrays.
    for (int k = 0; k < rules.transition_count; ++k) {
        if (rules.transition_types[k] >= rules.type_count) return false;
    }
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        // Nonzero when any of the three flags has a bit other than the lowest. The block keeps
        // is_std and is_ut in adjacent bits, so an is_std of 2 would read back as is_ut.
        if ((type.is_dst | type.is_std | type.is_ut) & ~1) return false;
        if (type.abbrev_index < 0 || type.abbrev_index > MAX_ABBREV_CHARS) return false;
    }
    return true;
}

// The abbreviation bytes a block holds: the record's text and the NUL after
// it, and as far as any type's abbreviation reads to its NUL.
int abbrev_bytes_of(const zone_rules& rules) {
    int bytes = rules.abbrev_length + 1;
    for (int t = 0; t < rules.type_count; ++t) {
        const char* text = rules.abbrevs + rules.types[t].abbrev_index;
        // The search stops at the end of the array; text with no NUL before that counts as
        // reaching the end.
        const void* nul = std::memchr(text, '\0', sizeof rules.abbrevs - std::size_t(text - rules.abbrevs));
        const int end = nul == nullptr ? int(sizeof rules.abbrevs)
                                       : int(static_cast<const char*>(nul) - rules.abbrevs) + 1;
        bytes = end > bytes ? end : bytes;
    }
    return bytes > int(sizeof rules.abbrevs) ? int(sizeof rules.abbrevs) : bytes;
}

// The header of rules' block in form, its offsets and size; the trailing
// rule, when kept finds one.
struct block_plan {
    held_rules header;
    found_rule rule;
};

// Fills the header completely before anything is written; false, with the plan unusable, when the
// record is not as a builder leaves it. The index and the trailing rule exclude each other, since
// each belongs to a different form.
bool plan_block(const zone_rules& rules, held_form form, block_plan* plan) {
    if (!built(rules)) return false;
    held_rules& header = plan->header;
    header = held_rules{};
    const bool indexed = form == held_form::expanded && index_in_force(rules);
    const bool kept_rule = form == held_form::kept && find_trailing_rule(rules, &plan->rule);
    // Transitions from first_position on are left to the rule. With 236 transitions and a
    // first_position of 100, the block holds entries 0 to 99 and unpacking regenerates the others.
    const int explicit_count = kept_rule ? plan->rule.first_position : rules.transition_count;
    header.transition_count = std::uint16_t(explicit_count);
    header.type_count = std::uint16_t(rules.type_count);
    // An expanded block whose record has no index in force gets 0 here, which sends its lookups to
    // the binary search.
    header.bucket_count = indexed ? std::uint16_t(INDEX_BUCKETS) : 0;
    header.rule_first_year = kept_rule ? std::uint16_t(plan->rule.first_year) : 0;
    header.leap_count = std::uint8_t(rules.leap_count);
    header.abbrev_length = std::uint8_t(rules.abbrev_length);
    header.abbrev_bytes = std::uint8_t(abbrev_bytes_of(rules));
    header.default_type = std::uint8_t(rules.default_type);
    header.start_moved = std::uint8_t(rules.start_moved);
    header.bucket_shift = indexed ? std::uint8_t(INDEX_BUCKET_BITS) : 0;
    header.form = std::uint8_t(form);

    // The offsets' bounds and missing flags over every type, as the index
    // keeps them.
    int min_offset = rules.types[0].utc_offset;
    int max_offset = min_offset;
    int seen_flags = 0;
    for (int t = 0; t < rules.type_count; ++t) {
        const int offset = rules.types[t].utc_offset;
        min_offset = offset < min_offset ? offset : min_offset;
        max_offset = offset > max_offset ? offset : max_offset;
        // Bit 1 stands for a standard type seen, bit 2 for a daylight one. A zone with standard
        // types only ends with 1, so missing_flags becomes 2.
        seen_flags |= rules.types[t].is_dst != 0 ? 2 : 1;
    }
    header.min_offset = min_offset;
    header.max_offset = max_offset;
    header.missing_flags = std::uint8_t(3 & ~seen_flags);

    // The 4-byte arrays first, then the 2-byte index, then bytes.
    std::size_t at = sizeof(held_rules);
    // Each array starts where the previous one ends, and an absent one takes no bytes. With 3
    // explicit transitions, 2 types, no rule, index or leaps, and 8 abbreviation bytes: times at
    // 40, types at 52, transition types at 68, abbreviations at 71, end at 79, size 80.
    header.times_at = std::uint16_t(at);
    at += sizeof(time_t) * std::size_t(explicit_count);
    header.types_at = std::uint16_t(at);
    at += sizeof(held_type) * std::size_t(rules.type_count);
    header.rule_at = std::uint16_t(at);
    if (kept_rule) at += sizeof(held_rule);
    header.index_at = std::uint16_t(at);
    if (indexed) at += sizeof(std::uint16_t) * (INDEX_BUCKETS + 1);
    header.transition_types_at = std::uint16_t(at);
    at += std::size_t(explicit_count);
    header.abbrevs_at = std::uint16_t(at);
    at += header.abbrev_bytes;
    header.leaps_at = std::uint16_t(at);
    at += std::size_t(HELD_LEAP_SIZE) * std::size_t(rules.leap_count);
    header.size = std::uint16_t(aligned_up(at));
    return true;
}

// Expects the plan made from this same record and storage of at least header.size bytes, which
// pack_rules has checked.
void write_block(const zone_rules& rules, const block_plan& plan, unsigned char* block) {
    const held_rules& header = plan.header;
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + header.times_at, rules.transition_times,
                sizeof(time_t) * header.transition_count);
    for (int t = 0; t < rules.type_count; ++t) {
        const local_time_type& type = rules.types[t];
        const held_type held{type.utc_offset, std::uint8_t(type.is_dst),
                             std::uint8_t(type.abbrev_index),
                             std::uint8_t(type.is_std | type.is_ut << 1), 0};
        std::memcpy(block + header.types_at + sizeof held * std::size_t(t), &held, sizeof held);
    }
    if (header.rule_first_year != 0) {
        std::memcpy(block + header.rule_at, &plan.rule.rule, sizeof plan.rule.rule);
    }
    if (header.bucket_count != 0) {
        std::memcpy(block + header.index_at, rules.index.first_at_or_after,
                    sizeof(std::uint16_t) * (std::size_t(header.bucket_count) + 1));
    }
    std::memcpy(block + header.transition_types_at, rules.transition_types,
                header.transition_count);
    std::memcpy(block + header.abbrevs_at, rules.abbrevs, header.abbrev_bytes);
    for (int k = 0; k < rules.leap_count; ++k) {
        unsigned char* at = block + header.leaps_at + HELD_LEAP_SIZE * k;
        // The fields are copied one by one because the leap records follow the abbreviation bytes
        // at any alignment, with the 8-byte correction directly after the 4-byte time.
        std::memcpy(at, &rules.leaps[k].leap_time, 4);
        std::memcpy(at + 4, &rules.leaps[k].correction, 8);
    }
    const std::size_t end = header.leaps_at + std::size_t(HELD_LEAP_SIZE) * header.leap_count;
    // Clears the up to three bytes that round the size up, so nothing left over in the storage
    // becomes part of the block.
    std::memset(block + end, 0, header.size - end);
}

// The late types' offsets serve for the early types too, because both pairs have the same offsets.
rule_clocks clocks_of(const held_rules& block, const held_rule& rule) {
    const held_type* types = held_types(block);
    return clocks_from_offsets(types[rule.late_types[0]].utc_offset,
                               types[rule.late_types[1]].utc_offset);
}

}  // namespace

std::size_t held_block_size(const zone_rules& rules, held_form form) {
    block_plan plan;
    return plan_block(rules, form, &plan) ? plan.header.size : 0;
}

pack_result pack_rules(const zone_rules& rules, held_form form, void* storage, std::size_t room) {
    block_plan plan;
    if (!plan_block(rules, form, &plan)) return pack_result{pack_status::not_built, 0};
    const std::size_t size = plan.header.size;
    // Room is tested before alignment, so a call with no room still learns the size needed,
    // whatever the storage address.
    if (room < size) return pack_result{pack_status::room_short, size};
    if (reinterpret_cast<std::uintptr_t>(storage) % BLOCK_ALIGNMENT != 0) {
        return pack_result{pack_status::misaligned, size};
    }
    write_block(rules, plan, static_cast<unsigned char*>(storage));
    return pack_result{pack_status::packed, size};
}

int unpack_rules(const held_rules& block, zone_rules* rules) {
    // These limits must hold before the first copy, as the counts set how many bytes go into the
    // record's fixed arrays.
    if (block.transition_count > MAX_TRANSITIONS || block.type_count < 1 ||
        block.type_count > MAX_TYPES || block.leap_count > MAX_LEAPS ||
        block.abbrev_bytes > sizeof rules->abbrevs) {
        return -1;
    }
    const int explicit_count = block.transition_count;
    rules->transition_count = explicit_count;
    rules->type_count = block.type_count;
    rules->leap_count = block.leap_count;
    rules->abbrev_length = block.abbrev_length;
    rules->default_type = block.default_type;
    rules->start_moved = block.start_moved;
    std::memcpy(rules->transition_times, held_times(block), sizeof(time_t) * std::size_t(explicit_count));
    std::memcpy(rules->transition_types, held_transition_types(block), std::size_t(explicit_count));
    for (int t = 0; t < rules->type_count; ++t) rules->types[t] = held_local_type(block, t);
    // Bytes past those the block holds then read as NUL, whatever the record contained before.
    std::memset(rules->abbrevs, 0, sizeof rules->abbrevs);
    std::memcpy(rules->abbrevs, held_abbrevs(block), block.abbrev_bytes);
    for (int k = 0; k < rules->leap_count; ++k) rules->leaps[k] = held_leap(block, k);

    if (const held_rule* rule = held_trailing_rule(block)) {
        rule_change_walk walk(*rule, clocks_of(block, *rule), block.rule_first_year);
        time_t instant;
        int type;
        int count = explicit_count;
        // Regenerated changes are appended behind the explicit ones, the first at position
        // explicit_count. The count test comes first, so no change is taken from the walk once the
        // arrays are full. The full transition_count has to be stored before the index is built
        // over it.
        while (count < MAX_TRANSITIONS && walk.next(&instant, &type)) {
            rules->transition_times[count] = instant;
            rules->transition_types[count] = static_cast<unsigned char>(type);
            ++count;
        }
        rules->transition_count = count;
    }

    const std::uint16_t* index = held_index(block);
    if (index == nullptr) {
        // Built as every builder builds it; on times out of order, not in
        // force, its bounds then those the block keeps.
        index_transitions(rules);
        if (!index_in_force(*rules)) {
            rules->index.min_offset = block.min_offset;
            rules->index.max_offset = block.max_offset;
            rules->index.missing_flags = block.missing_flags;
        }
        return 0;
    }
    transition_index& copy = rules->index;
    std::memcpy(copy.first_at_or_after, index, sizeof(std::uint16_t) * (INDEX_BUCKETS + 1));
    // The record's index array has fifteen entries beyond those a block keeps. They are set to the
    // transition count, meaning every transition lies before them.
    for (int entry = INDEX_BUCKETS + 1; entry < INDEX_BUCKETS + 16; ++entry) {
        copy.first_at_or_after[entry] = std::uint16_t(explicit_count);
    }
    copy.min_offset = block.min_offset;
    copy.max_offset = block.max_offset;
    copy.missing_flags = block.missing_flags;
    // Only an expanded block carries an index, and it has no trailing rule, so explicit_count is
    // the whole count here.
    copy.indexed_count = explicit_count;
    return 0;
}

int held_type_index_searched(const held_rules& block, time_t instant) {
    const held_rule* rule = held_trailing_rule(block);
    // The explicit transitions all precede first_change, so from that instant on the search would
    // stop at the last of them and miss the rule's changes. The comparison includes first_change
    // itself, where the new type is already in force.
    if (rule != nullptr && instant >= rule->first_change) {
        return trailing_rule_type_at(*rule, clocks_of(block, *rule), block.rule_first_year,
                                     instant);
    }
    return type_index_searched(held_times(block), held_transition_types(block),
                               block.transition_count, block.default_type, instant);
}

}  // namespace ztime
