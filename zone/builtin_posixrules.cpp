/*
 * Defines one constant byte table, its size set through the included header.
 */
#include "zone/engine.h"
namespace ztime {
const unsigned char builtin_posixrules[BUILTIN_POSIXRULES_SIZE] = {};
}
