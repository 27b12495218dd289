// The abbreviations the POSIX face hands out (tm_zone_name of its local
// conversions, tzname), kept for the life of the process. A selection
// rebuilds local_rules in place, so text inside it would change under a
// caller on another thread that still holds a name; the C library keeps
// every tm_zone_name it gave, and so does this face: each distinct
// abbreviation is copied once into a pool that is only ever appended to,
// and the names handed out point there.
//
// The pool is written under the environment lock, by the selection, before
// the rule set whose names it holds is in force; a name's bytes never change
// once written.
#ifndef ZTIME_POSIX_KEPT_NAMES_H
#define ZTIME_POSIX_KEPT_NAMES_H

#include <cstddef>
#include <cstdint>

#include "zone/zone_rules.h"

namespace ztime {

// Bytes of the pool: the system's tzdata has 187 distinct abbreviations in
// 866 bytes with their NULs, so this holds all of them, loaded in any order,
// more than four times over. Only hostile zones (TZ strings or files with
// names made up by the thousand) reach its end.
constexpr std::size_t KEPT_NAMES_SIZE = 4096;

// The pool begins with the empty abbreviation (offset 0, the name of a
// rule set that is all zero) and with the text that stands for a name once
// the pool is full (offset 1): three spaces, tzname's placeholder.
constexpr std::uint16_t KEPT_EMPTY = 0;
constexpr std::uint16_t KEPT_PAST_END = 1;
extern char kept_names[KEPT_NAMES_SIZE];

// For each byte offset into a rule set's abbrevs at which a type's
// abbreviation begins, where that text is kept; before the first selection
// every offset names the empty abbreviation (a rule set all zero).
struct kept_name_map {
    const char* at[MAX_ABBREV_CHARS + 1];
};

// The maps of local_rules and of its copy spare_rules (posix/local_readers.h):
// each is written only while no thread converts under its rule set.
extern kept_name_map local_names;
extern kept_name_map spare_names;

// The map of the kept names of the rule set a conversion reads.
inline const kept_name_map& names_of(bool in_force) {
    return in_force ? local_names : spare_names;
}

// Keeps every abbreviation of rules (each type's) and writes where into map.
// Under the environment lock.
void keep_names(const zone_rules& rules, kept_name_map* map);

// The kept text of name, an abbreviation inside rules.abbrevs, under map.
inline const char* kept_name(const kept_name_map& map, const zone_rules& rules, const char* name) {
    return map.at[name - rules.abbrevs];
}

// Whether name points into rules.abbrevs (a record the search rewrote),
// rather than anywhere else (a record the search left as it was given).
inline bool names_inside(const zone_rules& rules, const char* name) {
    return reinterpret_cast<std::uintptr_t>(name) - reinterpret_cast<std::uintptr_t>(rules.abbrevs) <
           sizeof rules.abbrevs;
}

}  // namespace ztime

#endif  // ZTIME_POSIX_KEPT_NAMES_H
