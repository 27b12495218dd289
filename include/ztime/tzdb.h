// ztime's embedded zone table: the zones of a tz database compiled into the
// program, for places with no zone directory (firmware, WebAssembly,
// sandboxes, containers without tzdata). Link ztime::tzdb (or -lztime_tzdb)
// to have it; a program that does not link it carries none of it. With
// the shared library it is libztime_tzdb.so beside libztime.so.
//
// The build compiles the zone directory ZTIME_TZDB_DIR (the system's
// /usr/share/zoneinfo by default), all of its zones or the list
// ZTIME_TZDB_ZONES. A zone from the table reads exactly as the same zone
// loaded from its file: the same records from 1970 to 2106, the footer's
// rules included.
//
// A table built with ZTIME_TZDB_SINCE=YEAR (the default 1970 is the whole
// range) keeps each zone from 1 January of YEAR, 00:00:00 UTC, on: from then
// to 2106 it reads exactly as its file, and every earlier instant reads as
// the zone's type in force at that moment (its offset, daylight flag and
// abbreviation); the zone has no transition before it. mktime gives the
// file's answers for readings two days or more after that moment, but for
// one asked with a daylight flag the reading lacks, whose retry between
// types weighs the years left out too. Read without its footer, as
// "posixrules" is read for a TZ string without rules, a zone whose file
// lists no change after that moment reads as with its footer.
//
// Stack: the look-ups take a few hundred bytes; load_embedded_zone takes a
// zone value's load's (x86-64: up to 30 KB, the file's bytes and the
// footer's rule set in its frame), above the 8 KB that every other public
// function keeps.
#ifndef ZTIME_TZDB_H
#define ZTIME_TZDB_H

#include "ztime/ztime.h"

namespace ztime {

// Makes the table the POSIX interface's second zone directory: from now on,
// when tzset cannot open the file of a relative zone name ("Europe/Paris",
// ":Asia/Tokyo", "posixrules"), it looks the name up in the table before it
// goes on as it would without the file. Nothing else in the selection
// changes; absolute paths and the default local zone are files only. The
// next localtime, mktime or tzset selects the zone again, so a zone that
// fell back to UTC before this call is looked up. Without this call the
// table is never consulted.
ZTIME_API void use_embedded_zones();

// Loads the zone name (a leading ':' is skipped) from the table into value,
// as value.load_file loads a zone file: status ok, or not_found when the
// table lacks the name, and then the zone is UTC as after any failed load.
// Touches no process-wide state; safe on any thread, as zone values are.
ZTIME_API zone_result load_embedded_zone(zone& value, const char* name);
// The same for a name that is not NUL-terminated; one too long for any zone
// name, or holding a NUL, is not_found.
ZTIME_API zone_result load_embedded_zone(zone& value, std::string_view name);

// The number of zone names in the table, and the name at index 0 to
// count - 1, in byte order (null for any other index). Links are names of
// their own ("US/Eastern" beside "America/New_York").
ZTIME_API int embedded_zone_count();
ZTIME_API const char* embedded_zone_name(int index);

// Whether the table holds the name, compared byte for byte as a file name
// is (a leading ':' is not part of it): 1 or 0.
ZTIME_API int embedded_zone_exists(const char* name);
ZTIME_API int embedded_zone_exists(std::string_view name);

// The table's names as a range: for (const char* name : embedded_zone_names()).
class embedded_zone_range {
public:
    class iterator {
    public:
        explicit iterator(int index) : index_(index) {}
        const char* operator*() const { return embedded_zone_name(index_); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }
        bool operator!=(const iterator& other) const { return index_ != other.index_; }

    private:
        int index_;
    };
    iterator begin() const { return iterator(0); }
    iterator end() const { return iterator(embedded_zone_count()); }
    std::size_t size() const { return std::size_t(embedded_zone_count()); }
};

inline embedded_zone_range embedded_zone_names() { return embedded_zone_range{}; }

// The tz database release the table was compiled from ("2025b"), or
// "unknown" when the zone directory did not say.
ZTIME_API const char* embedded_zone_version();

// The names embedded_zone_exists and embedded_zone_version had before this
// release; they go in the next one.
[[deprecated("use embedded_zone_exists")]] ZTIME_API int has_embedded_zone(const char* name);
[[deprecated("use embedded_zone_exists")]] ZTIME_API int has_embedded_zone(std::string_view name);
[[deprecated("use embedded_zone_version")]] ZTIME_API const char* embedded_zones_version();

}  // namespace ztime

#endif  // ZTIME_TZDB_H
