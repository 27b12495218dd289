// The zone-file reader: a compiled zone file (TZif) by name or path, or an
// image held in memory, into a rule set, with its version-2 footer; UTC.
#ifndef ZTIME_READER_ZONE_FILE_H
#define ZTIME_READER_ZONE_FILE_H

#include <cstddef>

#include "reader/load_context.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

constexpr int TZIF_HEADER_SIZE = 44;

// A context for a load, with the reader's own load for the TZ strings it
// parses: directory (null: find_directory gives it at the first relative
// load that needs one), where the load's files and footer go (buffers), the
// listener (null: nobody) and a second zone directory (null: files only).
load_context make_load_context(const zone_directory_text* directory,
                               const load_buffers* buffers,
                               const zone_directory_text& (*find_directory)() = nullptr,
                               zone_event_sink events = nullptr,
                               zone_table_lookup table = nullptr);

// Reads the zone file name (null: the default local zone) into rules.
// reason loaded when rules holds the file's rule set, finished as every
// builder finishes one (finish_rule_set); rules may otherwise hold
// anything. With want_footer 0 a version-2 footer is never merged.
zone_load_result read_zone_file(load_context& context, const char* name, zone_rules* rules,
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
void read_utc_rules(load_context& context, zone_rules* rules);

// UTC for an empty TZ value, built without reading any file.
void build_empty_value_utc(zone_rules* rules);

}  // namespace ztime

#endif  // ZTIME_READER_ZONE_FILE_H
