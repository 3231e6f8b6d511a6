/*
 * Sets a thread's scheduling by trying what the process may do itself and then asking RealtimeKit
 * through the installed call. SetThreadPriorityLevel hands the highest level to SetThreadRealtime;
 * for the others it leaves real time and sets a nice value. The Allowed functions work out from
 * capability and limits what is worth trying. Shared state is two atomics, the installed call and
 * the last result. SetRealtimeKitCall must run before a thread is raised, or the RealtimeKit steps
 * are refused.
 */
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<RealtimeKitCall> g_pRealtimeKit{nullptr};
std::atomic<SThreadPriority> g_lastHighest{SThreadPriority{}};

rlim_t SoftLimit(int nResource) {
    rlimit limit{};
    // A limit that cannot be read counts as 0, which permits no raise.
    return ::getrlimit(nResource, &limit) == 0 ? limit.rlim_cur : 0;
}

// On Linux the nice value of PRIO_PROCESS with a thread id is that thread's
// own.
bool GetNice(pid_t tid, int& nNice) {
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells an error from a
    // result.
    errno = 0;
    nNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    return errno == 0;
}

bool SetNice(pid_t tid, int nNice) {
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nNice) == 0;
}

bool IsRealtimePolicy(int nPolicy) {
    return nPolicy == SCHED_FIFO || nPolicy == SCHED_RR;
}

// Back to the normal policy, which every thread may do, before a nice value
// counts again.
void LeaveRealtime(pid_t tid) {
    const int nPolicy = ::sched_getscheduler(tid);
    // The kernel reports the reset-on-fork flag within the policy number; unmasked, a SCHED_FIFO
    // thread set by this code would not be recognised.
    if (nPolicy >= 0 && IsRealtimePolicy(nPolicy & ~SCHED_RESET_ON_FORK)) {
        const sched_param param{};
        ::sched_setscheduler(tid, SCHED_OTHER, &param);
    }
}

// RealtimeKit's condition: the hard limit of RLIMIT_RTTIME at most its own.
bool LimitRealtimeRunTime() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) {
        return false;
    }
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= kRealtimeKitRtTimeUs &&
        limit.rlim_cur <= limit.rlim_max) {
        return true;
    }
    // This binds the whole process, and without privilege a lowered hard limit cannot be raised
    // again. RLIM_INFINITY is the largest rlim_t, so min turns an unlimited pair into 200000 for
    // both.
    limit.rlim_max = std::min(limit.rlim_max, kRealtimeKitRtTimeUs);
    limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool AskRealtimeKit(pid_t tid, bool bRealtime, int nValue) {
    const RealtimeKitCall pCall = g_pRealtimeKit.load();
    if (pCall == nullptr) {
        return false;
    }
    // The limit has to be in place before the daemon is asked; a nice request does not need it.
    if (bRealtime && !LimitRealtimeRunTime()) {
        return false;
    }
    return pCall(tid, bRealtime, nValue);
}

bool RaiseNice(pid_t tid) {
    int nCurrent = 0;
    if (!GetNice(tid, nCurrent)) {
        return false;
    }
    const int nAllowed =
        AllowedNice(kHighestNice, HasCapSysNice(), SoftLimit(RLIMIT_NICE), nCurrent);
    // A partial raise is enough: with RLIMIT_NICE at 25 and a current nice of 0, the thread goes
    // to -5 and RealtimeKit is not asked.
    if (nAllowed < nCurrent && SetNice(tid, nAllowed)) {
        return true;
    }
    // A thread already at -10 or lower counts as raised. Otherwise the daemon is asked for the
    // full -10.
    return nCurrent <= kHighestNice || AskRealtimeKit(tid, false, kHighestNice);
}

} // namespace

pid_t CurrentThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

int AllowedRealtimePriority(int nWanted, bool bCapSysNice, rlim_t nRtprioLimit) {
    if (bCapSysNice) {
        return nWanted;
    }
    // Compared as rlim_t, so an unlimited value is not cut down to an int. Wanted 10 with limit 5
    // gives 5; nWanted must not be negative.
    return static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(nWanted), nRtprioLimit));
}

int AllowedNice(int nWanted, bool bCapSysNice, rlim_t nNiceLimit, int nCurrent) {
    int nFloor = nWanted;
    if (!bCapSysNice) {
        // RLIMIT_NICE n allows nice values down to 20 - n.
        const rlim_t nLimit = std::min<rlim_t>(nNiceLimit, 40);
        // The cap at 40 keeps the cast in range and the floor at -20 or above. Limit 30 gives -10,
        // limit 0 gives 20.
        nFloor = std::max(nWanted, 20 - static_cast<int>(nLimit));
    }
    // Keeps a low limit from worsening the thread: a floor of 20 with a current nice of 0 stays 0.
    return std::min(nFloor, nCurrent);
}

bool HasCapSysNice() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capability bits over two 32-bit words; CAP_TO_INDEX picks the word and
    // CAP_TO_MASK the bit.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    return (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
}

void SetRealtimeKitCall(RealtimeKitCall pCall) {
    g_pRealtimeKit = pCall;
}

bool SetThreadRealtime(pid_t tid) {
    bool bRaised = false;
    const int nAllowed =
        AllowedRealtimePriority(kRealtimePriority, HasCapSysNice(), SoftLimit(RLIMIT_RTPRIO));
    if (nAllowed > 0) {
        // Reset on fork: a program started from this thread runs normally.
        const sched_param param{nAllowed};
        bRaised = ::sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
    }
    if (!bRaised) {
        // Short-circuit order matters: the nice value is tried only once real time has been
        // refused both ways.
        bRaised = AskRealtimeKit(tid, true, kRealtimePriority) || RaiseNice(tid);
    }
    // Stored after failure too, as the kernel reports it, so it shows what the thread has rather
    // than what was asked.
    g_lastHighest = QueryThreadPriority(tid);
    return bRaised;
}

bool SetThreadPriorityLevel(pid_t tid, int nLevel) {
    nLevel = std::clamp<int>(nLevel, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_HIGHEST);
    if (nLevel == THREAD_PRIORITY_HIGHEST) {
        return SetThreadRealtime(tid);
    }
    LeaveRealtime(tid);
    // Going from nice 10 back to 0 is a raise for the kernel and may be refused, which gives
    // false.
    return SetNice(tid, -5 * nLevel);
}

SThreadPriority QueryThreadPriority(pid_t tid) {
    const int nPolicy = ::sched_getscheduler(tid);
    if (nPolicy < 0) {
        return {};
    }
    SThreadPriority priority;
    priority.nPolicy = nPolicy & ~SCHED_RESET_ON_FORK;
    if (IsRealtimePolicy(priority.nPolicy)) {
        sched_param param{};
        if (::sched_getparam(tid, &param) != 0) {
            return {};
        }
        priority.nValue = param.sched_priority;
    } else if (!GetNice(tid, priority.nValue)) {
        return {};
    }
    return priority;
}

std::string FormatThreadPriority(const SThreadPriority& priority) {
    if (priority.nPolicy == SCHED_FIFO) {
        return "SCHED_FIFO " + std::to_string(priority.nValue);
    }
    if (priority.nPolicy == SCHED_RR) {
        return "SCHED_RR " + std::to_string(priority.nValue);
    }
    // The policy test keeps a failed query, with nPolicy -1, out of the text.
    if (priority.nPolicy >= 0 && priority.nValue < 0) {
        return "nice " + std::to_string(priority.nValue);
    }
    return {};
}

SThreadPriority GetLastHighestPriority() {
    return g_lastHighest.load();
}
