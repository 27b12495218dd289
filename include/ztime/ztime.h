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
//   asctime). Thread-safe as POSIX asks; see "Threads" below.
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
// ztime::putenv while other threads convert. The text behind a
// tm_zone_name that the local conversions give (and behind tzname) lies in
// those rule sets: the next re-selection may rewrite it, so a program that
// changes TZ while other threads convert reads that text only where no
// selection can run meanwhile (or takes the offset and flag instead).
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
#include <optional>
#include <string_view>

#include "ztime/export.h"
#include "ztime/version.h"

namespace ztime {

// Seconds since 1970-01-01 00:00:00 UTC. Every value is an instant; there are
// none before 1970. mktime uses 4294967295 (the bits of -1) as its failure
// value, which is also the valid instant 2106-02-07 06:28:15 UTC.
using time_t = std::uint32_t;

// The failure value of mktime and zone::to_instant, as a name.
constexpr time_t FAILURE_INSTANT = 4294967295u;

// A signed count of seconds since 1970 (a std::time_t, a chrono count) as
// an instant, or nothing when it lies outside 1970..2106 instead of the
// wrapped value that a plain conversion gives (5000000000 is no 1992).
constexpr std::optional<time_t> instant_from_seconds(std::int64_t seconds) noexcept {
    if (seconds < 0 || seconds > std::int64_t(FAILURE_INSTANT)) return std::nullopt;
    return time_t(seconds);
}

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
// type it finds (localtime, localtime_r, ctime, ctime_r, mktime, and
// strftime's %s).
// Threads: each entry is stored as a relaxed atomic store of the pointer,
// and only when it changes. A thread that reads tzname while others convert
// reads each entry with a relaxed atomic load (__atomic_load_n(&tzname[i],
// __ATOMIC_RELAXED)) and gets the name of some type of the zone in force;
// during a selection, an entry may still name a type of the zone before it,
// and the two entries may come from different zones. Once the selection
// returns, both entries point into the new zone's rules, and the
// conversions that ran beside it leave them so.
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
    text_refused,       // a string_view passes the room of a name or TZ string, or holds a NUL
};

// The outcome's words without the detail of a check, such as "zone file not
// found" or "TZ string refused": a static text.
ZTIME_API const char* status_text(zone_status status);

// Room for the path a load tried, its NUL included.
constexpr std::size_t ZONE_PATH_SIZE = 261;

struct zone_result {
    zone_status status;
    // The byte of the file or image, or the character of the TZ string, at
    // which a check refused, as an offset from 0 (describe() says a TZ
    // string's character counting from 1, as the ztime tool does); 0
    // otherwise.
    std::int32_t position;
    // Which check refused, as a code that describe() names.
    int check;
    // zone::load only: what became of the zone file before the value was
    // read as a TZ string (ok when the file was read), and for a file that
    // was refused its byte and check.
    zone_status file_status;
    std::int32_t file_position;
    int file_check;
    // The zone file the load tried to read, as opened ("/usr/share/zoneinfo/
    // Europe/Paris"), cut to fit; empty when no file was tried.
    char path[ZONE_PATH_SIZE];
};

// The outcome in words, the ztime tool's, such as "zone file refused at byte
// 36: the type count (typecnt) must lie within 1..256 (/usr/share/zoneinfo/
// Broken)" or "TZ string refused at character 15: the start date is not
// followed by ',' and an end date". A failed file load names the path it
// tried, but for a value that zone::load then read as a TZ string: there the
// string's refusal follows the file's. Writes at most size bytes, the NUL
// included, and returns the length of the whole text (as snprintf does);
// buffer may be null when size is 0.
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

// Room for a zone's name inside the value, its NUL included.
constexpr std::size_t ZONE_NAME_SIZE = 224;

// What a local reading is in a zone: one instant has it, none (a gap, when
// the clocks went forward), or two (a fold, when they went back).
enum class civil_kind { unique, skipped, repeated };

// Every answer of a local reading, as cctz's civil lookup gives it. The
// instants are signed counts of seconds since 1970: a reading near either
// end of the range may have answers outside it.
//   unique:   pre, trans and post are the one instant; before and after
//             the type in force there.
//   skipped:  pre is the instant of the reading under the offset before
//             the transition (it lies after trans), post the one under the
//             offset after it (before trans); trans is the transition.
//   repeated: pre (the earlier, under the offset before), trans, post (the
//             later, under the offset after), in that order.
struct civil_lookup {
    civil_kind kind;
    std::int64_t pre;
    std::int64_t trans;
    std::int64_t post;
    zone_type before;
    zone_type after;
};

// Which instant a reading that is not unique takes. The choices follow the
// offsets, never the daylight flag.
enum class civil_choice {
    compatible,  // a gap moves forward by its length (pre), a fold takes the earlier
    earlier,     // the earlier instant: post in a gap, pre in a fold
    later,       // the later instant: pre in a gap, post in a fold
    reject,      // nothing for a gap or a fold
};

