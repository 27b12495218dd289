// The POSIX face: one local zone for the process, chosen from TZ. Every
// process-wide object of the library is declared here, and only the files
// of posix/ (and the platform layer) touch them; the core they call
// (zone/, reader/, mktime/, format/) takes everything as arguments.
//
// Threads: a selection, the first UTC load and every load through the
// process's zone directory run under the environment lock
// (platform/environment.h); conversions read local_rules through
// local_rules_read (posix/local_readers.h) and write tzname with relaxed
// atomic stores, an entry only when it changes.
#ifndef ZTIME_POSIX_POSIX_STATE_H
#define ZTIME_POSIX_POSIX_STATE_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "format/format.h"
#include "platform/environment.h"
#include "posix/local_readers.h"
#include "reader/load_context.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// ---- Zone selection -------------------------------------------------------

constexpr int TZ_CACHE_SIZE = 256;

// The local and the UTC rule set of the process: the record a zone value
// holds, zero-filled until the first selection (UTC with an empty
// abbreviation), as localtime_r before any tzset reads it. local_rules is
// declared with its readers (posix/local_readers.h).
extern zone_rules utc_rules;

extern char placeholder_abbrev[4];
extern char tz_value_cache[TZ_CACHE_SIZE];
// 1 while tz_value_cache (or the default zone) names the zone in force;
// read without the lock by the check before each conversion.
extern std::atomic<int> local_source;
extern std::atomic<int> env_change_seen;

// Who hears about each step of a selection: the tool's sink, else null.
// Called under the environment lock: a sink must not change the
// environment or select a zone.
extern zone_event_sink zone_events;

// The second zone directory of the process's loads: null, or the embedded
// table's lookup once use_embedded_zones installs it, over embedded_zones.
extern zone_table_lookup embedded_zone_lookup;
extern const zone_table* embedded_zones;

// tzset with its first step: returns at once while the zone is current and
// the environment's change counter has not moved. localtime and mktime call
// it before every conversion; the check is inline, the selection is not.
inline bool zone_is_current() {
    return local_source.load(std::memory_order_acquire) == 1 &&
           env_change_count.load(std::memory_order_acquire) ==
               env_change_seen.load(std::memory_order_relaxed);
}
void select_changed_zone();
inline void tzset_if_changed() {
    if (!zone_is_current()) select_changed_zone();
}
void select_default_zone();
void load_utc_rules(zone_rules* rules);
void publish_zone_names();
// tzname[is_dst] = name, only when it differs. A release store: a thread that
// reads the entry with an acquire load also reads the kept bytes it points to
// (a pool entry written by this selection).
inline void publish_zone_name(int is_dst, const char* name) {
    char* entry = const_cast<char*>(name);
    if (__atomic_load_n(&tzname[is_dst], __ATOMIC_RELAXED) != entry) {
        __atomic_store_n(&tzname[is_dst], entry, __ATOMIC_RELEASE);
    }
}

// ---- Loading through the process's zone directory and event sink -----------

// The zone directory of this run, built from the environment on first use.
const char* zone_directory();

// A context over this run's zone directory and zone_events, with the face's
// one set of load buffers and what it keeps of "posixrules": its loads run
// one at a time, under the environment lock (or, for tests and tools, on
// one thread).
load_context process_load_context();

// The readers' loads (read_zone_file, decode_zone_image, parse_tz_string)
// with the process's context: the face's own names, 0 or -1 where the
// result is an int, the reader's reasons where it is _explained or a result.
int load_zone_file(const char* name, zone_rules* rules, int want_footer);
zone_load_result load_zone_file_explained(const char* name, zone_rules* rules,
                                          int want_footer);
zone_load_result load_zone_image(const unsigned char* image, std::size_t length,
                                 zone_rules* rules, int want_footer);
int parse_tz_rule(const char* text, zone_rules* rules, int last_ditch);
tz_parse_result parse_tz_rule_explained(const char* text, zone_rules* rules,
                                        int last_ditch);

// ---- Instant to broken-down time ------------------------------------------

extern tm localtime_result;
extern tm gmtime_result;
// Nonzero once the UTC rules are loaded (or tried): set with release after
// the load, so a thread that sees it reads them whole.
extern std::atomic<int> utc_rules_loaded;

// The local reading under local_rules; writes tzname.
tm* local_to_broken_down(const time_t* instant, tm* result);
tm* utc_to_broken_down(const time_t* instant, tm* result);

// ---- Broken-down time to instant ------------------------------------------

// mktime's search (search_instant_pass, search_instant) under local_rules,
// writing tzname after it.
time_t find_instant_pass(tm* record, int* success, int carry_seconds);
time_t find_instant(tm* record, int* success);

// %s under the POSIX face: mktime, with its selection. The firmware profile
// declares it weak, so that a program that never calls mktime links none
// of its search: there %s fails (strftime gives 0), as with no reader,
// unless the program links it by name (-Wl,-u,ztime_link_seconds).
ZTIME_SECONDS_READER time_t posix_instant_of(const void* context, tm* record);

// ---- The formatter's pieces over a process-wide output ------------------------

// Where the next character goes, and the bytes left with the one the
// terminator needs, for the pieces below, which tests drive by hand.
// strftime does not use them: its output state and number scratch live in
// each call, so that threads format at once.
extern char* out_cursor;
extern std::size_t out_room;
extern char number_scratch[NUMBER_SCRATCH_SIZE];

// The formatter's pieces (expand_directives, append_text, append_number)
// over out_cursor, out_room and number_scratch, with mktime for %s.
std::size_t expand_format(const char* format, const tm* record, int upper_case);
int emit_text(const char* text, int upper_case);
int emit_number(std::int64_t value, int width, char fill);

}  // namespace ztime

#endif  // ZTIME_POSIX_POSIX_STATE_H
