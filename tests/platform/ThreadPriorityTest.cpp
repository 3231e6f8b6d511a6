// The highest level on systems that allow less and less: each case runs in a
// child process that drops CAP_SYS_NICE and sets its limits, so the kernel
// itself refuses. Where RealtimeKit is asked, this process plays the daemon:
// like RealtimeKit it checks the asker's RLIMIT_RTTIME and then raises the
// thread with its own privilege.
#include "platform/ThreadPriority.h"
#include "tests/support/DropCapSysNice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct SCase {
    const char* pName;
    bool bDropCap;
    rlim_t nRtprio;
    rlim_t nNice;
    bool bKit;             // a RealtimeKit call is installed
    bool bKitRealtime;     // the daemon grants real time
    bool bKitHighPriority; // the daemon grants a nice value
    const char* pExpected; // what the thread runs at; "" for nothing raised
};

// One message on the pipes between the child and its daemon.
struct SMessage {
    int nKind = 0; // 1: a RealtimeKit request, 2: the child's result
    pid_t tid = 0;
    int bRealtime = 0;
    int nValue = 0;
    int bRaised = 0;
    char szPriority[32] = {};
};

constexpr int kCannotSetLimits = 4;

int g_nToDaemon = -1;
int g_nFromDaemon = -1;

bool KitCall(pid_t tid, bool bRealtime, int nValue) {
    SMessage request;
    request.nKind = 1;
    request.tid = tid;
    request.bRealtime = bRealtime;
    request.nValue = nValue;
    char reply = 0;
    return ::write(g_nToDaemon, &request, sizeof request) == sizeof request &&
           ::read(g_nFromDaemon, &reply, 1) == 1 && reply == 1;
}

[[noreturn]] void RunChild(const SCase& c) {
    const rlimit rtprio{c.nRtprio, c.nRtprio};
    const rlimit nice{c.nNice, c.nNice};
    if (::setrlimit(RLIMIT_RTPRIO, &rtprio) != 0 || ::setrlimit(RLIMIT_NICE, &nice) != 0) {
        // Raising a hard limit takes CAP_SYS_RESOURCE.
        ::_exit(kCannotSetLimits);
    }
    if (c.bDropCap && !DropCapSysNice()) {
        ::_exit(2);
    }
    if (c.bKit) {
        SetRealtimeKitCall(&KitCall);
    }
    SMessage result;
    result.nKind = 2;
    std::thread([&] {
        result.bRaised = SetThreadPriorityLevel(CurrentThreadId(), THREAD_PRIORITY_HIGHEST);
        const std::string str = FormatThreadPriority(GetLastHighestPriority());
        std::strncpy(result.szPriority, str.c_str(), sizeof result.szPriority - 1);
    }).join();
    ::_exit(::write(g_nToDaemon, &result, sizeof result) == sizeof result ? 0 : 3);
}

