// arith.sma again, compact-encoded.
#pragma compress 1
#include "arith.sma"
