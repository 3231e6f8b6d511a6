#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The string of the hint shown after a port failed to open with this error
// number, or 0 when there is none.
int OpenFailureHint(uint32_t nError);
