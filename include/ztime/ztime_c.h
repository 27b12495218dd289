/* ztime for C: zone values and the POSIX time interface of ztime for
 * unsigned 32-bit instants (1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC),
 * from C99 on. Every name carries the prefix ztime_ (ZTIME_ for constants),
 * so this header stands beside <time.h> and <stdlib.h>.
 *
 * Link -lztime (CMake: ztime::ztime); the functions marked "embedded table"
 * need -lztime_tzdb before it as well (CMake: ztime::tzdb).
 *
 * Nothing here allocates. A ztime_zone is plain storage the caller owns:
 * on the stack, static, or inside a struct of its own; one zone may be read
 * by any number of threads, and each thread may load its own. The POSIX-style
 * functions (ztime_tzset, ztime_localtime, ...) share one process-wide local
 * zone, with the thread safety of their C++ namesakes (see "The POSIX
 * interface" below).
 *
 * Stack: each function takes what its C++ namesake takes and a few hundred
 * bytes more; the batch calls pass C records through the C++ ones 32 at a
 * time (ztime_zone_batch_to_local, the deepest, 7.4 KB on x86-64).
 *
 * An enumeration given to a function here (a status in a result, a choice)
 * may hold any int, as C allows: a value outside the enumeration is read as
 * that int and refused (or described) as each function says. */
#ifndef ZTIME_ZTIME_C_H
#define ZTIME_ZTIME_C_H

#include <stddef.h>
#include <stdint.h>

#include "ztime/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Seconds since 1970-01-01 00:00:00 UTC; there are none before 1970.
 * ztime_mktime and ztime_zone_to_instant give ZTIME_FAILURE (the bits of -1,
 * also the valid instant 2106-02-07 06:28:15 UTC) when no instant fits. */
typedef uint32_t ztime_time_t;
#define ZTIME_FAILURE ((ztime_time_t)4294967295u)

/* A broken-down time: the nine standard fields in their standard order,
 * then the abbreviation in force and the offset east of UTC in seconds.
 * tm_year counts from 1900. tm_zone_name points into the zone that made the
 * reading (a ztime_zone, or the process's local zone for the POSIX-style
 * functions) and changes when that zone is loaded again. */
