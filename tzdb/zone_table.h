// An embedded zone table as the loader sees it: the arrays make_tzdb
// generates, gathered in one record. The loader (tzdb/table_loader.h) is
// part of the library and takes the table as this record; the table itself
// is ztime_tzdb's, so that a shared libztime_tzdb.so reaches the loader of
// libztime.so through two exported calls and nothing else.
#ifndef ZTIME_TZDB_ZONE_TABLE_H
#define ZTIME_TZDB_ZONE_TABLE_H

#include <cstddef>
#include <cstring>

namespace ztime {

struct zone_table {
    const char* version;  // the tzdata release, or "unknown"
    int name_count;
    // Bytes of each offset in name_index: 2, or 3 for a table past 64 KB.
    int offset_bytes;
    // Two offsets a name, in name order: that of its text in names and that
    // of its entry in entries, each offset_bytes long, least significant first.
    const unsigned char* name_index;
    const char* names;  // NUL-terminated, one after the other
    const unsigned char* entries;
    const unsigned char* abbrevs;
    const unsigned char* footers;
};

// Offset 0 (the name's) or 1 (its entry's) of the name at index.
inline std::size_t table_index_offset(const zone_table& table, int index, int which) {
    const int width = table.offset_bytes;
    const unsigned char* p = table.name_index + (2 * index + which) * width;
    std::size_t value = 0;
    for (int k = width; k-- > 0;) value = value << 8 | p[k];
    return value;
}

inline const char* table_name_at(const zone_table& table, int index) {
    return table.names + table_index_offset(table, index, 0);
}

// The index of name, or -1: a binary search over the names in byte order.
inline int find_table_name(const zone_table& table, const char* name) {
    int low = 0;
    int high = table.name_count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        int order = std::strcmp(table_name_at(table, middle), name);
        if (order == 0) return middle;
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return -1;
}

}  // namespace ztime

#endif  // ZTIME_TZDB_ZONE_TABLE_H
