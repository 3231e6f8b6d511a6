#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A language module's text with "%1".."%9" filled in by the arguments; "%%"
// is one '%', any other '%' stays as it is.
std::string FillArguments(const std::string& strFormat, const std::vector<std::string>& args);

// The string of the hint shown after a port failed to open with this error
// number, or 0 when there is none.
int OpenFailureHint(uint32_t nError);
