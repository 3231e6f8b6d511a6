#pragma once
#include <string>

// The few texts the executable carries itself: they are needed before a
// language module is loaded, or when none can be. Windows-1252 bytes; an
// empty string for any id the executable does not hold.
std::string ExecutableString(int id);
