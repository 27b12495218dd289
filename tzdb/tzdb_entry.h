// The compact form of one zone in the embedded table, shared by the
// build-time compiler that writes it and the loader that reads it back.
//
// An entry holds a zone as the image decoder leaves it before the footer
// step: every type in its order (mktime's retry walks them all), the exact
// abbreviation text, the transitions from 1970 on and the leap records. Its
// footer TZ string is kept as text, merged at load time by the engine's own
// footer step. The explicit transitions that a rule pair regenerates (the
// file's regular years before the footer takes over) are kept as that pair.
//
// Numbers are unsigned LEB128 varints; signed ones are zigzag-mapped first.
//
//   type_count << 2 | second_block (what the decoder did with the file's
//       version-2 block); when that is version_two_refused, the reason and
//       the byte offset follow
//   leap_count
//   abbreviation text: its length << 1 | lmt_first, then the offset of its
//       bytes in the abbreviation pool; with lmt_first the text starts with
//       "LMT\0" (local mean time, which nearly every file names first), and
//       the pool holds only the bytes after it
//   footer: 0 for none, else 1 + its offset in the footer pool
//   type_count times: zigzag(utc_offset / 900) << 1 when it divides, else
//       zigzag(utc_offset) << 1 | 1; then abbrev_index << 3 | is_dst << 2 | is_std << 1 | is_ut
//   explicit_count, tail_count
//   when tail_count > 0, the tail's rule pair:
//       first_year - 1970, standard type, daylight type,
//       zigzag(standard offset), zigzag(daylight offset) (POSIX sense, west positive),
//       start rule, end rule: kind, then for Mm.w.d month << 6 | week << 3 | day,
//       else day; then zigzag(time_of_day)
//   explicit_count time codes, value << 3 | unit << 1 | same_type: the first
//       time, the gap to the second, then for each later one zigzag(its time
//       less the time two transitions back less 52 weeks); unit 0..3 counts
//       in weeks, hours, minutes or seconds; same_type says the transition
//       has the type of the one two back (always 0 for the first two)
//   the types of the transitions without same_type, packed (see type_bits)
//   leap_count records: the gap to the previous time (modulo 2^32), zigzag(correction)
#ifndef ZTIME_TZDB_TZDB_ENTRY_H
#define ZTIME_TZDB_TZDB_ENTRY_H

#include <cstddef>
#include <cstdint>

#include "reader/load_context.h"
#include "zone/zone_rules.h"

namespace ztime {

// The pools an entry refers to.
struct tzdb_pools {
    // The bytes of the texts with their NULs, a text inside another taking
    // no bytes of its own: an entry says where its text starts and how long
    // it is.
    const unsigned char* abbrevs;
    const char* footers;           // NUL-terminated TZ strings
};

// The text an entry's lmt_first flag puts before its pool bytes, with its NUL.
constexpr char LMT_FIRST[] = "LMT";
constexpr std::size_t LMT_FIRST_SIZE = sizeof LMT_FIRST;

// Seconds of the time-code units, by unit number.
constexpr std::int64_t TIME_CODE_UNITS[4] = {604800, 3600, 60, 1};

// What a transition is predicted from: the one a year before, 52 weeks on.
constexpr std::int64_t YEAR_OF_WEEKS = 52 * 604800;

// Bits a packed transition type takes: a zone with few types packs several
// to a byte, one with many takes a byte each.
constexpr int type_bits(int type_count) {
    return type_count <= 2 ? 1 : type_count <= 4 ? 2 : type_count <= 16 ? 4 : 8;
}

// Decodes the entry at entry into rules, as decode_zone_image leaves a rule
// set before its footer step (default_type not yet chosen). Sets *footer to
// the footer text, or null, and what the decoder did with the file's
// version-2 block in *result. 0 on success; -1 when the entry does not hold
// a rule set within the limits (a table that is not this build's).
int decode_tzdb_entry(const unsigned char* entry, const tzdb_pools& pools,
                      zone_rules* rules, const char** footer, zone_load_result* result);

// The entry as its zone file loads: decoded, its footer merged when
// want_footer is set (its TZ string parsed through context, as the image
// decoder parses it), its default type chosen, with the result the decoder
// would give. A rule set an entry cannot hold reads as data_short.
zone_load_result load_tzdb_entry(load_context& context, const unsigned char* entry,
                                 const tzdb_pools& pools, zone_rules* rules, int want_footer);

}  // namespace ztime

#endif  // ZTIME_TZDB_TZDB_ENTRY_H
