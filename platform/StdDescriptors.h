#pragma once

// Makes sure descriptors 0, 1 and 2 are open, each one that is closed
// reopened on /dev/null for reading and writing. A program started with one
// of them closed would otherwise get it for the first thing it opens, a
// serial port say, and its messages and log lines would go out there. Call
// it first thing in main, before anything opens a file. False when one could
// not be reopened: the program must not go on, and has nowhere to say why.
bool OpenStandardDescriptors();
