// ztime: local time for unsigned 32-bit instants, 1970-01-01 00:00:00 to
// 2106-02-07 06:28:15 UTC, with the POSIX time interface.
//
// Everything lives in namespace ztime, so this header can stand beside
// <ctime> and <cstdlib>: ztime::localtime never calls ::localtime, and
// ztime::time_t is not ::time_t.
//
// Two faces over one engine, which allocates nothing and takes no locks:
//
// - Zone values (ztime::zone, at the end of this header): a program holds as
//   many as it likes and converts with them on any thread. They touch no
//   process-wide state.
// - The POSIX interface (tzset, localtime, mktime, ...): one local zone for
//   the process, chosen from TZ, with process-wide state (the local and UTC
//   rule sets, tzname, the static results of localtime, gmtime and
//   asctime). It is not reentrant: use it from one thread at a time.
//
// A null pointer where a POSIX function needs one is refused: the function
// returns its failure value with errno EINVAL and writes nothing (no record,
// buffer, static result or tzname), as each paragraph below says. mktime
// alone selects the zone before it looks at its record.
//
// ZTIME_VERSION_MAJOR, _MINOR, _PATCH and ZTIME_VERSION_STRING ("MAJOR.MINOR.PATCH")
// name the release (ztime/version.h, included here).
#ifndef ZTIME_ZTIME_H
#define ZTIME_ZTIME_H

#include <cstddef>
#include <cstdint>

#include "ztime/export.h"
#include "ztime/version.h"

namespace ztime {

// Seconds since 1970-01-01 00:00:00 UTC. Every value is an instant; there are
// none before 1970. mktime uses 4294967295 (the bits of -1) as its failure
// value, which is also the valid instant 2106-02-07 06:28:15 UTC.
using time_t = std::uint32_t;

// A broken-down time: the nine standard fields in their standard order, then
// the zone abbreviation in force and the offset east of UTC in seconds.
// tm_year counts from 1900; tm_sec is 60 (or 61) only on an inserted leap
// second. tm_zone_name points into a process-wide rule set: it never dangles,
// but the text behind it changes when that rule set is rebuilt.
struct tm {
    int tm_sec;
    int tm_min;
    int tm_hour;
    int tm_mday;
    int tm_mon;
    int tm_year;
    int tm_wday;
    int tm_yday;
    int tm_isdst;
    const char* tm_zone_name;
    int tm_utc_offset;
};

// tzname[0] is the standard-time abbreviation, tzname[1] the daylight-saving
// one; "   " (three spaces) while no abbreviation of that kind is known.
// tzset rewrites both, and every local conversion rewrites the entry of the
// type it finds.
extern ZTIME_API char* tzname[2];

// Selects local time from TZ: a zone file (":Name", "Name" or a path) read
// from the zone directory ($TZDIR, else $ZTDIR/zoneinfo, else "./"); failing
// that a POSIX TZ string such as "EST5EDT,M3.2.0,M11.1.0" (never for a value
// that begins with ':'); failing that UTC. An empty TZ is UTC; with TZ unset
// the first call selects the default zone ($ZTDIR/etc/localtime, or
// /etc/localtime) and later calls keep whatever zone is in force.
// Unlike the internal call that localtime and mktime make, this one always
// looks at TZ, so it also sees a TZ changed through the host's setenv.
// It never fails: anything it cannot read selects UTC. A TZ value of 256
// bytes or more is never cached: every selection (so every localtime,
// mktime, ctime) reads it afresh, file and all.
ZTIME_API void tzset();

// Local broken-down time of *instant. Calls tzset first (cheap while the
// environment is unchanged through ztime::putenv), then fills and returns a
// static record that every localtime call overwrites. Writes tzname.
// A null instant gives null with errno EINVAL, before any zone is selected.
ZTIME_API tm* localtime(const time_t* instant);

// As localtime, into the caller's record, without calling tzset: converts
// under the zone of the last selection (UTC with an empty abbreviation before
// the first). Writes tzname. A null instant or result gives null with errno
// EINVAL.
ZTIME_API tm* localtime_r(const time_t* instant, tm* result);

// UTC broken-down time of *instant into a static record of its own (not the
// one of localtime). Honours the leap seconds of the zone file "GMT" when
// there is one. Leaves tzname alone. A null instant gives null with errno
// EINVAL.
ZTIME_API tm* gmtime(const time_t* instant);

// The instant whose local reading is *record, its fields brought into range
// first (tm_mon 12 is next January, tm_mday 0 the last day of the month
// before). tm_isdst -1 takes the reading the search meets first; 0 or 1 asks
// for standard or daylight time and may move a time inside a gap. On success
// rewrites *record with the full reading of the instant. Calls tzset.
// Returns 4294967295 when no instant has the reading; the record then is as
// passed in (a tm_isdst above 1 having become 1). A null record gives
// 4294967295 with errno EINVAL, after the zone is selected.
ZTIME_API time_t mktime(tm* record);

// "Thu Jan  1 00:00:00 1970\n" for *record. A weekday or month outside the
// tables prints "???". Returns buffer, which must hold 26 bytes; a text that
// would need more than 26 bytes with its NUL gives null with errno EOVERFLOW
// and leaves the buffer alone. A null record or buffer gives null with errno
// EINVAL.
ZTIME_API char* asctime_r(const tm* record, char* buffer);

// asctime_r into a static buffer that asctime and ctime share. A null record
// gives null with errno EINVAL and leaves that buffer alone.
ZTIME_API char* asctime(const tm* record);

// asctime_r of localtime_r of *instant: converts under the zone of the last
// selection, without calling tzset. A null instant or buffer gives null with
// errno EINVAL, and tzname stays as it was.
ZTIME_API char* ctime_r(const time_t* instant, char* buffer);

// asctime of localtime of *instant: selects the zone from TZ first. A null
// instant gives null with errno EINVAL, before any zone is selected.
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
// alone.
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
ZTIME_API int putenv(const char* text);

// ---- Zones as values ---------------------------------------------------------

// Bytes of a zone value: a whole rule set (up to 1200 transitions, 256
// types, 50 leap records) is held inline.
constexpr std::size_t ZONE_SIZE = 16384;

// How a load ended. Every outcome but ok leaves the zone UTC.
enum class zone_status {
    ok,
    not_found,          // no zone file by that name or path
    permission_denied,  // the file exists but may not be opened
    too_many_links,     // a loop of symbolic links
    not_regular_file,   // a directory, FIFO, device or socket
    open_failed,        // any other failure to open
    read_failed,        // the read or the close failed
    path_too_long,      // zone directory, '/' and name pass 260 characters
    file_refused,       // the file's data failed a check at byte position
    tz_string_refused,  // the TZ string was refused at character position
    image_refused,      // bytes given in memory failed a check at byte position
};

struct zone_result {
    zone_status status;
    // The byte of the file or image, or the character of the TZ string, at
    // which a check refused; 0 otherwise.
    std::int32_t position;
    // Which check refused, as a code that describe() names.
    int check;
    // zone::load only: what became of the zone file before the value was
    // read as a TZ string (ok when the file was read).
    zone_status file_status;
};

// The outcome in words, such as "zone file refused at byte 36: the type
// count is not within 1..256". Writes at most size bytes, the NUL included,
// and returns the length of the whole text (as snprintf does); buffer may be
// null when size is 0.
ZTIME_API std::size_t describe(const zone_result& result, char* buffer, std::size_t size);

// One local time type of a zone: an offset east of UTC in seconds, whether
// it is daylight saving time, its abbreviation (inside the zone value), and
// how the zone file gave the times of transitions into it.
struct zone_type {
    int utc_offset;
    int is_dst;
    const char* abbrev;
    int is_std;
    int is_ut;
};

// From leap_time on, correction leap seconds in all have been inserted
// (or removed, when it falls).
struct zone_leap {
    time_t leap_time;
    std::int64_t correction;
};

// A time zone held as a value: a fixed-size, self-contained rule set with
// no pointer into process state and nothing on the heap, copied by copying
// it. A default-constructed zone is UTC, abbreviation "UTC", with no leap
// seconds.
//
// Loading reads zone files as tzset does: a relative name is joined to the
// zone directory ($TZDIR, else $ZTDIR/zoneinfo, else "./"), read from the
// environment at each load; "posixrules" and "GMT" come from there too.
// A failed load leaves the zone UTC, as tzset would make it (from the zone
// file "GMT" with its leap seconds when there is one), so it is always
// usable, and says why in its result.
//
// Threads: the const members (the conversions and the view) may run at
// once on the same zone from any number of threads. A load writes the zone:
// nothing else may use that zone while it runs. Loads of different zones
// may run at once while nobody changes the environment. No member writes
// tzname, a static buffer or any other global.
class ZTIME_API zone {
public:
    zone();

