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
// Six bytes a name, in name order: the offset of its text in names and the
// offset of its entry in entries, each three bytes, least significant first.
extern const unsigned char name_index[];
extern const char names[];  // NUL-terminated, one after the other

}  // namespace ztime::tzdb_table

#endif  // ZTIME_TZDB_TZDB_TABLE_H
