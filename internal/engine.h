// Everything internal, for tests, fuzzers, the command-line tool and the
// build-time generators: the pure core (zone/core.h, format/format.h), the
// zone-value face's rule sets (values/zone_value.h) and the POSIX face's
// process-wide state (posix/posix_state.h).
#ifndef ZTIME_INTERNAL_ENGINE_H
#define ZTIME_INTERNAL_ENGINE_H

#include "format/format.h"
#include "posix/posix_state.h"
#include "values/zone_value.h"
#include "zone/core.h"

#endif  // ZTIME_INTERNAL_ENGINE_H
