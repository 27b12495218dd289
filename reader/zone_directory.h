// Where zone names are looked up, and where the default local zone lives:
// the one rule that the POSIX face, zone values and the tool share.
#ifndef ZTIME_READER_ZONE_DIRECTORY_H
#define ZTIME_READER_ZONE_DIRECTORY_H

#include "reader/load_context.h"

namespace ztime {

// The system's zone directory.
constexpr char SYSTEM_ZONE_DIRECTORY[] = "/usr/share/zoneinfo";
// Joined to $ZTDIR when TZDIR is unset.
constexpr char ZONEINFO_SUFFIX[] = "/zoneinfo";
// The directory of last resort.
constexpr char CURRENT_DIRECTORY[] = "./";

// The default local zone: the link below $ZTDIR, or this path when ZTDIR is
// unset; DEFAULT_ZONE_FILE says both as the file layer resolves a path.
#define ZTIME_DEFAULT_ZONE_LINK "/etc/localtime"
constexpr char DEFAULT_ZONE_LINK[] = ZTIME_DEFAULT_ZONE_LINK;
constexpr char DEFAULT_ZONE_FILE[] = "/dev/env/ZTDIR" ZTIME_DEFAULT_ZONE_LINK;
#undef ZTIME_DEFAULT_ZONE_LINK

// Where the zone directory came from.
enum class zone_directory_source {
    given,      // the caller's (a zone value's directory argument)
    tzdir,      // $TZDIR
    ztdir,      // $ZTDIR and ZONEINFO_SUFFIX
    system,     // SYSTEM_ZONE_DIRECTORY, with neither variable set
    current,    // CURRENT_DIRECTORY, with neither set and no system directory
};

// The zone directory for relative names, read afresh from the environment
// at each call (a cache of it belongs to the face that keeps one): given
// (neither null nor empty), else $TZDIR, else $ZTDIR/zoneinfo, else, when
// system_fallback is set, SYSTEM_ZONE_DIRECTORY where it is a directory,
// else CURRENT_DIRECTORY. A directory too long to join to any name keeps
// only its length (zone_directory_text). is_there answers whether a path is
// a directory: the file layer's is_directory, or a face's kept answer.
zone_directory_source find_zone_directory(zone_directory_text* directory, const char* given,
                                          bool system_fallback,
                                          bool (*is_there)(const char* path) = nullptr);

}  // namespace ztime

#endif  // ZTIME_READER_ZONE_DIRECTORY_H
