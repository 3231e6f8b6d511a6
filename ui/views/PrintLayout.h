#pragma once

// How a view's records are printed: a table line per record (the list
// view's), or two-line port blocks (the edit view's; any other value). The
// views choose, the print job lays out.
constexpr int kPrintLayoutTable = 1;
constexpr int kPrintLayoutBlocks = 0;
