// Zone files that pass every check of the reader and cost mktime's literal
// algorithm seconds a call: the classes an attack on the engine found, each
// with the readings that cost most, as descriptions for the TZif writer.
// The worst-case benchmark times them, the tests hold the engine's answers
// on them to the literal algorithm's and its counted work to its bound, and
// the fuzz seeds start from them.
#ifndef ZTIME_SUPPORT_HOSTILE_ZONES_H
#define ZTIME_SUPPORT_HOSTILE_ZONES_H

#include <string>
#include <vector>

#include "support/tzif_writer.h"

namespace ztime::testing {

// A reading to ask mktime: year, month (1-12), day, hour, minute, flag.
struct hostile_reading {
    int year, month, mday, hour, minute, is_dst;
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

}  // namespace ztime::testing

#endif  // ZTIME_SUPPORT_HOSTILE_ZONES_H
