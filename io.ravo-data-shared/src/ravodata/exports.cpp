// The library's exported C functions are defined under src/ravodata; only they are visible.
#include "ravodata/ravodata.h"
