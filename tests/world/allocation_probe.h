// Watches the largest single allocation the test program makes, so that a test can show
// a damaged record did not make a reader allocate what the record claims.
#pragma once

#include <cstddef>

void ResetLargestAllocation();
size_t LargestAllocation();
