#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Fills a message text of the language module: each printf conversion %d,
// %ld, %u or %s takes the next value, in order, already as text; "%%" is a
// percent sign and any other '%' stays as it is. Values the text has no
// place for are appended, each after a blank, so none goes missing with a
// module that lacks a conversion.
std::string FormatMessageText(const std::string& strFormat, const std::vector<std::string>& values);

// A language module's text with "%1".."%9" filled in by the arguments; "%%"
// is one '%', any other '%' stays as it is.
std::string FillArguments(const std::string& strFormat, const std::vector<std::string>& args);

// The system's reason for an error number, in the locale's language. A
// message box takes Windows-1252 (bForBox); a terminal the locale's own text.
std::string SystemReason(uint32_t nError, bool bForBox);
