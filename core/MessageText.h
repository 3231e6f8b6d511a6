#pragma once
#include <string>
#include <vector>

// Fills a message text of the language module: each printf conversion %d,
// %ld, %u or %s takes the next value, in order, already as text; "%%" is a
// percent sign and any other '%' stays as it is. Values the text has no
// place for are appended, each after a blank, so none goes missing with a
// module that lacks a conversion.
std::string FormatMessageText(const std::string& strFormat, const std::vector<std::string>& values);
