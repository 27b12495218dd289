// The pool of the abbreviations the POSIX face hands out (posix/kept_names.h).
#include "posix/kept_names.h"

#include <cstring>

namespace ztime {

// The empty abbreviation, then the text past the pool's end.
char kept_names[KEPT_NAMES_SIZE] = "\0   ";
kept_name_map local_names;
kept_name_map spare_names;

namespace {

// An open-addressed table of the pool's entries, by their offsets (0: a
// free slot; no entry but the empty one is at 0, and that one is never
// looked up). Kept at most three quarters full, so that a search ends after
// a few slots.
constexpr std::uint32_t KEPT_SLOTS = 1024;
constexpr int KEPT_ENTRIES_MAX = int(KEPT_SLOTS) * 3 / 4;
std::uint16_t kept_slots[KEPT_SLOTS];
int kept_entry_count = 0;
std::size_t kept_length = 5;  // the two entries the pool begins with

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

void keep_names(const zone_rules& rules, kept_name_map* map) {
    kept_name_map kept{};
    // A record that is all zero converts with its type 0 all the same.
    const int type_count = rules.type_count >= 1 && rules.type_count <= MAX_TYPES ? rules.type_count : 1;
    for (int t = 0; t < type_count; ++t) {
        const int at = rules.types[t].abbrev_index;
        if (at < 0 || at > MAX_ABBREV_CHARS) continue;
        const char* text = rules.abbrevs + at;
        const std::size_t room = sizeof rules.abbrevs - std::size_t(at);
        const void* end = std::memchr(text, '\0', room);
        kept.at[at] = keep(text, end != nullptr ? std::size_t(static_cast<const char*>(end) - text) : room);
    }
    *map = kept;
}

}  // namespace ztime
