// What TZ strings take from "posixrules", kept between loads: its leap
// records, with the identity of the file they were read from. A face owns
// the record (the POSIX face one for the process, zone values another) and
// puts it in the contexts it makes; the reader only fills and reads it.
#ifndef ZTIME_READER_KEPT_POSIXRULES_H
#define ZTIME_READER_KEPT_POSIXRULES_H

#include <atomic>

#include "platform/file.h"
#include "reader/load_context.h"
#include "zone/zone_rules.h"

namespace ztime {

// Every TZ string takes over the leap records of "posixrules"; a string
// whose daylight part has rules needs nothing else of it, so that is what is
// kept (808 bytes and the path), not the transitions: a string without
// rules (a bare "EST5EDT", a footer without rules) reads the file as
// before: its transitions would take 6 KB more to keep, for a rare form.
//
// Read afresh when the file changed: each use costs one stat of
// "<directory>/posixrules" and no open or read while the file's identity
// (device, inode, size, mode, modification and status-change times, see
// file_identity) is the one kept, the zone directory's text and the
// embedded table are the same, and the context has no listener (a load the
// tool explains reads the file, so that its step is shown). A missing file
// is kept too, as its status, since the built-in image or the table then
// stands in.
//
// Loads on any number of threads may share one record: a short spinning
// lock guards the copy in and out (at most the 800 bytes of leap records),
// never a read of the file.
struct kept_posixrules {
    std::atomic<bool> busy{false};
    bool filled = false;
    char path[ZONE_PATH_MAX + 1] = {};
    const zone_table* table = nullptr;
    file_identity identity{};
    // What the load left besides the leap records: a refused file leaves
    // the record's start_moved as it was, a loaded one sets it.
    bool loaded = false;
    int start_moved = 0;
    int leap_count = 0;
    leap_record leaps[MAX_LEAPS] = {};
};

// The leap records of "posixrules" under the context's zone directory into
// rules->leap_count and rules->leaps, as a load of the file would give them
// (none when it is refused), from the context's kept record when it holds
// them for the file as it is now; the file is read, and the record filled,
// when not. Returns 0 when the context keeps nothing or has a listener, and
// leaves rules alone then: the caller reads the file itself.
int take_kept_leaps(load_context& context, zone_rules* rules);

}  // namespace ztime

#endif  // ZTIME_READER_KEPT_POSIXRULES_H
