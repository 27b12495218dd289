// What the leap records make of an instant's reading: the correction in
// force and, on an inserted second, how far into the run it lies.
#ifndef ZTIME_ZONE_LEAP_SECONDS_H
#define ZTIME_ZONE_LEAP_SECONDS_H

#include <cstdint>

#include "zone/zone_rules.h"

namespace ztime {

struct leap_second_state {
    std::int64_t correction;
    int hit;  // the second 60, 61, ... of an inserted run, less 59
};

// The newest leap record at or before the instant gives the correction; on
// the instant of an inserted second (or a run of them) the reading shows
// second 60, 61, ...
leap_second_state find_leap_second(time_t instant, const zone_rules& rules);

}  // namespace ztime

#endif  // ZTIME_ZONE_LEAP_SECONDS_H
