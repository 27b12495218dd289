// The batch tests' inputs: zones of every kind, and instants and readings
// that reach each lookup and each edge the batch calls have.
#ifndef ZTIME_TESTS_HELPERS_BATCH_INPUTS_H
#define ZTIME_TESTS_HELPERS_BATCH_INPUTS_H

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ztime/ztime.h"

namespace ztime::testing {

struct named_zone {
    std::string name;
    std::unique_ptr<ztime::zone> value;
};

// Every system zone that loads, TZ strings, and hand-built rule sets with
// extreme offsets, leap records, transitions out of order and a crowded
// index bucket; the default zone last.
std::vector<named_zone> all_zones();

// Random instants; the same sorted; runs of seconds around every
// transition, around midnights and bucket edges; the range's ends.
std::vector<ztime::time_t> instants_for(const ztime::zone& zone, std::mt19937& random,
                                        int random_count);

// Readings for the civil lookup: each source instant's own reading, the
// readings at and around every transition under the offsets on both of its
// sides (in its gap or its fold, and just outside), fields out of range and
// daylight flags of every kind, which the lookup does not read.
std::vector<ztime::tm> civil_readings(const ztime::zone& zone, std::mt19937& random);

}  // namespace ztime::testing

#endif  // ZTIME_TESTS_HELPERS_BATCH_INPUTS_H