    // As tzset reads TZ: a zone file (":Name", "Name" or a path), else a
    // POSIX TZ string (never for a value that begins with ':'). The empty
    // value is UTC ("GMT", no file read); null is the default local zone
    // ($ZTDIR/etc/localtime, or /etc/localtime), as for TZ unset.
    zone_result load(const char* value);
    // A zone file only, by name under the zone directory or by path; null
    // is the default local zone.
    zone_result load_file(const char* name);
    // A POSIX TZ string only, such as "CET-1CEST,M3.5.0,M10.5.0/3"; null
    // reads as the empty text, which is refused.
    zone_result load_tz_string(const char* text);
    // A compiled zone file (TZif) held in memory, footer included.
    zone_result load_image(const unsigned char* bytes, std::size_t length);

    // As localtime_r under this zone: the broken-down time of instant, with
    // tm_zone_name pointing into this zone value (valid while it lives and
    // is not loaded again). Null, with errno EINVAL, for a null result.
    tm* to_local(time_t instant, tm* result) const;

    // As mktime under this zone, with the same answers: the instant whose
    // local reading is *record, the record rewritten on success;
    // 4294967295 when there is none, and with errno EINVAL for null.
    time_t to_instant(tm* record) const;

    // As strftime, with %s computed under this zone.
    std::size_t format(char* buffer, std::size_t size, const char* format,
                       const tm* record) const;

    // The rule set, read-only, for tools. Indices outside the counts give
    // an empty type (offset 0, abbreviation ""), instant 0, type -1 and an
    // empty leap record.
    int type_count() const;
    zone_type type(int index) const;
    int transition_count() const;
    time_t transition_time(int index) const;
    int transition_type(int index) const;
    int leap_count() const;
    zone_leap leap(int index) const;
    // The type in force before the first transition (or always).
    int default_type() const;

private:
    alignas(8) unsigned char storage_[ZONE_SIZE];
};

}  // namespace ztime

#endif  // ZTIME_ZTIME_H
