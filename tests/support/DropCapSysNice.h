#pragma once
#include "platform/ThreadPriority.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Takes CAP_SYS_NICE from the calling thread (capabilities belong to a
// thread; the raw call changes no other), so the kernel refuses it what a
// desktop user's program is refused. True when it is gone.
inline bool DropCapSysNice() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    data[CAP_TO_INDEX(CAP_SYS_NICE)].permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
    return ::syscall(SYS_capset, &header, data) == 0 && !HasCapSysNice();
}
