// The zone directory the fuzz targets run against, and the descriptions it
// is made from, which also seed the zone-image corpus.
#ifndef ZTIME_FUZZ_FIXTURE_ZONES_H
#define ZTIME_FUZZ_FIXTURE_ZONES_H

#include <string>
#include <vector>

#include "support/tzif_writer.h"

namespace ztime::fuzz {

struct fixture_zone {
    std::string name;  // relative to the zone directory
    ztime::testing::tzif_description description;
};

// "posixrules" (New York rules with leap seconds and a footer), "GMT" with
// leap seconds, fixed-offset zones without leap seconds, a southern zone, a
// version-1 zone with times before 1970, a zone with too many types for a
// footer, and zones whose abbreviations publication must clean.
std::vector<fixture_zone> fixture_zones();

// Writes the fixture zones into a fresh directory under /tmp, points TZDIR
// at it and starts a new run, once per process; the directory goes when the
// process exits. Returns its path.
const std::string& install_fixture_zones();

// A fresh directory under /tmp, removed at exit, with TZDIR pointing at it;
// for a target that writes its own zone files.
const std::string& install_empty_zone_dir();

}  // namespace ztime::fuzz

#endif  // ZTIME_FUZZ_FIXTURE_ZONES_H