// Grants or refuses one request as the daemon would.
bool Serve(pid_t child, const SCase& c, const SMessage& request) {
    if (!request.bRealtime) {
        return c.bKitHighPriority &&
               ::setpriority(PRIO_PROCESS, static_cast<id_t>(request.tid), request.nValue) == 0;
    }
    rlimit rttime{};
    if (!c.bKitRealtime || ::prlimit(child, RLIMIT_RTTIME, nullptr, &rttime) != 0 ||
        rttime.rlim_max > kRealtimeKitRtTimeUs) {
        return false;
    }
    const sched_param param{request.nValue};
    return ::sched_setscheduler(request.tid, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

class ThreadPriorityTest : public ::testing::TestWithParam<SCase> {};

TEST_P(ThreadPriorityTest, HighestTakesWhatTheSystemAllows) {
    const SCase& c = GetParam();
    if (!HasCapSysNice()) {
        GTEST_SKIP() << "the daemon's part needs CAP_SYS_NICE";
    }
    int toDaemon[2], fromDaemon[2];
    ASSERT_EQ(::pipe(toDaemon), 0);
    ASSERT_EQ(::pipe(fromDaemon), 0);
    g_nToDaemon = toDaemon[1];
    g_nFromDaemon = fromDaemon[0];
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunChild(c);
    }
    ::close(toDaemon[1]);
    ::close(fromDaemon[0]);
    int nRequests = 0;
    SMessage message;
    while (::read(toDaemon[0], &message, sizeof message) == sizeof message && message.nKind == 1) {
        ++nRequests;
        const char reply = Serve(child, c, message) ? 1 : 0;
        ASSERT_EQ(::write(fromDaemon[1], &reply, 1), 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(toDaemon[0]);
    ::close(fromDaemon[1]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kCannotSetLimits) {
        GTEST_SKIP() << "the limits cannot be raised here (no CAP_SYS_RESOURCE)";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(message.nKind, 2);
    EXPECT_STREQ(message.szPriority, c.pExpected);
    EXPECT_EQ(message.bRaised != 0, *c.pExpected != '\0');
    if (!c.bKit) {
        EXPECT_EQ(nRequests, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, ThreadPriorityTest,
    ::testing::Values(SCase{"CapSysNice", false, 0, 0, true, true, true, "SCHED_FIFO 10"},
                      SCase{"RtprioLimit", true, 5, 0, true, true, true, "SCHED_FIFO 5"},
                      SCase{"RealtimeKit", true, 0, 0, true, true, true, "SCHED_RR 10"},
                      SCase{"NiceLimit", true, 0, 30, true, false, true, "nice -10"},
                      SCase{"SmallNiceLimit", true, 0, 25, false, false, false, "nice -5"},
                      SCase{"RealtimeKitNice", true, 0, 0, true, false, true, "nice -10"},
                      SCase{"Nothing", true, 0, 0, true, false, false, ""},
                      SCase{"NothingWithoutKit", true, 0, 0, false, false, false, ""}),
    [](const auto& info) { return std::string(info.param.pName); });

// The limits' arithmetic, for systems where the cases above cannot raise a
// limit: RLIMIT_RTPRIO caps the priority, RLIMIT_NICE n allows down to
// 20 - n, and nothing ever lowers a thread that is higher already.
TEST(ThreadPriority, AllowedByTheLimits) {
    EXPECT_EQ(AllowedRealtimePriority(10, true, 0), 10);
    EXPECT_EQ(AllowedRealtimePriority(10, false, 0), 0);
    EXPECT_EQ(AllowedRealtimePriority(10, false, 5), 5);
    EXPECT_EQ(AllowedRealtimePriority(10, false, 99), 10);
    EXPECT_EQ(AllowedRealtimePriority(10, false, RLIM_INFINITY), 10);
    EXPECT_EQ(AllowedNice(-10, true, 0, 0), -10);
    EXPECT_EQ(AllowedNice(-10, false, 0, 0), 0);
    EXPECT_EQ(AllowedNice(-10, false, 20, 0), 0);
    EXPECT_EQ(AllowedNice(-10, false, 25, 0), -5);
    EXPECT_EQ(AllowedNice(-10, false, 30, 0), -10);
    EXPECT_EQ(AllowedNice(-10, false, RLIM_INFINITY, 0), -10);
    EXPECT_EQ(AllowedNice(-10, false, 25, 5), -5);
    EXPECT_EQ(AllowedNice(-10, false, 0, -15), -15);
}

// A thread raised to real time and then lowered runs normally again: a nice
// value means nothing to a real-time thread.
TEST(ThreadPriority, LoweringLeavesRealTime) {
    if (!HasCapSysNice()) {
        GTEST_SKIP() << "needs CAP_SYS_NICE";
    }
    SThreadPriority raised, lowered;
    std::thread([&] {
        const pid_t tid = CurrentThreadId();
        SetThreadPriorityLevel(tid, THREAD_PRIORITY_HIGHEST);
        raised = QueryThreadPriority(tid);
        SetThreadPriorityLevel(tid, THREAD_PRIORITY_BELOW_NORMAL);
        lowered = QueryThreadPriority(tid);
    }).join();
    EXPECT_EQ(raised, (SThreadPriority{SCHED_FIFO, kRealtimePriority}));
    EXPECT_EQ(lowered, (SThreadPriority{SCHED_OTHER, 5}));
}

} // namespace
