#pragma once
#include <string>

// A text of the language module used as a printf format with one double,
// such as the status pane's "%7.2f K". The module is data from outside the
// program, so the format is checked before it is used: it may hold "%%" and
// exactly one conversion of a floating-point kind (f, F, e, E, g, G, with
// flags, width and precision). Any other format is shown as it is written,
// followed by one blank and the value, so a faulty module never makes the
// program read an argument it was not given.
std::string PrintfDouble(const std::string& strFormat, double dValue);
