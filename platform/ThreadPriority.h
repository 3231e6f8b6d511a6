#pragma once
#include <sys/types.h>

// Thread priorities in the platform's familiar steps.
enum ThreadPriorityLevel : int {
    THREAD_PRIORITY_LOWEST = -2,
    THREAD_PRIORITY_BELOW_NORMAL = -1,
    THREAD_PRIORITY_NORMAL = 0,
    THREAD_PRIORITY_ABOVE_NORMAL = 1,
    THREAD_PRIORITY_HIGHEST = 2,
};

// The kernel id of the calling thread.
pid_t CurrentThreadId();

// Gives the thread the nice value of the level (5 per step: highest is -10,
// lowest 10). Best effort: a rise the system refuses (no CAP_SYS_NICE)
// leaves the thread as it is and returns false; nothing else happens.
bool SetThreadPriorityLevel(pid_t tid, int nLevel);
