// The pool of the abbreviations the POSIX face hands out (posix/kept_names.h).
#include "posix/kept_names.h"

#include <cstring>

namespace ztime {

// Zero, so that it costs no bytes of the program's data: the empty
// abbreviation is there from the start, the text past the end is written
// with the first names kept.
char kept_names[KEPT_NAMES_SIZE];

namespace {

constexpr kept_name_map all_empty() {
    kept_name_map map{};
    for (const char*& name : map.at) name = kept_names + KEPT_EMPTY;
    return map;
}

}  // namespace

kept_name_map local_names = all_empty();
kept_name_map spare_names = all_empty();

namespace {

// An open-addressed table of the pool's entries, by their offsets (0: a
// free slot; no entry but the empty one is at 0, and that one is never
// looked up). Kept at most three quarters full, so that a search ends after
// a few slots.
constexpr std::uint32_t KEPT_SLOTS = 1024;
constexpr int KEPT_ENTRIES_MAX = int(KEPT_SLOTS) * 3 / 4;
std::uint16_t kept_slots[KEPT_SLOTS];
int kept_entry_count = 0;
std::size_t kept_length = 0;  // 5 once the two entries it begins with are in

std::uint32_t hash_of(const char* text, std::size_t length) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < length; ++i) {
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    }
    return hash;
}

// Where text (length bytes, no NUL among them) is kept: found, or appended
// while there is room, else the text past the end.
std::uint16_t keep(const char* text, std::size_t length) {
    if (length == 0) return KEPT_EMPTY;
    if (kept_length == 0) {
        std::memcpy(kept_names + KEPT_PAST_END, "   ", 4);
        kept_length = 5;
    }
    std::uint32_t slot = hash_of(text, length) & (KEPT_SLOTS - 1);
    for (; kept_slots[slot] != 0; slot = (slot + 1) & (KEPT_SLOTS - 1)) {
        const char* entry = kept_names + kept_slots[slot];
        if (std::strncmp(entry, text, length) == 0 && entry[length] == '\0') return kept_slots[slot];
    }
    if (kept_entry_count == KEPT_ENTRIES_MAX || kept_length + length + 1 > KEPT_NAMES_SIZE) {
        return KEPT_PAST_END;
    }
    std::memcpy(kept_names + kept_length, text, length);
    kept_names[kept_length + length] = '\0';
    kept_slots[slot] = static_cast<std::uint16_t>(kept_length);
    kept_length += length + 1;
    ++kept_entry_count;
    return kept_slots[slot];
}

}  // namespace

namespace {

// The maps of the last few rule sets kept, by their abbreviation text and
// the offsets their types name: a program that switches between a few
// zones finds a map again with one comparison of 51 bytes.
struct kept_map_cache {
    char abbrevs[MAX_ABBREV_CHARS + 1];
    std::size_t length;     // bytes of abbrevs that the names kept take
    std::uint64_t offsets;  // bit k: an abbreviation at offset k is kept
    kept_name_map map;
};
constexpr int KEPT_MAPS = 2;
kept_map_cache kept_maps[KEPT_MAPS];
int kept_map_count = 0;
int kept_map_next = 0;

}  // namespace

void keep_names(const zone_rules& rules, kept_name_map* map) {
    // A record that is all zero converts with its type 0 all the same.
    const int type_count = rules.type_count >= 1 && rules.type_count <= MAX_TYPES ? rules.type_count : 1;
    std::uint64_t offsets = 0;
    for (int t = 0; t < type_count; ++t) {
        const int at = rules.types[t].abbrev_index;
        if (at >= 0 && at <= MAX_ABBREV_CHARS) offsets |= std::uint64_t(1) << at;
    }
    // The bytes the names take: up to the NUL after the last one (or the
    // end, for a record that a builder did not make).
    const int last = 63 - __builtin_clzll(offsets | 1);
    const void* last_end = std::memchr(rules.abbrevs + last, '\0', sizeof rules.abbrevs - std::size_t(last));
    const std::size_t length = last_end != nullptr
                                   ? std::size_t(static_cast<const char*>(last_end) - rules.abbrevs) + 1
                                   : sizeof rules.abbrevs;
    for (int k = 0; k < kept_map_count; ++k) {
        const kept_map_cache& cached = kept_maps[k];
        if ((cached.offsets & offsets) == offsets && cached.length >= length &&
            std::memcmp(cached.abbrevs, rules.abbrevs, length) == 0) {
            *map = cached.map;
            return;
        }
    }
    kept_name_map kept = all_empty();
    for (std::uint64_t left = offsets; left != 0; left &= left - 1) {
        const int at = __builtin_ctzll(left);
        const char* text = rules.abbrevs + at;
        const std::size_t room = sizeof rules.abbrevs - std::size_t(at);
        const void* end = std::memchr(text, '\0', room);
        kept.at[at] = kept_names + keep(text, end != nullptr ? std::size_t(static_cast<const char*>(end) - text) : room);
    }
    kept_map_cache& slot = kept_maps[kept_map_next];
    std::memcpy(slot.abbrevs, rules.abbrevs, sizeof rules.abbrevs);
    slot.length = length;
    slot.offsets = offsets;
    slot.map = kept;
    kept_map_next = (kept_map_next + 1) % KEPT_MAPS;
    if (kept_map_count < KEPT_MAPS) ++kept_map_count;
    *map = kept;
}

}  // namespace ztime
