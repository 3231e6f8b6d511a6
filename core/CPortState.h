#pragma once
#include "platform/SerialLineParams.h"

#include <cstdint>
#include <string>

// What one interface's port is doing, as the capture controller knows it;
// the status bar words it.
struct CPortState {
    enum EState {
        Closed, // not opened: capture stopped, or between two runs
        Open,   // open and read
        Failed, // the last start could not open it; strReason says why
        Gone,   // opened, but its device went away; the reader waits for it
        Loaded, // closed, and the capture's records come from a file
    };
    EState eState = Closed;
    int nPort = 0;            // the COM number the interface is mapped to
    std::string strDevice;    // Open, Failed, Gone: the device file
    SerialLineParams line;    // the line setting the ports open with
    std::string strReason;    // Failed, Gone: the reason, as the message box gives it
    int64_t llLineEvents = 0; // line events of the capture on this interface
};
