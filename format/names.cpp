// English names for %a %A %b %B, indexed by tm_wday and tm_mon.
#include "format/format.h"

namespace ztime {

namespace {
constexpr char MAY[] = "May";  // one text for the name and its abbreviation
}  // namespace

const char* const weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
const char* const weekday_abbrevs[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_names[12] = {"January", "February", "March",     "April",
                                     MAY,       "June",     "July",      "August",
                                     "September", "October", "November", "December"};
const char* const month_abbrevs[12] = {"Jan", "Feb", "Mar", "Apr", MAY,   "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace ztime
