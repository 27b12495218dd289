/* The baseline: what a program that prints a line takes without ztime. */
#include <stdio.h>

#include "stack_paint.h"

static int body(void) { return puts("2024-03-10 03:00:00 EDT") < 0; }

FIRMWARE_MAIN(body)
