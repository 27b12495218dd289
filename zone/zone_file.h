// Loading a rule set: the zone-file reader and its reasons, the steps of a
// load for whoever listens, what a load needs from its caller (the zone
// directory, a table to consult), UTC, and the built-in default rules.
#ifndef ZTIME_ZONE_ZONE_FILE_H
#define ZTIME_ZONE_ZONE_FILE_H

#include <cstddef>
#include <cstdint>

#include "zone/tz_rule.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// ---- Zone file reader -----------------------------------------------------

constexpr int ZONE_READ_MAX = 9324;
constexpr int ZONE_PATH_MAX = 260;
constexpr int TZIF_HEADER_SIZE = 44;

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

// ---- Loading: what a load needs from its caller ------------------------------

// A zone directory as a text. length may exceed the text's room: such a
// directory cannot be joined to any name, so only its length is kept.
struct zone_directory_text {
    char text[ZONE_PATH_MAX + 1];
    std::size_t length;
};

// The zone directory the environment names now: $TZDIR, else
// $ZTDIR/zoneinfo, else "./".
void find_zone_directory(zone_directory_text* directory);

struct load_context;

// A second zone directory, consulted when a relative name's file cannot be
// opened (before the built-in "posixrules"): the embedded table's lookup,
// which the POSIX face takes once use_embedded_zones installs it. Returns 1
// with *result set when it holds the name, else 0 and leaves rules alone.
using zone_table_lookup = int (*)(load_context& context, const char* name, zone_rules* rules,
                                  int want_footer, zone_load_result* result);

// Where relative zone names are looked up, who hears about each step, and
// how deep the step under way lies. Each face makes one for a load: the
// POSIX face with its per-run zone directory, found at the first relative
// load that needs it, and its event sink; a zone value with the directory
// the environment names and no sink.
struct load_context {
    const zone_directory_text* directory;  // null until find_directory gives it
    const zone_directory_text& (*find_directory)();
    zone_event_sink events;  // null: nobody listens
    int depth;
    zone_table_lookup table;  // null: files only
};

// Reads the zone file name (null: the default local zone) into rules.
// reason loaded when rules holds the file's rule set; rules may otherwise
// hold anything. With want_footer 0 a version-2 footer is never merged.
zone_load_result load_zone_file(load_context& context, const char* name, zone_rules* rules,
                                int want_footer);

// Decodes a zone image held in memory: the file path, the built-in image,
// tests and fuzzers all come through here.
zone_load_result decode_zone_image(load_context& context, const unsigned char* image,
                                   std::size_t length, zone_rules* rules, int want_footer);

// Where a version-2 or later image keeps its footer TZ string, without its
// newlines: sets *text and *length and returns 1, or returns 0 when there is
// none wholly inside the image.
int find_zone_footer(const unsigned char* image, std::size_t length,
                     const char** text, std::size_t* text_length);

// The decoder's footer step for a footer given as text (without its
// newlines), and its last step, the type in force before the first
// transition: a rule set built some other way than from an image (the
// embedded table) ends as the decoder would end it.
footer_outcome take_footer_text(load_context& context, const char* footer,
                                std::size_t footer_length, zone_rules* rules,
                                tz_parse_result* parse);
int choose_default_type(const zone_rules& rules);

// UTC from the zone file "GMT", else built in as "GMT" at offset 0.
void load_utc_rules(load_context& context, zone_rules* rules);

// UTC for an empty TZ value, built without reading any file.
void build_empty_value_utc(zone_rules* rules);

// Longer abbreviations are cut to this many bytes when a zone is selected.
constexpr int MAX_PUBLISHED_ABBREV = 16;

// What a selected zone shows of its abbreviations: every byte outside
// letters, digits and " :+-._" becomes '_', and an abbreviation longer than
// MAX_PUBLISHED_ABBREV is cut there (but for the one that tells the user to
// set the local zone).
void clean_abbreviations(zone_rules* rules);

// ---- Built-in default rules -----------------------------------------------

constexpr std::size_t BUILTIN_POSIXRULES_SIZE = 1267;
extern const unsigned char builtin_posixrules[BUILTIN_POSIXRULES_SIZE];

}  // namespace ztime

#endif  // ZTIME_ZONE_ZONE_FILE_H
