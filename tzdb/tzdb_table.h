// The embedded table that make_tzdb generates: the zone entries of
// tzdb_entry.h, the pools they share and the name index.
#ifndef ZTIME_TZDB_TZDB_TABLE_H
#define ZTIME_TZDB_TZDB_TABLE_H

namespace ztime::tzdb_table {

extern const char version[];  // the tzdata release, or "unknown"
extern const int name_count;
extern const unsigned char entries[];
extern const unsigned char abbrevs[];
extern const unsigned char footers[];
// Bytes of each offset in name_index: 2, or 3 for a table past 64 KB.
extern const int offset_bytes;
// Two offsets a name, in name order: that of its text in names and that of
// its entry in entries, each offset_bytes long, least significant first.
extern const unsigned char name_index[];
extern const char names[];  // NUL-terminated, one after the other

}  // namespace ztime::tzdb_table

#endif  // ZTIME_TZDB_TZDB_TABLE_H