// A change of offset, daylight flag or abbreviation, and the types on its
// two sides.
struct zone_transition {
    time_t instant;
    zone_type before;
    zone_type after;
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
// Loading reads zone files as tzset does, but for where: a relative name is
// joined to the zone directory the load is given, else $TZDIR, else
// $ZTDIR/zoneinfo, else the system's /usr/share/zoneinfo when it is there,
// else "./" (the environment is read at each load); "posixrules" and "GMT"
// come from that directory too. A null or empty directory is not given.
// Every load taking a text has a std::string_view form, which copies the
// text onto the stack: one longer than a path (260 bytes) or a TZ string
// (511 bytes) may be, or one holding a NUL, is refused as text_refused.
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
    zone_result load(const char* value, const char* directory);
    zone_result load(std::string_view value, std::string_view directory = {});
    // A zone file only, by name under the zone directory or by path; null
    // is the default local zone.
    zone_result load_file(const char* name);
    zone_result load_file(const char* name, const char* directory);
    zone_result load_file(std::string_view name, std::string_view directory = {});
    // A POSIX TZ string only, such as "CET-1CEST,M3.5.0,M10.5.0/3"; null
    // reads as the empty text, which is refused.
    zone_result load_tz_string(const char* text);
    zone_result load_tz_string(std::string_view text);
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

    // The same as a value (nothing can fail for an instant of the range).
    tm to_local(time_t instant) const;

    // Every answer of a local reading: its fields as in a tm (tm_isdst,
    // tm_wday and tm_yday are not read), any field outside its range
    // carried by plain calendar arithmetic, as a civil time is: 00:00 with
    // tm_sec 10800 is 03:00, tm_min 90 the next hour. (mktime instead adds
    // seconds outside 0..59 after its search.) In a zone with leap seconds
    // the answers read as to_local reads them; second 60 is the next minute.
    civil_lookup lookup(const tm& reading) const;

    // The instant of a local reading as choice takes it (see civil_choice),
    // or nothing when the choice rejects it, the instant lies outside the
    // range, or choice is none of civil_choice's values.
    std::optional<time_t> to_instant(const tm& reading, civil_choice choice) const;

    // The first transition after instant, and the last one before it:
    // nothing when there is none in the range. The reader's entry at
    // instant 0, which holds the type in force since before 1970, is no
    // transition, and neither is an entry that changes nothing a reading
    // shows.
    std::optional<zone_transition> next_transition(time_t instant) const;
    std::optional<zone_transition> previous_transition(time_t instant) const;

    // What the zone was loaded from, as given (an IANA name, a path, a TZ
    // string); for the default local zone its name below a zone directory
    // (see local_zone_name); "UTC" for a default-constructed zone or after
    // a failed load; empty after load_image, or when the text needs more
    // than ZONE_NAME_SIZE bytes. Valid while the zone lives and is not
    // loaded again.
    const char* name() const;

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

// The local zone's name as the zone libraries find it: TZ when it is set
// (without a leading ':'), else the target of the /etc/localtime link
// ($ZTDIR/etc/localtime when ZTDIR is set) below a zone directory
// ("Europe/Paris" for /usr/share/zoneinfo/Europe/Paris), else the empty
// text. Writes at most size bytes, the NUL included, and returns the length
// of the whole name, as snprintf does; buffer may be null when size is 0
// (a null buffer with a size above 0 gives 0 with errno EINVAL).
ZTIME_API std::size_t local_zone_name(char* buffer, std::size_t size);

// ---- Many instants at once -----------------------------------------------------
//
// Columns of instants (log lines, metrics, a query's rows) converted and
// formatted in one call, into the caller's storage. Each answer is the one
// the one-at-a-time member gives for that element; the calls only lay the
// work out so that the machine overlaps it. They allocate nothing, write
// nothing but the output arrays (and errno on a refusal), and may run on
// the same zone from any number of threads, as its const members may.
// A null array with a count above 0 writes nothing and gives count with
// errno EINVAL. A call takes up to about 48 KB of stack for its work
// tables (no heap): a thread with a smaller stack converts one at a time.
// On a machine with AVX-512, batch_to_local and batch_to_local_fields
// write results of 8 MB or more with streaming stores, which bypass the
// caches: a caller that reads them straight after takes them from memory.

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
// included; the slot's bytes after the NUL are left alone. lengths, unless null, receives each format result (0 for a
// text that did not fit its slot, a failed conversion, or an empty text).
// Returns how many results were 0. Formats made only of plain text and
// %Y %m %d %H %M %S %j %e %y %F %T %R %D %n %t %% take a path without the
// directive loop; the answers are the same.
ZTIME_API std::size_t batch_format(const zone& local_zone, const char* format,
                                   const time_t* instants, std::size_t count, char* buffer,
                                   std::size_t stride, std::size_t* lengths);

// instants[i] as local_zone.to_instant gives it for a copy of readings[i]
// (which is not rewritten): 4294967295 where no instant has the reading.
// Returns how many were 4294967295.
ZTIME_API std::size_t batch_to_instant(const zone& local_zone, const tm* readings,
                                       std::size_t count, time_t* instants);

// instants[i] as local_zone.to_instant(readings[i], choice) gives it:
// FAILURE_INSTANT where that gives nothing (choice rejects a gap or a
// fold, or the instant lies outside the range). Returns how many gave
// nothing, so an element 4294967295 beyond that count is the range's last
// instant itself. A choice that is none of civil_choice's values gives
// nothing for every reading, with errno EINVAL.
ZTIME_API std::size_t batch_to_instant(const zone& local_zone, const tm* readings,
                                       std::size_t count, civil_choice choice, time_t* instants);

}  // namespace ztime

#endif  // ZTIME_ZTIME_H
