// ztime's batch calls: columns of instants (log lines, metrics, a query's
// rows) converted and formatted in one call, into the caller's storage.
// Each answer is the one the one-at-a-time member of ztime::zone
// (ztime/zone.h) gives for that element; the calls only lay the work out so
// that the machine overlaps it. They allocate nothing, write nothing but
// the output arrays (and errno on a refusal), and may run on the same zone
// from any number of threads, as its const members may.
//
// A null array (or batch_format's format) with a count above 0 writes
// nothing and gives count with errno EINVAL; with a count of 0 a call reads
// and writes nothing, whatever its pointers.
//
// Stack: at most 8 KB a call (x86-64, measured along the call graph by
// scripts/measure-footprint: batch_format 7.0 KB, batch_to_local 5.6 KB,
// batch_to_utc 5.4 KB, batch_to_local_fields 3.6 KB, batch_to_utc_fields
// 3.4 KB, batch_choose_instant 0.6 KB), except batch_to_instant and a
// format with %s, which reach mktime's search (up to 38 KB: not yet within
// the bound). The tables a long call gathers (19 KB) live in four slots of
// static storage that a call borrows for its duration without waiting; a
// call that finds every slot taken (a fifth at once) works without them,
// with the same answers and a slower type lookup.
// On a machine with AVX-512, batch_to_local and batch_to_local_fields
// write results of 8 MB or more with streaming stores, which bypass the
// caches: a caller that reads them straight after takes them from memory.
#ifndef ZTIME_BATCH_H
#define ZTIME_BATCH_H

#include <cstddef>
#include <cstdint>

#include "ztime/export.h"
#include "ztime/types.h"
#include "ztime/zone.h"

namespace ztime {

// One local reading in 16 bytes, for programs that need only some fields.
// Unlike tm, year and month are as written (2024, 1-12); the rest is as
// to_local gives it: second 60 (or more) only on an inserted leap second,
// weekday 0-6 from Sunday, day of the year 0-365, the index of the zone's
// type in force (zone::type), its daylight flag and offset east of UTC.
// A reading whose year does not fit 16 bits (only under a zone file's leap
// correction far beyond any real one) has year -32768 and every other
// civil field 0.
struct local_fields {
    std::int16_t year;
    std::uint8_t month;
    std::uint8_t mday;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t wday;
    std::uint16_t yday;
    std::uint8_t type_index;
    std::uint8_t is_dst;
    std::int32_t utc_offset;
};

// results[i] as local_zone.to_local(instants[i], &results[i]) leaves it,
// for i below count. Returns how many readings did not fit a tm (for which
// to_local gives null): 0 but under a hostile zone file's leap records.
ZTIME_API std::size_t batch_to_local(const zone& local_zone, const time_t* instants,
                                     std::size_t count, tm* results);

// The same readings in the compact form. Returns the count of readings
// whose year did not fit (year -32768), 0 for every real zone.
ZTIME_API std::size_t batch_to_local_fields(const zone& local_zone, const time_t* instants,
                                            std::size_t count, local_fields* results);

// UTC readings, as a default-constructed zone gives them (abbreviation
// "UTC", no leap seconds; tm_zone_name points to a constant text).
ZTIME_API void batch_to_utc(const time_t* instants, std::size_t count, tm* results);
ZTIME_API void batch_to_utc_fields(const time_t* instants, std::size_t count,
                                   local_fields* results);

// Formats each instant's local reading under one format into a slot of
// stride bytes: slot i begins at buffer + i * stride and receives what
// local_zone.format(slot, stride, format, &reading) writes there, its NUL
// included; the slot's bytes after the NUL are left alone. lengths, unless
// null, receives each format result (0 for a text that did not fit its
// slot, a failed conversion, or an empty text).
// Returns how many results were 0. Formats made only of plain text and
// %Y %m %d %H %M %S %j %e %y %F %T %R %D %n %t %% take a path without the
// directive loop; the answers are the same.
ZTIME_API std::size_t batch_format(const zone& local_zone, const char* format,
                                   const time_t* instants, std::size_t count, char* buffer,
                                   std::size_t stride, std::size_t* lengths);

// instants[i] as local_zone.to_instant gives it for a copy of readings[i]
// (which is not rewritten): mktime's answer, 4294967295 where no instant
// has the reading. Returns how many were 4294967295.
ZTIME_API std::size_t batch_to_instant(const zone& local_zone, const tm* readings,
                                       std::size_t count, time_t* instants);

// instants[i] as local_zone.choose_instant(readings[i], choice) gives it:
// FAILURE_INSTANT where that gives nothing (choice rejects a gap or a
// fold, or the instant lies outside the range). Returns how many gave
// nothing, so an element 4294967295 beyond that count is the range's last
// instant itself. A choice that is none of civil_choice's values gives
// nothing for every reading, with errno EINVAL.
ZTIME_API std::size_t batch_choose_instant(const zone& local_zone, const tm* readings,
                                           std::size_t count, civil_choice choice,
                                           time_t* instants);

// The name batch_choose_instant had before this release; it goes in the
// next one.
[[deprecated("use batch_choose_instant")]] ZTIME_API std::size_t batch_to_instant(
    const zone& local_zone, const tm* readings, std::size_t count, civil_choice choice,
    time_t* instants);

}  // namespace ztime

#endif  // ZTIME_BATCH_H
