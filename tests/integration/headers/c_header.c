/* The C interface's header alone, first in a C99 translation unit, under
 * the strict warnings; then beside the host's <time.h> and <stdlib.h>. */
#include "ztime/ztime_c.h"

#include <stdlib.h>
#include <time.h>

/* A translation unit must declare something. */
int ztime_c_header_check(void);
