#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

pid_t CurrentThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool SetThreadPriorityLevel(pid_t tid, int nLevel) {
    if (nLevel > THREAD_PRIORITY_HIGHEST) {
        nLevel = THREAD_PRIORITY_HIGHEST;
    }
    if (nLevel < THREAD_PRIORITY_LOWEST) {
        nLevel = THREAD_PRIORITY_LOWEST;
    }
    // On Linux the nice value of PRIO_PROCESS with a thread id is that
    // thread's own.
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -5 * nLevel) == 0;
}
