#pragma once
#include <string>

// How a message names an output descriptor: "standard output", with its
// path where it has one: "standard output (/var/log/bus.log)".
std::string DescriptorName(int nFd);
