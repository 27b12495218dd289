// ztime's zones as values: a ztime::zone holds a whole rule set inline, is
// loaded from a zone file, a TZ string or bytes in memory, and converts both
// ways and formats under it. A program holds as many as it likes and uses
// them on any thread; they touch no process-wide state (no TZ selection, no
// tzname, no static result). For the process's one local zone, see
// ztime/posix.h; for many instants in one call, ztime/batch.h.
#ifndef ZTIME_ZONE_H
#define ZTIME_ZONE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ztime/export.h"
#include "ztime/types.h"

namespace ztime {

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
    offset_refused,     // zone::load_offset: no ISO offset, refused at character position
};

// The outcome's words without the detail of a check, such as "zone file not
// found" or "TZ string refused": a static text.
ZTIME_API const char* status_text(zone_status status);

// The enumerator's own name, such as "ok" or "not_found", for logs and
// tests: a static text; "unknown" for a value outside the enumeration.
ZTIME_API const char* zone_status_name(zone_status status);

// Room for the path a load tried, its NUL included.
constexpr std::size_t ZONE_PATH_SIZE = 261;

// A load's outcome. It tests as true when the load succeeded (status ok),
// so "if (!zone.load(name))" catches every failure.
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

    explicit operator bool() const noexcept { return status == zone_status::ok; }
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

// The enumerator's own name: "unique", "skipped" or "repeated", a static
// text; "unknown" for a value outside the enumeration.
ZTIME_API const char* civil_kind_name(civil_kind kind);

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
// The answers are what to_local reads, on every file the reader takes (its
// times in any order, leap records of any size): the lookup of the reading
// of any instant names that instant. Where a hostile file makes one reading
// occur more than twice, repeated gives the first instant that reads it as
// pre and the last as post, trans where pre's run of alike readings ends;
// where the readings jump over one more than once, skipped gives the first
// jump.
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
// Loading reads zone files as tzset does: a relative name is joined to the
// zone directory the load is given, else, by tzset's rule, $TZDIR, else
// $ZTDIR/zoneinfo, else the system's /usr/share/zoneinfo when it is there,
// else "./" (the environment is read at each load, where tzset reads it
// once per process; whether the system's directory is there is asked once
// per process); "posixrules" and "GMT" come from that directory too. A null or empty directory is not given.
// A TZ string takes the leap records of "posixrules": they are read once and
// kept for every zone value of the process (tzset keeps its own), and read
// again when the file's identity changed (device, inode, size, mode,
// modification or status-change time: one stat per such load, no open); a
// rewrite in place that keeps the size within one tick of the file
// system's clock goes unseen. A daylight part without rules ("EST5EDT")
// reads the file for its transitions at every load.
// A load takes up to 30 KB of stack on x86-64: the file's bytes (9.3 KB)
// and the footer's rule set (16 KB) live in the load's frame, as the zone
// beside them has no room for them.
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
//
// Stack (x86-64, measured along the call graph by scripts/measure-footprint):
// to_local, lookup, choose_instant, the transitions, format without %s and
// the view take at most 0.5 KB. A load takes up to 30 KB (above), and
// to_instant (and %s) up to 38 KB for mktime's search: both are above the
// 8 KB that every other public function keeps.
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
    // A fixed offset read the ISO 8601 way, east of UTC positive: "+08:00",
    // "+08", "-0330", "Z", "UTC", "UTC+3", "UTC-03:30", "GMT+3" (hours
    // 0-23, minutes 0-59; letter case is ignored in UTC, GMT and Z). A TZ
    // value reads "UTC+3" the POSIX way, three hours west; this call never
    // does. The zone's abbreviation is the zone files' for such offsets
    // ("+08", "+0530", "-0330"), "UTC" for offset 0; its name the text.
    // Anything else is refused as offset_refused at the character where it
    // went wrong.
    zone_result load_offset(std::string_view text);

    // As localtime_r under this zone: the broken-down time of instant, with
    // tm_zone_name pointing into this zone value (valid while it lives and
    // is not loaded again). Null, with errno EINVAL, for a null result.
    tm* to_local(time_t instant, tm* result) const;

    // As mktime under this zone, with the same answers: the instant whose
    // local reading is *record, the record rewritten on success;
    // 4294967295 when there is none, and with errno EINVAL for null.
    // Bounded as mktime is (<ztime/posix.h>), on every zone a load takes.
    time_t to_instant(tm* record) const;

    // The same as a value (nothing can fail for an instant of the range).
    tm to_local(time_t instant) const;

    // Every answer of a local reading: its fields as in a tm (tm_isdst,
    // tm_wday and tm_yday are not read), any field outside its range
    // carried by plain calendar arithmetic, as a civil time is: 00:00 with
    // tm_sec 10800 is 03:00, tm_min 90 the next hour. (mktime instead adds
    // seconds outside 0..59 after its search.) In a zone with leap seconds
    // the answers read as to_local reads them: a reading at second 60 or
    // more names the inserted second that shows it, and is the next minute
    // where none does.
    civil_lookup lookup(const tm& reading) const;

    // The instant of a local reading as choice takes it (see civil_choice),
    // or nothing when the choice rejects it, the instant lies outside the
    // range, or choice is none of civil_choice's values. The reading is
    // read as lookup reads it.
    std::optional<time_t> choose_instant(const tm& reading, civil_choice choice) const;

    // The name choose_instant had before this release; it goes in the next
    // one. (to_instant(&record), mktime's answer, keeps its name.)
    [[deprecated("use choose_instant")]] std::optional<time_t> to_instant(
        const tm& reading, civil_choice choice) const;

    // The first transition after instant, and the last one before it:
    // nothing when there is none in the range. A transition is an instant
    // whose type, as to_local reads it, has another offset, daylight flag or
    // abbreviation than the instant before (before: that one's type, after:
    // its own), on every file the reader takes, its times in order or not;
    // an entry that changes nothing a reading shows is none, and leap
    // records make none. The reader's entry at instant 0, which holds the
    // type in force since before 1970, is no transition; a file's own entry
    // at 0 is one from the default type, which only previous_transition
    // can name (as only next_transition can name one at 4294967295).
    // Walked from either end they list the same transitions.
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

}  // namespace ztime

#endif  // ZTIME_ZONE_H
