#pragma once
#include <sys/types.h>

// Asks RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus) to raise
// a thread of this process, as desktop audio programs do: real time with
// MakeThreadRealtime, else a nice value with MakeThreadHighPriority. The
// platform layer calls it, on the thread being raised, when the process may
// not raise the thread itself (SetRealtimeKitCall); it blocks for at most a
// second. False when there is no bus or daemon, or the daemon refuses.
bool CallRealtimeKit(pid_t tid, bool bRealtime, int nValue);
