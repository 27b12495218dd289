// What a load is told and what it tells: the reasons of the zone-file
// reader and the TZ-string parser, the steps it reports to whoever listens,
// and the context it runs in (the zone directory, a table to consult, the
// reader's load for the parser). The readers include this, never each other.
#ifndef ZTIME_READER_LOAD_CONTEXT_H
#define ZTIME_READER_LOAD_CONTEXT_H

#include <cstddef>
#include <cstdint>

#include "zone/zone_rules.h"

namespace ztime {

constexpr int ZONE_PATH_MAX = 260;

// ---- What the readers report ------------------------------------------------

// What the TZ-string parser refused, and at which character.
enum class tz_reason {
    accepted,
    unterminated_std_name,  // '<' with no closing '>'
    missing_std_offset,     // the text ends right after the standard name
    bad_std_offset,
    unterminated_dst_name,
    bad_dst_offset,
    junk_after_dst_offset,  // neither the end, ',' nor ';'
    bad_start_date,
    missing_end_date,       // the start date is not followed by ','
    bad_end_date,
    junk_after_end_date,
    names_too_long,         // the two names need more than 51 bytes
};

struct tz_parse_result {
    tz_reason reason;
    std::ptrdiff_t position;  // index into the text where the parse stopped
};

// Why the reader refused, or what it did with a footer. The codes name the
// check; zone_load_result::offset gives the byte of the image it looked at.
enum class zone_reason {
    loaded,
    path_too_long,         // zone directory + '/' + name over ZONE_PATH_MAX
    not_found,             // no such file (or a part of its path is no directory)
    permission_denied,     // the file, or a directory on its path, may not be read
    too_many_links,        // a loop of symbolic links, or too long a chain
    open_failed,           // the open failed for another reason
    not_regular_file,      // a FIFO, a device, a socket or a directory: never read
    close_failed,
    read_failed,           // the read reported an error
    too_short,             // fewer than the 44 bytes of a header
    leap_count_bad,        // leapcnt negative or above MAX_LEAPS
    type_count_bad,        // typecnt not within 1..MAX_TYPES
    transition_count_bad,  // timecnt not within 0..MAX_TRANSITIONS
    abbrev_chars_bad,      // charcnt not within 0..MAX_ABBREV_CHARS
    isstd_count_bad,       // isstdcnt neither 0 nor typecnt
    isut_count_bad,        // isutcnt neither 0 nor typecnt
    data_short,            // fewer bytes than the counts require
    transition_type_bad,   // a transition names a type not below typecnt
    dst_flag_bad,          // a type's daylight flag is not 0 or 1
    abbrev_index_bad,      // a type's designation index lies past charcnt
    isstd_bad,             // a standard/wall indicator is not 0 or 1
    isut_bad,              // a UT/local indicator is not 0 or 1
    second_magic_bad,      // the second header does not begin with "TZif"
};

// Which data block a loaded rule set came from. The 64-bit block of a
// version-2 or later file is checked as the first block is; when it fails a
// check, or is not whole in the bytes read, the version-1 data stays.
enum class data_block {
    version_one_only,     // a version-1 file, or a load refused in its first block
    version_two_used,     // the 64-bit block replaced the version-1 data
    version_two_refused,  // second_reason and second_offset say which check fired
};

enum class footer_outcome {
    not_wanted,       // the caller asked for no footer (the nested load)
    absent,           // version 1, or no complete footer in the bytes read
    empty,            // two newlines with nothing between: no rule for later times
    too_long,         // a footer longer than any TZ string the engine keeps
    too_many_types,   // no room for two more types
    refused,          // the footer's TZ string was refused
    not_two_types,    // the footer has no daylight saving
    abbrevs_too_long, // its abbreviations would not fit beside the file's
    merged,
};

struct zone_load_result {
    zone_reason reason;
    std::int32_t offset;  // byte of the image at which the check fired
    footer_outcome footer;
    tz_parse_result footer_parse;  // when footer is refused
    int used_builtin;              // "posixrules" came from the built-in image
    // With used_builtin: why the file "posixrules" could not be opened
    // (not_found, permission_denied, too_many_links or open_failed).
    zone_reason open_failure;
    data_block second_block;
    zone_reason second_reason;     // when second_block is version_two_refused
    std::int32_t second_offset;    // byte of the image at which that check fired
    int used_embedded;             // the zone came from the embedded table
    // A refused image that does not begin with "TZif": the reader's checks
    // never look at the magic, but the words for the refusal say the bytes
    // are no zone file at all.
    int not_tzif;
};

// ---- Events: the steps of a load, for the command-line tool -----------------

// What a load or a zone selection did, step by step. The tool installs a
// sink to show the road a TZ value takes; results never depend on it. Each
// event is reported when its step ends, so the steps inside a load or a
// parse (the footer, "posixrules") arrive before the step that holds them,
// one depth further in.
enum class zone_event_kind {
    file_load,       // a zone file load: path, load result
    tz_string,       // a TZ-string parse: text, parse result
    utc_fallback,    // UTC selected because nothing else could be read
    empty_value,     // TZ is the empty text: UTC without a file
    default_zone,    // TZ unset at the first selection
    cached,          // TZ equals the cached value: nothing rebuilt
    unchanged_unset, // TZ unset after a selection: the zone in force stays
};

struct zone_event {
    zone_event_kind kind;
    int depth;  // 0 for the outermost step, 1 inside a TZ-string parse, ...
    const char* text;  // the path or the TZ text, may be null; valid during the call only
    zone_load_result load;
    tz_parse_result parse;
};

using zone_event_sink = void (*)(const zone_event& event);

// ---- What a load needs from its caller --------------------------------------

// A zone directory as a text. length may exceed the text's room: such a
// directory cannot be joined to any name, so only its length is kept.
struct zone_directory_text {
    char text[ZONE_PATH_MAX + 1];
    std::size_t length;
};

struct load_context;
struct zone_table;
struct kept_posixrules;

// The bytes a file holds, as the reader reads it in one request.
constexpr int ZONE_READ_MAX = 9324;

// What a load needs beyond a small stack, given by the face that makes the
// context: the bytes of the file read, and the footer step's rule set. One
// image serves every file of a load: the footer step copies its text out
// before it parses, and nothing reads the zone's bytes after that, so
// "posixrules" read inside the footer's parse (or a TZ string's) takes the
// same bytes. The POSIX face gives its guarded static storage; a zone
// value's load its own stack (load_storage).
struct load_buffers {
    unsigned char* image;  // ZONE_READ_MAX bytes
    zone_rules* footer_rules;
};

// Storage for a load_buffers, for a face that keeps it in one place.
struct load_storage {
    unsigned char image[ZONE_READ_MAX];
    zone_rules footer_rules;

