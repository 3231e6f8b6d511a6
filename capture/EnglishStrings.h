#pragma once

// The string table of the English language module, as its source holds it
// (platform/StringTable.h reads it).
const char* EnglishStringTable();
