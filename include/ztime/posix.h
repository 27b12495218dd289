// ztime's POSIX time interface for unsigned 32-bit instants, 1970-01-01
// 00:00:00 to 2106-02-07 06:28:15 UTC: tzset, localtime, gmtime, mktime,
// asctime, ctime, strftime, tzname, and the environment they read TZ from.
// One local zone for the process, chosen from TZ, with process-wide state
// (the local and UTC rule sets, tzname, the static results of localtime,
// gmtime and asctime). For zones a program holds as values, see
// ztime/zone.h.
//
// Everything lives in namespace ztime, so this header can stand beside
// <ctime> and <cstdlib>: ztime::localtime never calls ::localtime, and
// ztime::time_t is not ::time_t.
//
// Threads. localtime_r, gmtime_r, ctime_r, asctime_r, mktime, strftime and
// tzset may run on any number of threads at once; so may localtime, gmtime,
// ctime and asctime, except that each of these four returns a static record
// or buffer that every call of its family overwrites (not thread-safe, as
// POSIX allows). With TZ unchanged a conversion takes no lock and writes no
// memory that another thread writes: tzname only where an entry changes.
// A selection (tzset, or the one localtime, ctime and mktime make after
// ztime::putenv changed the environment) runs under a lock that
// ztime::putenv takes too; a conversion on another thread meanwhile reads
// the zone before the selection or the zone after it, never a mix. For
// that the process holds a second local rule set (16 KiB) and a slot of 64
// bytes for each of up to 64 threads that convert; a 65th thread at once
// converts under the lock. tzset takes the lock each time (it reads TZ);
// the first gmtime or gmtime_r of the process too (it loads the UTC
// rules). The host's setenv does not take it: change TZ through
// ztime::putenv while other threads convert.
//
// Names. The text behind a tm_zone_name that the local conversions give
// (localtime, localtime_r, ctime, ctime_r, mktime) and behind tzname keeps
// its bytes for the life of the process, whatever any thread selects
// afterwards, as the C library keeps tm_zone: each distinct abbreviation of
// the zones selected is kept once, without allocation, in 4096 bytes that
// hold the system's zones' 187 several times over. Once those are full (only
// hostile zones, with names made up by the hundred, get there) a name not
// kept before reads as "   " (three spaces, tzname's placeholder); the
// offset and the daylight flag stay right. gmtime's names are the UTC
// rules', loaded once.
//
// Stack (x86-64, measured along the call graph by scripts/measure-footprint):
// a conversion with the zone already selected, asctime, ctime_r, strftime
// without %s, getenv and putenv take at most 1.2 KB. A selection (tzset,
// the first localtime, gmtime or mktime after TZ changed) loads a zone and
// takes up to 3.8 KB (its buffers are the face's static storage); mktime
// (and %s) takes up to 38 KB for its search, above the 8 KB that every
// other public function keeps.
//
// A null pointer where a POSIX function needs one is refused: the function
// returns its failure value with errno EINVAL and writes nothing (no record,
// buffer, static result or tzname), as each paragraph below says. mktime
// alone selects the zone before it looks at its record.
#ifndef ZTIME_POSIX_H
#define ZTIME_POSIX_H

#include <cstddef>

#include "ztime/export.h"
#include "ztime/types.h"