struct ztime_tm {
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

/* ---- Zone values ---------------------------------------------------------- */

/* The bytes of a zone: a whole rule set lives inside. Allocate one as you
 * like, then ztime_zone_init it or load it before any conversion. A zone
 * never initialised nor loaded (static zeros, stack garbage) is refused by
 * the conversions: null, ZTIME_FAILURE or 0 with errno EINVAL. The check is
 * a mark that initialisation and every load write inside the storage, so
 * bytes that happen to hold the mark pass it: copy a zone's bytes only from
 * a zone. */
#define ZTIME_ZONE_SIZE 16384

#if defined(__cplusplus)
#define ZTIME_ZONE_ALIGNED alignas(8)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ZTIME_ZONE_ALIGNED _Alignas(8)
#else
#define ZTIME_ZONE_ALIGNED
#endif

typedef struct ztime_zone {
    /* The union gives 8-byte alignment in C99 too; the members are private. */
    union {
        ZTIME_ZONE_ALIGNED unsigned char bytes[ZTIME_ZONE_SIZE];
        uint64_t align_as_uint64;
        double align_as_double;
    } private_storage;
} ztime_zone;

/* Why a load ended as it did. */
typedef enum ztime_zone_status {
    ZTIME_ZONE_OK,
    ZTIME_ZONE_NOT_FOUND,          /* no zone file (or embedded zone) by that name */
    ZTIME_ZONE_PERMISSION_DENIED,  /* the file exists but may not be opened */
    ZTIME_ZONE_TOO_MANY_LINKS,     /* a loop of symbolic links */
    ZTIME_ZONE_NOT_REGULAR_FILE,   /* a directory, FIFO, device or socket */
    ZTIME_ZONE_OPEN_FAILED,        /* any other failure to open */
    ZTIME_ZONE_READ_FAILED,        /* the read or the close failed */
    ZTIME_ZONE_PATH_TOO_LONG,      /* zone directory, '/' and name pass 260 characters */
    ZTIME_ZONE_FILE_REFUSED,       /* the file's data failed a check at byte position */
    ZTIME_ZONE_TZ_STRING_REFUSED,  /* the TZ string was refused at character position */
    ZTIME_ZONE_IMAGE_REFUSED,      /* bytes given in memory failed a check at byte position */
    ZTIME_ZONE_TEXT_REFUSED,       /* (C++ std::string_view loads) too long, or holding a NUL */
    ZTIME_ZONE_OFFSET_REFUSED      /* ztime_zone_load_offset: no ISO offset, at character position */
} ztime_zone_status;

/* Room for the path a load tried, its NUL included. */
#define ZTIME_ZONE_PATH_SIZE 261

typedef struct ztime_zone_result {
    ztime_zone_status status;
    /* The byte of the file or image, or the character of the TZ string, at
     * which a check refused, as an offset from 0 (ztime_describe says a TZ
     * string's character counting from 1); 0 otherwise. */
    int32_t position;
    /* Which check refused, as a code that ztime_describe names. */
    int check;
    /* ztime_zone_load only: what became of the zone file before the value
     * was read as a TZ string (ZTIME_ZONE_OK when the file was read), and
     * for a file that was refused its byte and check. */
    ztime_zone_status file_status;
    int32_t file_position;
    int file_check;
    /* The zone file the load tried to read, as opened, cut to fit; empty
     * when no file was tried. ztime_describe names it for a failure. */
    char path[ZTIME_ZONE_PATH_SIZE];
} ztime_zone_result;

/* Makes *zone UTC, with the abbreviation "UTC". */
ZTIME_API void ztime_zone_init(ztime_zone* zone);

/* Load a zone into *zone (initialised or not). On failure the zone is UTC,
 * as ztime_tzset falls back to it, and the result says why.
 *   _load:           a value as ztime_tzset reads TZ: a zone file name or
 *                    path (":" first: a file only), else a POSIX TZ string;
 *                    "" is UTC; relative names under the zone directory
 *                    (see _load_in).
 *   _load_file:      a zone file only.
 *   _load_tz_string: a POSIX TZ string only, such as "CET-1CEST,M3.5.0,M10.5.0/3".
 *   _load_image:     the bytes of a zone file (TZif) held in memory.
 *   _load_embedded:  a zone name ("Europe/Paris") from the embedded table,
 *                    compared byte for byte; no file is opened. Embedded table. */
ZTIME_API ztime_zone_result ztime_zone_load(ztime_zone* zone, const char* tz_value);
ZTIME_API ztime_zone_result ztime_zone_load_file(ztime_zone* zone, const char* name_or_path);
ZTIME_API ztime_zone_result ztime_zone_load_tz_string(ztime_zone* zone, const char* text);
ZTIME_API ztime_zone_result ztime_zone_load_image(ztime_zone* zone, const unsigned char* bytes,
                                                  size_t length);
ZTIME_API ztime_zone_result ztime_zone_load_embedded(ztime_zone* zone, const char* name);

/* As _load and _load_file, with relative names (and "posixrules", "GMT")
 * under directory; null or "" is no directory given. Without one, a zone
 * looks in $TZDIR, else $ZTDIR/zoneinfo, else /usr/share/zoneinfo when it
 * is there, else "./". */
ZTIME_API ztime_zone_result ztime_zone_load_in(ztime_zone* zone, const char* tz_value,
                                               const char* directory);
ZTIME_API ztime_zone_result ztime_zone_load_file_in(ztime_zone* zone, const char* name_or_path,
                                                    const char* directory);

/* What *zone was loaded from, as given ("Europe/Paris", a path, a TZ
 * string); the default local zone's name below a zone directory; "UTC"
 * after ztime_zone_init or a failed load; "" after _load_image. Null (errno
 * EINVAL) for a null zone or one never initialised nor loaded; so do the
 * lookups, transitions and batch calls below refuse such a zone. */
ZTIME_API const char* ztime_zone_name(const ztime_zone* zone);

/* The local zone's name: TZ when set (without a leading ':'), else the
 * target of the /etc/localtime link below a zone directory, else "".
 * Writes at most size bytes with the NUL and returns the whole length, as
 * snprintf does. */
ZTIME_API size_t ztime_local_zone_name(char* buffer, size_t size);

/* One local time type as a lookup shows it; abbrev points into the zone. */
typedef struct ztime_zone_type {
    int utc_offset;
    int is_dst;
    const char* abbrev;
} ztime_zone_type;

typedef enum ztime_civil_kind {
    ZTIME_CIVIL_UNIQUE,   /* one instant has the reading */
    ZTIME_CIVIL_SKIPPED,  /* none: the reading lies in a gap */
    ZTIME_CIVIL_REPEATED  /* two: the reading lies in a fold */
} ztime_civil_kind;

/* Every answer of a local reading, as for ztime::zone::lookup: instants
 * as signed seconds since 1970 (they may lie outside the range). unique:
 * pre = trans = post. skipped: pre under the offset before the transition
 * (after trans), post under the offset after (before trans). repeated:
 * pre < trans <= post; which two instants a hostile file's reading met more
 * than twice gives, as ztime::zone::lookup says. */
typedef struct ztime_civil_lookup {
    ztime_civil_kind kind;
    int64_t pre;
    int64_t trans;
    int64_t post;
    ztime_zone_type before;
    ztime_zone_type after;
} ztime_civil_lookup;

/* The reading's fields (tm_isdst, tm_wday, tm_yday not read) carried into
 * range by plain calendar arithmetic, then looked up: 0, or -1 with errno
 * EINVAL for a null argument. */
ZTIME_API int ztime_zone_lookup(const ztime_zone* zone, const struct ztime_tm* reading,
                                ztime_civil_lookup* result);

typedef enum ztime_civil_choice {
    ZTIME_CHOOSE_COMPATIBLE, /* a gap moves forward by its length, a fold takes the earlier */
    ZTIME_CHOOSE_EARLIER,
    ZTIME_CHOOSE_LATER,
    ZTIME_CHOOSE_REJECT      /* nothing for a gap or a fold */
} ztime_civil_choice;

/* The instant of a reading as choice takes it: 1 with *instant set; 0 when
 * the choice rejects the reading or its instant lies outside the range;
 * -1 with errno EINVAL for a null argument or an unknown choice. */
ZTIME_API int ztime_zone_choose_instant(const ztime_zone* zone, const struct ztime_tm* reading,
                                        ztime_civil_choice choice, ztime_time_t* instant);

typedef struct ztime_zone_transition {
    ztime_time_t instant;
    ztime_zone_type before;
    ztime_zone_type after;
} ztime_zone_transition;

/* The first transition after instant, or the last one before it: 1 with
 * *result set, 0 when there is none in the range, -1 with errno EINVAL for
 * a null argument. A transition changes the offset, the daylight flag or
 * the abbreviation, as ztime::zone::next_transition says. */
ZTIME_API int ztime_zone_next_transition(const ztime_zone* zone, ztime_time_t instant,
                                         ztime_zone_transition* result);
ZTIME_API int ztime_zone_previous_transition(const ztime_zone* zone, ztime_time_t instant,
                                             ztime_zone_transition* result);

/* The local reading of instant under *zone into *result, which it returns;
 * null (errno EINVAL) for a null zone or result, or a zone never loaded.
 * Writes nothing else. */
ZTIME_API struct ztime_tm* ztime_zone_to_local(const ztime_zone* zone, ztime_time_t instant,
                                               struct ztime_tm* result);

/* The instant whose local reading under *zone is *record, exactly as
 * ztime_mktime answers under the same zone (tm_isdst -1, 0 or 1; fields
 * brought into range; *record rewritten on success). ZTIME_FAILURE when no
 * instant has the reading, and with errno EINVAL for a null argument. */
ZTIME_API ztime_time_t ztime_zone_to_instant(const ztime_zone* zone, struct ztime_tm* record);

/* ztime_strftime with %s (and %z, %Z from the record) under *zone. */
ZTIME_API size_t ztime_zone_format(const ztime_zone* zone, char* buffer, size_t size,
                                   const char* format, const struct ztime_tm* record);

/* A load's outcome in words, the ztime tool's, such as "zone file refused at
 * byte 36: the type count (typecnt) must lie within 1..256". Writes at most
 * size bytes, the NUL included, and returns the length of the whole text, as
 * snprintf does; buffer may be null when size is 0. Any status value gets a
 * text: one outside the enumeration is "unknown outcome". */
ZTIME_API size_t ztime_describe(const ztime_zone_result* result, char* buffer, size_t size);

/* ---- Many instants at once ------------------------------------------------ */

/* One local reading in 16 bytes: year and month as written (2024, 1-12),
 * weekday 0-6 from Sunday, day of the year 0-365, the zone's type index in
 * force, its daylight flag and offset east of UTC. Year -32768 (the other
 * civil fields 0) for a reading whose year does not fit 16 bits. */
struct ztime_local_fields {
    int16_t year;
    uint8_t month;
    uint8_t mday;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t wday;
    uint16_t yday;
    uint8_t type_index;
    uint8_t is_dst;
    int32_t utc_offset;
};

/* As ztime::batch_to_local and the calls after it: each element's answer
 * is what the one-at-a-time call gives for it (ztime_zone_to_local,
 * ztime_zone_format into a slot of stride bytes at buffer + i * stride,
 * ztime_zone_to_instant on a copy of the reading, which is not rewritten).
 * They return how many readings did not fit (to_local: null; fields: year
 * -32768), how many format results were 0, or how many readings had no
 * instant. A null zone, or a null array with a count above 0, writes
 * nothing and gives count with errno EINVAL. lengths may be null. */
ZTIME_API size_t ztime_zone_batch_to_local(const ztime_zone* zone, const ztime_time_t* instants,
                                           size_t count, struct ztime_tm* results);
ZTIME_API size_t ztime_zone_batch_to_local_fields(const ztime_zone* zone,
                                                  const ztime_time_t* instants, size_t count,
                                                  struct ztime_local_fields* results);
ZTIME_API size_t ztime_zone_batch_format(const ztime_zone* zone, const char* format,
                                         const ztime_time_t* instants, size_t count, char* buffer,
                                         size_t stride, size_t* lengths);
ZTIME_API size_t ztime_zone_batch_to_instant(const ztime_zone* zone,
                                             const struct ztime_tm* readings, size_t count,
                                             ztime_time_t* instants);
/* instants[i] as ztime_zone_choose_instant gives it for readings[i] under
 * choice, 4294967295 where that gives 0; returns how many gave 0 (an
 * element 4294967295 beyond that count is the range's last instant). An
 * unknown choice is refused as a null array is. */
ZTIME_API size_t ztime_zone_batch_choose_instant(const ztime_zone* zone,
                                                 const struct ztime_tm* readings, size_t count,
                                                 ztime_civil_choice choice,
                                                 ztime_time_t* instants);

/* ---- Times read from text, and written the ISO way ------------------------- */

/* As ztime::parse_reason (ztime/parse.h): why a read stopped. */
typedef enum ztime_parse_reason {
    ZTIME_PARSE_ACCEPTED,
    ZTIME_PARSE_LITERAL_MISMATCH,       /* the text's character differs from the format's */
    ZTIME_PARSE_TEXT_ENDED,             /* the text ends where more is wanted */
    ZTIME_PARSE_TRAILING_TEXT,          /* text is left after the format or the form */
    ZTIME_PARSE_MISSING_NUMBER,         /* digits are expected here */
    ZTIME_PARSE_MONTH_OUT_OF_RANGE,     /* 1..12 */
    ZTIME_PARSE_DAY_OUT_OF_RANGE,       /* 1..31 */
    ZTIME_PARSE_DAY_NOT_IN_MONTH,       /* a day 31 in April, 29 February in a common year */
    ZTIME_PARSE_HOUR_OUT_OF_RANGE,      /* 0..23 (%I: 1..12) */
    ZTIME_PARSE_MINUTE_OUT_OF_RANGE,    /* 0..59 */
    ZTIME_PARSE_SECOND_OUT_OF_RANGE,    /* 0..60 */
    ZTIME_PARSE_YDAY_OUT_OF_RANGE,      /* 1..366 */
    ZTIME_PARSE_WEEK_OUT_OF_RANGE,      /* 1..53 */
    ZTIME_PARSE_WEEKDAY_OUT_OF_RANGE,   /* 1..7 */
    ZTIME_PARSE_UNKNOWN_MONTH_NAME,
    ZTIME_PARSE_UNKNOWN_WEEKDAY_NAME,
    ZTIME_PARSE_UNKNOWN_MERIDIAN,       /* %p: neither AM nor PM */
    ZTIME_PARSE_BAD_OFFSET,
    ZTIME_PARSE_MISSING_OFFSET,         /* RFC 3339 and 9557 need Z or +hh:mm */
    ZTIME_PARSE_FRACTION_TOO_LONG,      /* more than 9 digits */
    ZTIME_PARSE_UNKNOWN_ABBREVIATION,   /* %Z: no type of the zone has it */
    ZTIME_PARSE_AMBIGUOUS_ABBREVIATION, /* %Z: its types differ in offset */
    ZTIME_PARSE_UNKNOWN_CONVERSION,     /* position counts in the format */
    ZTIME_PARSE_UNEXPECTED_CHARACTER,
    ZTIME_PARSE_BAD_SUFFIX,             /* RFC 9557's bracket */
    ZTIME_PARSE_UNKNOWN_ZONE,           /* RFC 9557: the bracket names no zone that loads */
    ZTIME_PARSE_OFFSET_DISAGREES,       /* RFC 9557: the offset is not the zone's then */
    ZTIME_PARSE_INSTANT_OUT_OF_RANGE,
    ZTIME_PARSE_SKIPPED_TIME,           /* a gap, and the choice rejects it */
    ZTIME_PARSE_REPEATED_TIME,          /* a fold, and the choice rejects it */
    ZTIME_PARSE_BAD_CHOICE,
    ZTIME_PARSE_TEXT_TOO_LONG           /* past 65535 bytes */
} ztime_parse_reason;

/* What a read found, as ztime::text_reading: the reason and the character
 * of the text where it stopped (an offset from 0; ztime_describe_reading
 * counts from 1), the format's character a literal_mismatch wanted, the
 * reading as the text writes it (tm_utc_offset the offset that gave the
 * instant, tm_isdst -1 unless an abbreviation told it, tm_zone_name null),
 * the fraction of the second, whether the text gave an offset, the
 * instant, and %Z's abbreviation and RFC 9557's zone name as pointers into
 * the text with their lengths (null and 0 when the text has none). */
typedef struct ztime_text_reading {
    ztime_parse_reason reason;
    int32_t position;
    char expected;
    struct ztime_tm fields;
    int32_t nanosecond;
    int has_offset;
    int has_instant;
    ztime_time_t instant;
    const char* abbreviation;
    size_t abbreviation_length;
    const char* zone_name;
    size_t zone_name_length;
    int zone_critical;
} ztime_text_reading;

/* As ztime::read_time, ztime::parse_time, ztime::parse_iso8601,
 * ztime::parse_rfc3339 and ztime::parse_rfc9557 (the manual is there): text
 * holds length bytes (strlen(text) for a C string; no NUL needed), format
 * is a C string. Each returns 1 when the text was accepted, 0 when it was
 * refused (*result says why), -1 with errno EINVAL for a null argument or
 * a zone never loaded. _rfc9557 loads the bracket's zone into *bracket_zone
 * (relative names under directory, null for the usual rule), which may then
 * be used as any loaded zone. */
typedef enum ztime_offset_conflict {
    ZTIME_OFFSET_CONFLICT_REJECT,
    ZTIME_OFFSET_CONFLICT_USE_OFFSET,
    ZTIME_OFFSET_CONFLICT_USE_ZONE
} ztime_offset_conflict;

ZTIME_API int ztime_read_time(const char* format, const char* text, size_t length,
                              ztime_text_reading* result);
ZTIME_API int ztime_parse_time(const ztime_zone* zone, const char* format, const char* text,
                               size_t length, ztime_civil_choice choice,
                               ztime_text_reading* result);
ZTIME_API int ztime_parse_iso8601(const ztime_zone* zone, const char* text, size_t length,
                                  ztime_civil_choice choice, ztime_text_reading* result);
ZTIME_API int ztime_parse_rfc3339(const char* text, size_t length, ztime_text_reading* result);
ZTIME_API int ztime_parse_rfc9557(const char* text, size_t length, ztime_zone* bracket_zone,
                                  ztime_offset_conflict conflict, const char* directory,
                                  ztime_text_reading* result);

/* The refusal in words, "time text refused at character 6: the month must
 * lie within 1..12", as snprintf writes (the whole length returned). */
ZTIME_API size_t ztime_describe_reading(const ztime_text_reading* result, char* buffer,
                                        size_t size);

/* A fixed offset read the ISO way, east positive: "+08:00", "-0330", "Z",
 * "UTC+3" (three hours east, where ztime_zone_load reads the TZ string
 * UTC+3 three hours west); ZTIME_ZONE_OFFSET_REFUSED otherwise, the zone
 * then UTC. */
ZTIME_API ztime_zone_result ztime_zone_load_offset(ztime_zone* zone, const char* text);

/* The local reading of instant under *zone as RFC 3339
 * (2024-03-31T03:30:00+02:00), ISO 8601 (form: 0 calendar, 1 week date,
 * 2 ordinal date; basic 1 for the form without separators) and RFC 9557
 * (with [Europe/Paris], or the offset in brackets for a zone that has no
 * zone name). Writes at most size bytes with the NUL and returns the whole
 * length, as snprintf does; 0 with errno EINVAL for a zone never loaded or
 * a form outside 0..2. */
ZTIME_API size_t ztime_format_rfc3339(char* buffer, size_t size, const ztime_zone* zone,
                                      ztime_time_t instant);
ZTIME_API size_t ztime_format_iso8601(char* buffer, size_t size, const ztime_zone* zone,
                                      ztime_time_t instant, int form, int basic);
ZTIME_API size_t ztime_format_rfc9557(char* buffer, size_t size, const ztime_zone* zone,
                                      ztime_time_t instant);

/* Many texts at once, as ztime::batch_parse and ztime::batch_parse_rfc3339:
 * text i holds lengths[i] bytes at texts[i]; instants[i] receives its
 * instant, ZTIME_FAILURE where the one-at-a-time call refuses it. Returns
 * how many were refused; a null zone or array (with a count above 0), or an
 * unknown choice, writes nothing and gives count with errno EINVAL. */
ZTIME_API size_t ztime_zone_batch_parse(const ztime_zone* zone, const char* format,
                                        const char* const* texts, const size_t* lengths,
                                        size_t count, ztime_civil_choice choice,
                                        ztime_time_t* instants);
ZTIME_API size_t ztime_batch_parse_rfc3339(const char* const* texts, const size_t* lengths,
                                           size_t count, ztime_time_t* instants);

/* ---- The embedded table (link -lztime_tzdb) --------------------------------- */

/* After this call ztime_tzset looks a relative zone name up in the embedded
 * table when its zone file cannot be opened, as in a second zone directory;
 * the next conversion selects the zone again. Embedded table. */
ZTIME_API void ztime_use_embedded_zones(void);

/* The names of the embedded table, index 0 to count - 1 in byte order (null
 * for any other index), and the tz database release compiled in ("2025b",
 * or "unknown"). Embedded table. */
ZTIME_API int ztime_embedded_zone_count(void);
ZTIME_API const char* ztime_embedded_zone_name(int index);
ZTIME_API const char* ztime_embedded_zone_version(void);

/* The name ztime_embedded_zone_version had before this release; it goes in
 * the next one. */
#if defined(__GNUC__)
__attribute__((deprecated("use ztime_embedded_zone_version")))
#endif
ZTIME_API const char* ztime_embedded_zones_version(void);

/* ---- The POSIX interface --------------------------------------------------- */

/* As ztime's C++ functions of the same name without the prefix, which are
 * the POSIX ones for unsigned 32-bit instants: ztime_tzset selects the local
 * zone from TZ (through ztime_getenv) and always looks at TZ; ztime_localtime
 * and ztime_mktime call it first (cheap while TZ is unchanged through
 * ztime_putenv); ztime_localtime_r and ztime_ctime_r convert under the zone
 * of the last selection. ztime_localtime and ztime_gmtime return records of
 * their own that the next call overwrites; ztime_asctime and ztime_ctime
 * share a static buffer; the _r forms write 26 bytes into the caller's. A
 * null pointer argument gives a null result (ZTIME_FAILURE from
 * ztime_mktime) with errno EINVAL, as in C++.
 *
 * Threads, as in C++: ztime_localtime_r, ztime_gmtime_r, ztime_ctime_r,
 * ztime_asctime_r, ztime_mktime, ztime_strftime, ztime_tzset, ztime_putenv
 * and ztime_tzname may run on any number of threads at once; with TZ
 * unchanged a conversion takes no lock. A selection while others convert
 * is serialised, and they convert under the zone before it or the zone
 * after it. ztime_localtime, ztime_gmtime, ztime_asctime and ztime_ctime are
 * safe to call too, but return static results that any thread's next call
 * of the same function overwrites: not thread-safe in their results. The
 * text behind a local reading's tm_zone_name and behind ztime_tzname keeps
 * its bytes for the life of the process, as in C++ (ztime/posix.h, "Names"). */
ZTIME_API void ztime_tzset(void);
ZTIME_API struct ztime_tm* ztime_localtime(const ztime_time_t* instant);
ZTIME_API struct ztime_tm* ztime_localtime_r(const ztime_time_t* instant, struct ztime_tm* result);
ZTIME_API struct ztime_tm* ztime_gmtime(const ztime_time_t* instant);
ZTIME_API struct ztime_tm* ztime_gmtime_r(const ztime_time_t* instant, struct ztime_tm* result);
ZTIME_API ztime_time_t ztime_mktime(struct ztime_tm* record);
ZTIME_API size_t ztime_strftime(char* buffer, size_t size, const char* format,
                                const struct ztime_tm* record);
ZTIME_API char* ztime_asctime(const struct ztime_tm* record);
ZTIME_API char* ztime_asctime_r(const struct ztime_tm* record, char* buffer);
ZTIME_API char* ztime_ctime(const ztime_time_t* instant);
ZTIME_API char* ztime_ctime_r(const ztime_time_t* instant, char* buffer);

/* The abbreviation of standard (is_dst 0) or daylight (1) time that the
 * last selection or conversion published: tzname[is_dst], read with an
 * atomic load, so any thread may ask. */
ZTIME_API const char* ztime_tzname(int is_dst);

/* The environment as the engine sees it: "NAME=value" sets NAME and "NAME"
 * removes it (the environment keeps its own copy), 0 or -1 with errno
 * ENOMEM; ztime_getenv gives the value or null. Change TZ through
 * ztime_putenv, or call ztime_tzset after changing it any other way. */
ZTIME_API int ztime_putenv(const char* text);
ZTIME_API const char* ztime_getenv(const char* name);

#ifdef __cplusplus
}
#endif

#endif /* ZTIME_ZTIME_C_H */
