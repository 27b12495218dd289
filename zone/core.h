// The engine's pure core: decoding zone images, TZ strings, and conversions
// both ways over a rule set passed in. Nothing declared here keeps or
// touches process-wide state: what a load needs from the process (the zone
// directory, who listens to its steps) comes in a load_context. Both faces,
// zone values and the POSIX interface, are built on these; each concern has
// its own header, and this one gathers them.
#ifndef ZTIME_ZONE_CORE_H
#define ZTIME_ZONE_CORE_H

#include "zone/calendar.h"
#include "zone/civil_lookup.h"
#include "zone/conversions.h"
#include "zone/tz_rule.h"
#include "zone/zone_file.h"
#include "zone/zone_rules.h"

#endif  // ZTIME_ZONE_CORE_H
