// Zone files that pass every check of the reader and cost mktime's literal
// algorithm seconds a call: the classes an attack on the engine found, each
// with the readings that cost most, as descriptions for the TZif writer.
// The worst-case benchmark times them, the tests hold the engine's answers
// on them to the literal algorithm's and its counted work to its bound, and
// the fuzz seeds start from them.
#ifndef ZTIME_SUPPORT_HOSTILE_ZONES_H
#define ZTIME_SUPPORT_HOSTILE_ZONES_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/tzif_writer.h"

namespace ztime::testing {

// A reading to ask mktime: year, month (1-12), day, hour, minute, flag,
// and its second.
struct hostile_reading {
    int year, month, mday, hour, minute, is_dst;
    int second = 0;
};

struct hostile_zone {
    std::string name;
    std::string what;  // one line: how it is built and what it costs
    tzif_description zone;
    bool slim;  // written in slim form, to fit the bytes a zone file is read to
    std::vector<hostile_reading> readings;
};

// Every class, in a fixed order. Building them takes a few milliseconds.
std::vector<hostile_zone> hostile_zones();

// A zone file of the attack's kinds, drawn from seed: 1 to most_types
// types (at most 256) of offsets seconds to 68 years apart, up to 1200
// transitions, in order, with neighbours swapped or in any order, spread,
// crowded or repeated, some before 1970 or after 2106; up to 50 leap
// records in any order, of a second each, of hours, or of any 32 bits,
// some a second apart; now and then a footer. Most pass the reader; the
// callers pass over those it refuses.
tzif_description random_hostile_zone(std::uint64_t seed, int most_types);

// The footers such a zone may end with: northern and southern rules, clocks
// of quarter hours and of 167 hours, every kind of rule date, one type alone.
constexpr int HOSTILE_FOOTER_COUNT = 7;
extern const char* const HOSTILE_FOOTERS[HOSTILE_FOOTER_COUNT];

}  // namespace ztime::testing

#endif  // ZTIME_SUPPORT_HOSTILE_ZONES_H
