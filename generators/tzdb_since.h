// The embedded table trimmed by year (ZTIME_TZDB_SINCE): what an entry
// keeps of a zone so that it reads as its file from 1 January of that year,
// 00:00:00 UTC, on, and the check that it does.
//
// Before that moment a trimmed zone reads as its type in force at it: the
// entry's first transition, at instant 0, takes that type (as the reader
// moves a zone's last change before 1970 there), and every change the file
// lists up to the moment is left out. The types and the abbreviation text
// stay whole, since mktime's retry between types walks them all; the leap
// records stay whole too, since a reading counts every leap before it.
#ifndef ZTIME_GENERATORS_TZDB_SINCE_H
#define ZTIME_GENERATORS_TZDB_SINCE_H

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// 1 January of year (1970..2106), 00:00:00 UTC.
time_t year_start(int year);

// How the kept rule set stands to the file's.
struct trimmed_zone {
    // The entry keeps the footer, which the load merges after the kept
    // transitions as it merges it after the file's.
    bool keeps_footer;
    // Read without its footer (as "posixrules" is read for a TZ string that
    // gives no rules), the entry also reads as the file without its footer
    // from the moment on. It does not where the file lists no change after
    // the moment and its footer's rules do: the entry then holds the
    // footer's changes as transitions of its own and no footer.
    bool reads_without_footer;
};

// file: the zone's rule set before the footer step (as decode_zone_image
// gives it with want_footer 0); merged: with the footer merged. Writes the
// rule set an entry holds for instants from since on into *kept.
trimmed_zone trim_since(const zone_rules& file, const zone_rules& merged, time_t since,
                        zone_rules* kept);

// Whether table reads as file from since on (the same type's reading after
// each change, the same leap records) and, before since, as file reads at
// since: one transition at instant 0, none after it up to since.
bool reads_alike_since(const zone_rules& table, const zone_rules& file, time_t since);

}  // namespace ztime

#endif  // ZTIME_GENERATORS_TZDB_SINCE_H