    load_buffers buffers() { return {image, &footer_rules}; }
};

// A second zone directory, consulted when a relative name's file cannot be
// opened (before the built-in "posixrules"): the embedded table's lookup,
// which the POSIX face takes once use_embedded_zones installs it. Returns 1
// with *result set when it holds the name, else 0 and leaves rules alone.
using zone_table_lookup = int (*)(load_context& context, const char* name, zone_rules* rules,
                                  int want_footer, zone_load_result* result);

// How the TZ-string parser reads the zone file "posixrules": the zone-file
// reader's load (read_zone_file), which the reader puts in every context it
// makes, so that the parser needs no link to the reader of its own.
using zone_file_loader = zone_load_result (*)(load_context& context, const char* name,
                                              zone_rules* rules, int want_footer);

// Where relative zone names are looked up, who hears about each step, and
// how deep the step under way lies. Each face makes one for a load through
// make_load_context: the POSIX face with its per-run zone directory, found
// at the first relative load that needs it, and its event sink; a zone
// value with the directory the environment names and no sink.
struct load_context {
    const zone_directory_text* directory;  // null until find_directory gives it
    const zone_directory_text& (*find_directory)();
    zone_event_sink events;  // null: nobody listens
    int depth;
    zone_table_lookup table;  // null: files only
    zone_file_loader load_file;  // null: no file is read for a TZ string
    const zone_table* table_zones;  // the embedded table that table reads, or null
    // What the face keeps of "posixrules" between loads (reader/kept_posixrules.h),
    // or null: every TZ string then reads the file.
    kept_posixrules* kept;
    // Never null where a file is read or a footer merged.
    const load_buffers* buffers;
};

}  // namespace ztime

#endif  // ZTIME_READER_LOAD_CONTEXT_H
