#include "zone/engine.h"
