// The zone-value face's internals, for the embedded table and the tests:
// the rule set a zone value holds in its storage.
#ifndef ZTIME_VALUES_ZONE_VALUE_H
#define ZTIME_VALUES_ZONE_VALUE_H

#include "zone/zone_rules.h"
#include "ztime/ztime.h"

namespace ztime {

zone_rules& rules_of(zone& value);
const zone_rules& rules_of(const zone& value);

}  // namespace ztime

#endif  // ZTIME_VALUES_ZONE_VALUE_H