namespace ztime {

// tzname[0] is the standard-time abbreviation, tzname[1] the daylight-saving
// one; "   " (three spaces) while no abbreviation of that kind is known.
// tzset rewrites both, and every local conversion rewrites the entry of the
// type it finds (localtime, localtime_r, ctime, ctime_r, mktime, and
// strftime's %s).
// Threads: each entry is stored as a release atomic store of the pointer,
// and only when it changes. A thread that reads tzname while others convert
// reads each entry with an acquire atomic load (__atomic_load_n(&tzname[i],
// __ATOMIC_ACQUIRE)) and gets the name of some type of the zone in force;
// during a selection, an entry may still name a type of the zone before it,
// and the two entries may come from different zones. Once the selection
// returns, both entries name types of the new zone, and the conversions that
// ran beside it leave them so. The text an entry points to is kept for the
// life of the process and never changes, whatever zone is selected later.
extern ZTIME_API char* tzname[2];

// Selects local time from TZ: a zone file (":Name", "Name" or a path) read
// from the zone directory: $TZDIR, else $ZTDIR/zoneinfo, else the system's
// /usr/share/zoneinfo, and "./" only where that is no directory (the rule
// of zone values loaded without a directory; here found once per process,
// at the first load that needs it). Failing that, a POSIX TZ string such
// as "EST5EDT,M3.2.0,M11.1.0" (never for a value that begins with ':');
// failing that UTC. An empty TZ is UTC; with TZ unset
// the first call selects the default zone ($ZTDIR/etc/localtime, or
// /etc/localtime) and later calls keep whatever zone is in force.
// Unlike the internal call that localtime and mktime make, this one always
// looks at TZ, so it also sees a TZ changed through the host's setenv.
// It never fails: anything it cannot read selects UTC. A TZ value of 256
// bytes or more is never cached: every selection (so every localtime,
// mktime, ctime) reads it afresh, file and all. A TZ string takes the leap
// records of "posixrules", kept from its first read and read again only
// when the file changed (one stat per selection, by its device, inode,
// size, mode, modification and status-change times); a daylight part
// without rules ("EST5EDT") reads the file for its transitions. Stack:
// at most 3.8 KB on x86-64 (the file's bytes and the footer's rule set are
// read into 25 KB of the face's static storage, under the selection lock).
// Thread-safe: it takes the selection lock; a TZ equal byte for byte to the
// cached value rebuilds nothing.
ZTIME_API void tzset();

// Local broken-down time of *instant. Calls tzset first (cheap while the
// environment is unchanged through ztime::putenv), then fills and returns a
// static record that every localtime call overwrites. Writes tzname.
// A null instant gives null with errno EINVAL, before any zone is selected.
// Not thread-safe in its result: the selection and the conversion are, but
// two threads share the static record.
ZTIME_API tm* localtime(const time_t* instant);

// As localtime, into the caller's record, without calling tzset: converts
// under the zone of the last selection (UTC with an empty abbreviation before
// the first). Writes tzname. A null instant or result gives null with errno
// EINVAL. Thread-safe, with no lock.
ZTIME_API tm* localtime_r(const time_t* instant, tm* result);

// UTC broken-down time of *instant into a static record of its own (not the
// one of localtime). Honours the leap seconds of the zone file "GMT" when
// there is one. Leaves tzname alone. A null instant gives null with errno
// EINVAL. Not thread-safe in its result (the static record); use gmtime_r.
ZTIME_API tm* gmtime(const time_t* instant);

// As gmtime, into the caller's record. A null instant or result gives null
// with errno EINVAL. Thread-safe: the first call of the process (of gmtime
// or gmtime_r) loads the UTC rules under the selection lock, later calls
// take no lock.
ZTIME_API tm* gmtime_r(const time_t* instant, tm* result);

// The instant whose local reading is *record, its fields brought into range
// first (tm_mon 12 is next January, tm_mday 0 the last day of the month
// before). tm_isdst -1 takes the reading the search meets first; 0 or 1 asks
// for standard or daylight time and may move a time inside a gap. On success
// rewrites *record with the full reading of the instant. Calls tzset.
// Returns 4294967295 when no instant has the reading; the record then is as
// passed in (a tm_isdst above 1 having become 1). A null record gives
// 4294967295 with errno EINVAL, after the zone is selected.
// Thread-safe, with no lock while TZ is unchanged: the search's own
// readings go to tzname once it is done, the last of each kind.
// Bounded on every zone the reader takes: a call counts its work and gives
// up past a budget (under a millisecond), failing as when no instant has
// the reading; no zone of tzdata comes near it, nor has any hostile file
// built so far (times out of order, hundreds of types, leap records of
// hours) passed it. On such files a retry between types may give up
// sooner, on its own budget, where leap records move readings by more
// than the offsets do, and tzname after a retry may keep its entry from
// before the retry where the literal search would have named one of the
// retry's types.
ZTIME_API time_t mktime(tm* record);

// "Thu Jan  1 00:00:00 1970\n" for *record. A weekday or month outside the
// tables prints "???". Returns buffer, which must hold 26 bytes; a text that
// would need more than 26 bytes with its NUL gives null with errno EOVERFLOW
// and leaves the buffer alone. A null record or buffer gives null with errno
// EINVAL. Thread-safe: it reads only its arguments.
ZTIME_API char* asctime_r(const tm* record, char* buffer);

// asctime_r into a static buffer that asctime and ctime share. A null record
// gives null with errno EINVAL and leaves that buffer alone. Not thread-safe
// in its result (the shared buffer).
ZTIME_API char* asctime(const tm* record);

// asctime_r of localtime_r of *instant: converts under the zone of the last
// selection, without calling tzset. A null instant or buffer gives null with
// errno EINVAL, and tzname stays as it was. Thread-safe, with no lock.
ZTIME_API char* ctime_r(const time_t* instant, char* buffer);

// asctime of localtime of *instant: selects the zone from TZ first. A null
// instant gives null with errno EINVAL, before any zone is selected. Not
// thread-safe in its result (asctime's buffer).
ZTIME_API char* ctime(const time_t* instant);

// Formats *record under format into buffer, at most size bytes with the NUL.
// Conversions: %a %A %b %B %c %C %d %D %e %F %g %G %h %H %I %j %k %l %m %M %n
// %p %P %r %R %s %S %t %T %u %U %V %w %W %x %X %y %Y %z %Z %%, flags _ - 0 ^ #
// and the modifiers E and O (accepted, no effect). Names are English, %Z is
// tm_zone_name. Any other conversion character prints as itself. There are
// no field widths. Returns the count of characters written without the NUL,
// or 0 when the result needs size bytes or more (the buffer then holds its
// first size characters, unterminated), when a name is asked for with
// tm_wday or tm_mon out of range, for %Z with a null tm_zone_name, and for %s
// when mktime fails. An empty result also returns 0. A null format or
// record, or a null buffer with a size above 0, returns 0 with errno EINVAL;
// with size 0 nothing is written, the buffer may be null, and errno is left
// alone. Thread-safe: its output state and number scratch are the call's
// own; %s is mktime's (with its tzset), %Z reads the record.
ZTIME_API std::size_t strftime(char* buffer, std::size_t size, const char* format,
                               const tm* record);

// The host environment's value of name, or null when unset; null with errno
// EINVAL for a null name.
ZTIME_API const char* getenv(const char* name);

// "NAME=value" sets NAME, "NAME" removes it; the environment keeps its own
// copy. Returns 0, also when nothing changed, or -1 with errno ENOMEM when
// the host cannot store it, or -1 with errno EINVAL for a text without a
// name (null, "" or "=x") or whose name passes 255 bytes; the environment is
// then unchanged.
// Change TZ through this function (it moves the counter that makes the
// internal tzset cheap), or call tzset() after changing it any other way.
// Thread-safe beside the POSIX functions: it takes the selection lock, so a
// selection never reads the environment while it changes. (The host's
// getenv and setenv do not take it.)
ZTIME_API int putenv(const char* text);

}  // namespace ztime

#endif  // ZTIME_POSIX_H
