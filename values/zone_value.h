// The zone-value face's internals, for the embedded table and the tests:
// the rule set a zone value holds in its storage, the name beside it, and
// where a value's loads look names up.
#ifndef ZTIME_VALUES_ZONE_VALUE_H
#define ZTIME_VALUES_ZONE_VALUE_H

#include <cstddef>
#include <cstdint>

#include "reader/zone_file.h"
#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// Text appended as snprintf writes it: what fits, always terminated, and the
// whole length counted.
struct bounded_text {
    char* buffer;
    std::size_t size;
    std::size_t length = 0;

    void add(const char* text, std::size_t count);
    void add(const char* text);
    void add_number(std::int64_t value);
};

// A zone value's storage: the rule set, then the name it was loaded from.
struct zone_value_layout {
    zone_rules rules;
    char name[ZONE_NAME_SIZE];
};

zone_value_layout& layout_of(zone& value);
const zone_value_layout& layout_of(const zone& value);
zone_rules& rules_of(zone& value);
const zone_rules& rules_of(const zone& value);

// Keeps text (null: the empty text) as the zone's name, or the empty text
// when it does not fit.
void set_zone_name(zone& value, const char* text);

// The zone directory of a value's load: given (when neither null nor
// empty), else $TZDIR, else $ZTDIR/zoneinfo, else the system's zone
// directory when it is there, else "./".
void find_value_directory(zone_directory_text* directory, const char* given);

// A context for a zone value's load under directory, its files and footer
// in buffers (on the load's stack): no listener, and what zone values keep
// of "posixrules" between loads (one record for every zone value of the
// process, shared by loads on any thread).
load_context make_value_load_context(const zone_directory_text* directory,
                                     const load_buffers* buffers);

// The path the reader opens for name (null: the default local zone) under
// directory, into result->path, cut to fit.
void note_tried_path(const zone_directory_text& directory, const char* name,
                     zone_result* result);

// The default local zone's name below a zone directory, as local_zone_name
// gives it when TZ is unset.
std::size_t default_zone_name(char* buffer, std::size_t size);

}  // namespace ztime

#endif  // ZTIME_VALUES_ZONE_VALUE_H
