// Engine-internal declarations: the operations behind the public interface,
// the process-wide state, and the reasons the decoder and the parser give for
// a refusal. Tests, fuzzers and the command-line tool include this header.
#ifndef ZTIME_ZONE_ENGINE_H
#define ZTIME_ZONE_ENGINE_H

#include <cstddef>
#include <cstdint>

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// ---- Calendar tables ------------------------------------------------------

extern const int year_lengths[2];
extern const int month_lengths[2][12];

// 1 when year is a leap year of the proleptic Gregorian calendar, else 0;
// negative years take the same test on the remainder (-4 and -400 leap,
// -100 not).
constexpr int leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

// ---- Zone file reader -----------------------------------------------------

constexpr int ZONE_READ_MAX = 9324;
constexpr int ZONE_PATH_MAX = 260;
constexpr int TZIF_HEADER_SIZE = 44;

// Why the reader refused, or what it did with a footer. The codes name the
// check; zone_load_result::offset gives the byte of the image it looked at.
enum class zone_reason {
    loaded,
    path_too_long,         // zone directory + '/' + name over ZONE_PATH_MAX
    not_found,             // the file cannot be opened and is not "posixrules"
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
};

enum class footer_outcome {
    not_wanted,       // the caller asked for no footer (the nested load)
    absent,           // version 1, or no complete footer in the bytes read
    too_long,         // a footer longer than any TZ string the engine keeps
    too_many_types,   // no room for two more types
    refused,          // the footer's TZ string was refused
    not_two_types,    // the footer has no daylight saving
    abbrevs_too_long, // its abbreviations would not fit beside the file's
    merged,
};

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

struct zone_load_result {
    zone_reason reason;
    std::int32_t offset;  // byte of the image at which the check fired
    footer_outcome footer;
    tz_parse_result footer_parse;  // when footer is refused
    int used_builtin;              // "posixrules" came from the built-in image
};

// Reads the zone file name (null: the default local zone) into rules.
// 0 when rules holds the file's rule set, -1 otherwise; rules may then hold
// anything. With want_footer 0 a version-2 footer is never merged.
int load_zone_file(const char* name, zone_rules* rules, int want_footer);

// The same, saying why.
zone_load_result load_zone_file_explained(const char* name, zone_rules* rules,
                                          int want_footer);

// Decodes a zone image held in memory: the file path, the built-in image,
// tests and fuzzers all come through here.
zone_load_result decode_zone_image(const unsigned char* image,
                                   std::size_t length, zone_rules* rules,
                                   int want_footer);

// Where a version-2 or later image keeps its footer TZ string, without its
// newlines: sets *text and *length and returns 1, or returns 0 when there is
// none wholly inside the image.
int find_zone_footer(const unsigned char* image, std::size_t length,
                     const char** text, std::size_t* text_length);

// The zone directory of this run, built from the environment on first use.
const char* zone_directory();

// ---- Built-in default rules -----------------------------------------------

constexpr std::size_t BUILTIN_POSIXRULES_SIZE = 1267;
extern const unsigned char builtin_posixrules[BUILTIN_POSIXRULES_SIZE];

// ---- TZ strings -----------------------------------------------------------

enum rule_kind { RULE_JULIAN_DAY = 0, RULE_DAY_OF_YEAR = 1, RULE_MONTH_WEEK_DAY = 2 };

struct rule_date {
    int kind;
    int day;          // n of Jn or n; the weekday d of Mm.w.d
    int week;         // w of Mm.w.d, 5 for the last
    int month;        // m of Mm.w.d
    int time_of_day;  // seconds from local midnight, -167 to 167 hours; 7200 when not given
};

extern const char DEFAULT_DST_RULE[];  // ",M4.1.0,M10.5.0"

int parse_tz_rule(const char* text, zone_rules* rules, int last_ditch);
tz_parse_result parse_tz_rule_explained(const char* text, zone_rules* rules,
                                        int last_ditch);
// A zone file's footer, for a merge that keeps only its transitions after
// last_transition: the same rules after it as parse_tz_rule_explained gives,
// from fewer years, and no load of "posixrules" unless the daylight part has
// no rules. leap_count is 0 then and default_type may differ: the merge
// takes neither.
tz_parse_result parse_footer_rule_explained(const char* text, zone_rules* rules,
                                            time_t last_transition);

const char* scan_number(const char* p, int* value, int min, int max);
const char* scan_hms(const char* p, int* seconds);
const char* scan_offset(const char* p, int* seconds);
const char* scan_rule(const char* p, rule_date* rule);
time_t rule_instant(time_t year_start, int year, const rule_date& rule,
                    int offset);

// ---- Zone selection -------------------------------------------------------

constexpr int TZ_CACHE_SIZE = 256;
constexpr int MAX_PUBLISHED_ABBREV = 16;

extern zone_rules local_rules;
extern zone_rules utc_rules;
extern char placeholder_abbrev[4];
extern char tz_value_cache[TZ_CACHE_SIZE];
extern int local_source;
extern int env_change_seen;

// tzset with its first step: returns at once while the zone is current and
// the environment's change counter has not moved. localtime and mktime call
// it before every conversion.
void tzset_if_changed();
void select_default_zone();
void load_utc_rules(zone_rules* rules);
void publish_zone_names();

// ---- Instant to broken-down time ------------------------------------------

extern tm localtime_result;
extern tm gmtime_result;
extern int utc_rules_loaded;

int leap_days_through(int year);
tm* split_instant(time_t instant, int offset, const zone_rules& rules,
                  tm* result);
tm* local_to_broken_down(const time_t* instant, tm* result);
tm* utc_to_broken_down(const time_t* instant, tm* result);

// ---- Broken-down time to instant ------------------------------------------

constexpr time_t MKTIME_FAILURE = 4294967295u;

int normalize_with_carry(int* larger, int* smaller, int base);
int compare_broken_down(const tm& first, const tm& second);
// Both write the caller's record only when they find the instant.
time_t find_instant_pass(tm* record, int* success, int carry_seconds);
time_t find_instant(tm* record, int* success);

// ---- Events for the command-line tool --------------------------------------

// What zone selection did, step by step. The tool installs a sink to show
// the road a TZ value takes; the engine's results do not depend on it. Each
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
    int depth;  // 0 for tzset's own steps, 1 inside a TZ-string parse
    const char* text;  // the path or the TZ text, may be null; valid during the call only
    zone_load_result load;
    tz_parse_result parse;
};

using zone_event_sink = void (*)(const zone_event& event);
extern zone_event_sink zone_events;

// How many loads and parses are under way: an event's depth.
extern int event_nesting;

}  // namespace ztime

#endif  // ZTIME_ZONE_ENGINE_H
