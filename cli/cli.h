// The ztime tool: what its subcommands share. Each subcommand lives in a
// file of its own and is run by main after the options are read and TZ and
// TZDIR are set.
#ifndef ZTIME_CLI_CLI_H
#define ZTIME_CLI_CLI_H

#include <string>
#include <string_view>
#include <vector>

#include "cli/selection.h"
#include "ztime/parse.h"

namespace ztime::cli {

// Exit statuses: 1 when the engine found no answer (mktime's failure value,
// a format that gives no text), 2 for bad input, 3 with --strict when TZ
// falls back to UTC. The worst one wins.
constexpr int STATUS_OK = 0;
constexpr int STATUS_FAILED = 1;
constexpr int STATUS_USAGE = 2;
constexpr int STATUS_NO_ZONE = 3;

// Where the zone directory came from, for explain to say.
enum class zone_dir_origin {
    option,             // --zonedir, set as TZDIR
    tzdir_variable,     // the inherited TZDIR
    ztdir_variable,     // the inherited ZTDIR, $ZTDIR/zoneinfo
    system,             // none given: SYSTEM_ZONE_DIRECTORY, set as TZDIR
    current_directory,  // none given and no SYSTEM_ZONE_DIRECTORY: "./"
    embedded_only,      // --tzdb embedded without --zonedir: EMBEDDED_ONLY_ZONE_DIR
};

// The zone directory of --tzdb embedded without --zonedir: nothing can be
// opened under it, so the embedded table answers every relative name.
constexpr char EMBEDDED_ONLY_ZONE_DIR[] = "/dev/null";

// What zones --posix writes (--format).
enum class posix_format { tsv, json, c };

struct invocation {
    const char* subcommand = nullptr;
    std::vector<const char*> arguments;  // positional, after the subcommand
    bool utc = false;
    bool json = false;                       // --json: one JSON array on standard output
    bool has_choice = false;                 // mktime --choice
    civil_choice choice = civil_choice::compatible;
    bool has_from = false;
    bool has_to = false;
    int from_year = 0;
    int to_year = 0;
    bool strict = false;
    bool posix = false;                      // zones --posix
    posix_format posix_output = posix_format::tsv;
    bool has_since = false;                  // --since, else the current year
    int since_year = 0;
    zone_dir_origin zone_dir_from = zone_dir_origin::current_directory;
    const char* zone_dir_option = nullptr;  // as given to --zonedir
    bool embedded_zones = false;            // --tzdb embedded
    bool now_on_terminal = false;           // no instant and a terminal: now
    bool reads_standard_input = false;      // no instant argument: the lines of stdin
    // Zones given as arguments (and --tz's with them), one block each.
    std::vector<const char*> zones;
    // With several zones and standard input: the zones as values, one
    // column each (for_each_zone fills them).
    const std::vector<zone>* column_zones = nullptr;
    // The first zone selection's steps, for the subcommands that select
    // before they run (see check_fallback).
    std::vector<selection_step> selection;
};

// One line on standard error, "ztime SUBCOMMAND: message"; returns
// STATUS_USAGE, or the status given, so callers can return it.
int complain(const char* subcommand, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int report_failure(const char* subcommand, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Sets the variable through the engine's environment layer, so that the
// next zone selection sees it.
int set_variable(const char* subcommand, const char* name, const char* value);

// Decimal digits only, 0 to 4294967295, the same after '@' (as date -d
// takes it), or "now": the host clock, when it lies in that range.
bool parse_instant(const char* text, time_t* instant);
bool parse_instant(std::string_view text, time_t* instant);

// Whether text is meant as an ISO 8601 or RFC 3339 time (four digits, then
// '-', 'W' or 'T'; or digits and a 'T'), and so is read as one and refused
// in the parser's words when it is not one.
bool looks_like_iso_time(std::string_view text);

// An ISO 8601 or RFC 3339 text's instant: its offset's, else its local
// reading, taken as compatible, in the zone the readings come from.
text_reading read_iso_instant(const invocation& call, std::string_view text);

// A decimal int with an optional sign; false when it does not fit.
bool parse_int(const char* text, int* value);

// The longest line of standard input the tool reads; the rest of a longer
// one is skipped unread into memory, and the line reported.
constexpr std::size_t INPUT_LINE_MAX = 1024;

// Calls each_instant for every instant argument from first on, or, when
// there is none, for now if call.now_on_terminal and standard input is a
// terminal, else for every line of standard input (blank lines skipped). An
// argument or line that is not an instant is reported, escaped, and
// skipped; so is a line with a NUL byte or longer than INPUT_LINE_MAX. The
// rest still run. Returns the worst status.
//
// With each_batch, the instants of standard input go to it instead, up to
// INPUT_BATCH at a time and in order: a line that is not an instant first
// hands over those before it, so the output keeps its order.
constexpr std::size_t INPUT_BATCH = 512;
using batch_handler = int (*)(const invocation& call, const time_t* instants, std::size_t count);
int for_each_instant(const invocation& call, std::size_t first,
                     int (*each_instant)(const invocation& call, time_t instant),
                     batch_handler each_batch = nullptr);

// The zone the readings of reading_of come from, as a zone value for the
// batch calls: the local zone, selected as localtime selects it, or with
// --utc the UTC of gmtime. Null when gmtime's UTC is not what a zone value
// reads (a "GMT" file with types or transitions of its own).
const zone* reading_zone(const invocation& call);

// One line of standard input (number counts from 1), blanks around it
// trimmed: nothing for a blank line, else each_instant for its instant or
// a complaint. Returns the status.
int convert_line(const invocation& call, long number, std::string_view line,
                 int (*each_instant)(const invocation& call, time_t instant));

// The worse of two exit statuses.
inline int worse(int first, int second) { return first > second ? first : second; }

// The reading of instant in the convert columns, tab-separated: the instant,
// %Y-%m-%d %H:%M:%S, the abbreviation, tm_utc_offset, tm_isdst, tm_wday,
// tm_yday. reading_line writes the line, its newline included, into line
// (READING_LINE_MAX bytes) and returns its length.
constexpr std::size_t READING_LINE_MAX = 192;
std::size_t reading_line(time_t instant, const tm& reading, char* line);
void print_reading(time_t instant, const tm& reading);

// The local reading of instant, or the UTC one with --utc; null when the
// engine gives none.
const tm* reading_of(const invocation& call, time_t instant);

// "2013-03-10 03:00:00"
std::string reading_text(const tm& reading);

// text as the tool echoes it, so that one value stays one line and no byte
// of it reaches the terminal as a control: "\n", "\t", "\r", and "\xHH" (two
// lower-case hex digits) for every other byte below 0x20 or from 0x7f on. A
// backslash is written "\\", so the echo reads back unambiguously.
std::string escaped(const std::string& text);

// The TZ string of an ISO offset value (+08:00, -0330, Z, UTC+3) for
// --offset, into rule (FIXED_OFFSET_RULE_SIZE bytes); false for any other
// value.
bool iso_offset_rule(const char* value, char* rule);

// One line on standard error when a TZ value (null: none) reads as an ISO
// offset of its own, which TZ reads the POSIX way (hours west): what TZ
// makes of it, and the --offset that gives the ISO reading.
void warn_iso_offset(const char* subcommand, const char* value);

// True when the selection's steps end in the fall-back to UTC for a TZ that
// is set and not empty: the user asked for a zone and did not get it.
bool fell_back_to_utc(const std::vector<selection_step>& steps);

// After the first selection: one line on standard error when TZ fell back
// to UTC, naming the value and the explain command that shows why. Returns
// STATUS_OK, or STATUS_NO_ZONE under --strict.
int check_fallback(const invocation& call, const std::vector<selection_step>& steps);

// ---- Zones as arguments (zones.cpp) -----------------------------------------

// The zone names a user can give: those of the zone directory (its files
// that begin with "TZif", less the posix/ and right/ trees), those of the
// embedded table with --tzdb embedded, or the table's alone without a zone
// directory of its own. Sorted, each once.
std::vector<std::string> zone_names(const invocation& call);

// Up to three names of zone_names close to value (letter case ignored, a
// slip of a letter or two), the closest first; none when nothing is close.
std::vector<std::string> suggestions_for(const invocation& call, const std::string& value);

// "did you mean A, B or C?", or the empty text for no names.
std::string did_you_mean(const std::vector<std::string>& names);

// Moves the arguments from first on that are zones into call->zones: those
// that are no instant and read as a zone file, an embedded zone or a TZ
// string. With only_zones every one of them must be a zone; without, one
// that is meant as a name (':' first, or a '/') and reads as none is
// reported, with suggestions, and the others stay as they were. Returns the
// worst status.
int split_zone_arguments(invocation* call, std::size_t first, bool only_zones);

// Runs run once for each of call.zones with TZ set to it and the zone
// selected (warning on a fall-back as check_fallback does); several zones
// give one block each, headed by the zone's name, a blank line between.
int for_each_zone(const invocation& call, int (*run)(const invocation& call));

// True when value is a zone this invocation can read (see
// split_zone_arguments).
bool is_zone_argument(const invocation& call, const char* value);

// The zone in force, as the output names it: the TZ value (or the zone
// argument, which for_each_zone sets as TZ), "UTC" for the empty TZ or
// --utc, else the default zone's name (local_zone_name), else "localtime".
std::string zone_label(const invocation& call);

// The instants whose transitions --from and --to list, UTC years
// inclusive: from *lower up to, not including, *upper (zone.cpp).
void listed_range(const invocation& call, std::int64_t* lower, std::int64_t* upper);

int run_zones(const invocation& call);
// zones --posix (zones_posix.cpp).
int run_zones_posix(const invocation& call);
int run_convert(const invocation& call);
int run_mktime(const invocation& call);
int run_format(const invocation& call);
// ztime with no subcommand (format.cpp): call.arguments[0] is the format.
int run_date(const invocation& call);
int run_transitions(const invocation& call);
int run_zone(const invocation& call);
int run_explain(const invocation& call);

}  // namespace ztime::cli

#endif  // ZTIME_CLI_CLI_H
