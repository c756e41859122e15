// memory.sma again, compact-encoded.
#pragma compress 1
#include "memory.sma"
