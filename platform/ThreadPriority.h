#pragma once
#include <string>
#include <sys/resource.h>
#include <sys/types.h>

// Thread priorities in the platform's familiar steps.
enum ThreadPriorityLevel : int {
    THREAD_PRIORITY_LOWEST = -2,
    THREAD_PRIORITY_BELOW_NORMAL = -1,
    THREAD_PRIORITY_NORMAL = 0,
    THREAD_PRIORITY_ABOVE_NORMAL = 1,
    THREAD_PRIORITY_HIGHEST = 2,
};

// The real-time priority the highest level asks for (SCHED_FIFO), and the
// nice value it settles for when real time is refused.
constexpr int kRealtimePriority = 10;
constexpr int kHighestNice = -10;

// The kernel id of the calling thread.
pid_t CurrentThreadId();

// Gives the thread the level's priority. The levels below the highest are
// nice values, 5 per step (lowest is 10). The highest asks for real time
// (SetThreadRealtime) and falls back to nice -10. Best effort: what the
// system refuses leaves the thread as it is and returns false; nothing else
// happens.
bool SetThreadPriorityLevel(pid_t tid, int nLevel);

// Raises the thread as far as the system allows, trying in turn: SCHED_FIFO
// itself (CAP_SYS_NICE or RLIMIT_RTPRIO), real time through RealtimeKit,
// the raised nice value itself (CAP_SYS_NICE or RLIMIT_NICE), that nice
// value through RealtimeKit. False when every step was refused.
bool SetThreadRealtime(pid_t tid);

// The scheduling a thread has: a real-time policy with its priority, or
// SCHED_OTHER with its nice value.
// Aligned to its size, so an atomic of it is lock-free with every compiler.
struct alignas(8) SThreadPriority {
    int nPolicy = -1; // -1: never queried
    int nValue = 0;   // real-time priority, or the nice value
    bool operator==(const SThreadPriority&) const = default;
};
SThreadPriority QueryThreadPriority(pid_t tid);
// "SCHED_FIFO 10", "SCHED_RR 5", "nice -10"; empty for SCHED_OTHER at nice
// 0 or above (nothing raised) and for one never queried.
std::string FormatThreadPriority(const SThreadPriority& priority);
// What the last thread raised to the highest level got; nPolicy -1 while
// none has been.
SThreadPriority GetLastHighestPriority();

// The decisions, over what the system allows. The highest real-time
// priority up to nWanted the thread may take itself: all with CAP_SYS_NICE,
// else up to the RLIMIT_RTPRIO value; 0 for none.
int AllowedRealtimePriority(int nWanted, bool bCapSysNice, rlim_t nRtprioLimit);
// The lowest nice value down to nWanted the thread may take itself: any with
// CAP_SYS_NICE, else down to 20 - RLIMIT_NICE; nCurrent when that is no
// rise.
int AllowedNice(int nWanted, bool bCapSysNice, rlim_t nNiceLimit, int nCurrent);
// Whether the calling thread has CAP_SYS_NICE in its effective set.
bool HasCapSysNice();

// RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus) raises a
// thread for a process that may not raise it itself. This layer speaks no
// D-Bus: the application installs the call. bRealtime asks for
// MakeThreadRealtime(tid, nValue), else MakeThreadHighPriority(tid, nValue);
// true when the daemon granted it. Called on the thread being raised.
using RealtimeKitCall = bool (*)(pid_t tid, bool bRealtime, int nValue);
void SetRealtimeKitCall(RealtimeKitCall pCall);
// RealtimeKit grants real time only to a process whose RLIMIT_RTTIME is set
// at most to its limit (200 ms by default): a runaway real-time thread is
// then stopped by the kernel.
constexpr rlim_t kRealtimeKitRtTimeUs = 200'000;
