// The formatter's batch path: many instants under one format and a rule set.
#ifndef ZTIME_FORMAT_BATCH_FORMAT_H
#define ZTIME_FORMAT_BATCH_FORMAT_H

#include <cstddef>

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

// Slot i (stride bytes at buffer + i * stride) receives what format_time
// writes there for the local reading of instants[i] under rules, and
// lengths[i] (lengths may be null) its result. Returns how many results
// were 0. format is not null; buffer may be null only when stride is 0.
std::size_t format_instants(const zone_rules& rules, const char* format, const time_t* instants,
                            std::size_t count, char* buffer, std::size_t stride,
                            std::size_t* lengths);

}  // namespace ztime

#endif  // ZTIME_FORMAT_BATCH_FORMAT_H
