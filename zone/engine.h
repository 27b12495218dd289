// Everything internal, for tests, fuzzers and the command-line tool: the
// pure core (zone/core.h, format/format.h) and the POSIX face's
// process-wide state (posix/posix_state.h).
#ifndef ZTIME_ZONE_ENGINE_H
#define ZTIME_ZONE_ENGINE_H

#include "format/format.h"
#include "posix/posix_state.h"
#include "zone/core.h"

#endif  // ZTIME_ZONE_ENGINE_H
