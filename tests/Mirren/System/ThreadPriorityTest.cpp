// Thread priorities: the scale's mapping to the seven levels, exact at the single-precision step
// boundaries, and the levels as threads receive them, refused raises included.
#include "Mirren/System/ThreadPriority.h"

#include "Mirren/System/Thread.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace
{

using Mirren::System::CThread;
using Mirren::System::EThreadPriorityLevel;
using Mirren::System::GetCurrentThreadId;
using Mirren::System::kThreadPriorityLevels;
using Mirren::System::kWaitInfinite;
using Mirren::System::kWaitObject0;
using Mirren::System::SetThreadPriorityLevel;
using Mirren::System::ThreadPriorityToLevel;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The scale is cut into this many equal steps below 1.
constexpr float kStepsBelowHighest = 6.0f;

TEST(ThreadPriorityTest, LevelsKeepTheirNumbersInIndexOrder)
{
    const int kNumbers[] = {-15, -2, -1, 0, 1, 2, 15};
    ASSERT_EQ(kThreadPriorityLevels.size(), std::size(kNumbers));
    for (size_t index = 0; index < kThreadPriorityLevels.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(static_cast<int>(kThreadPriorityLevels[index]), kNumbers[index]);
    }
}

TEST(ThreadPriorityTest, PriorityMapsToTheLevelOfItsSixthStep)
{
    // Each step begins at k/6 as a float; the float just below belongs to the step before. At 5/6
    // only the single-precision product reaches 5: in double it would stay below.
    const struct
    {
        float priority;
        std::optional<EThreadPriorityLevel> level;
    } kCases[] = {
        {0.0f, EThreadPriorityLevel::kIdle},
        {-0.0f, EThreadPriorityLevel::kIdle},
        {0.1f, EThreadPriorityLevel::kIdle},
        {0x1.555554p-3f, EThreadPriorityLevel::kIdle},    // just below 1/6
        {0x1.555556p-3f, EThreadPriorityLevel::kLowest},  // 1/6
        {0.2f, EThreadPriorityLevel::kLowest},
        {0x1.555554p-2f, EThreadPriorityLevel::kLowest},      // just below 2/6
        {0x1.555556p-2f, EThreadPriorityLevel::kBelowNormal}, // 2/6
        {0.4f, EThreadPriorityLevel::kBelowNormal},
        {0x1.fffffep-2f, EThreadPriorityLevel::kBelowNormal}, // just below 3/6
        {0.5f, EThreadPriorityLevel::kNormal},
        {0x1.555554p-1f, EThreadPriorityLevel::kNormal},      // just below 4/6
        {0x1.555556p-1f, EThreadPriorityLevel::kAboveNormal}, // 4/6
        {0.7f, EThreadPriorityLevel::kAboveNormal},
        {0x1.aaaaa8p-1f, EThreadPriorityLevel::kAboveNormal}, // just below 5/6
        {0x1.aaaaaap-1f, EThreadPriorityLevel::kHighest},     // 5/6
        {0.9f, EThreadPriorityLevel::kHighest},
        {0.99f, EThreadPriorityLevel::kHighest},
        {0x1.fffffep-1f, EThreadPriorityLevel::kHighest}, // just below 1
        {1.0f, EThreadPriorityLevel::kTimeCritical},
        {2.0f, EThreadPriorityLevel::kTimeCritical},
        {std::numeric_limits<float>::infinity(), EThreadPriorityLevel::kTimeCritical},
        {-1.0f, std::nullopt},
        {-std::numeric_limits<float>::denorm_min(), std::nullopt},
        {-std::numeric_limits<float>::infinity(), std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.priority);
        EXPECT_EQ(ThreadPriorityToLevel(c.priority), c.level);
    }
}

// How a thread is scheduled, as it sees itself.
struct SScheduling
{
    int policy = -1;
    int nice = 0;

    // Higher means more favoured: real-time above every nice value, then lower nice values.
    [[nodiscard]] int GetRank() const
    {
        constexpr int kRealtimeRank = 100;
        return policy == SCHED_FIFO || policy == SCHED_RR ? kRealtimeRank : -nice;
    }
};

SScheduling GetOwnScheduling()
{
    const pid_t id = static_cast<pid_t>(GetCurrentThreadId());
    SScheduling scheduling;
    scheduling.policy = sched_getscheduler(id) & ~SCHED_RESET_ON_FORK;
    scheduling.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    return scheduling;
}

bool RecordScheduling(void* userData)
{
    *static_cast<SScheduling*>(userData) = GetOwnScheduling();
    return true;
}

// Starts a thread with the priority; the scheduling its entry function saw.
SScheduling StartAndRecord(float priority, bool& isStarted)
{
    SScheduling scheduling;
    CThread thread(&RecordScheduling, &scheduling, false);
    isStarted = thread.Start(priority);
    if (isStarted)
    {
        EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    }
    return scheduling;
}

TEST(ThreadPriorityTest, StartedThreadsRunAtTheirLevelFromTheFirstLine)
{
    const SScheduling inherited = GetOwnScheduling();
    std::vector<SScheduling> byIndex;
    for (size_t index = 0; index < kThreadPriorityLevels.size(); ++index)
    {
        SCOPED_TRACE(index);
        bool isStarted = false;
        // The lowest priority of each step.
        byIndex.push_back(StartAndRecord(static_cast<float>(index) / kStepsBelowHighest, isStarted));
        EXPECT_TRUE(isStarted);
    }
    // Lowering is always allowed: the idle level is the least favourable nice value.
    constexpr int kLeastFavourableNice = 19;
    EXPECT_EQ(byIndex.front().nice, kLeastFavourableNice);
    EXPECT_NE(byIndex.front().policy, SCHED_FIFO);
    // Raises may be refused, but a thread never ends up less favoured than a lower level's.
    for (size_t index = 1; index < byIndex.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_GE(byIndex[index].GetRank(), byIndex[index - 1].GetRank());
    }
    EXPECT_GE(byIndex.back().GetRank(), inherited.GetRank());
}

TEST(ThreadPriorityTest, PriorityWithoutLevelKeepsWhatTheThreadInherits)
{
    const SScheduling inherited = GetOwnScheduling();
    for (const float priority : {-1.0f, kNaN})
    {
        SCOPED_TRACE(priority);
        bool isStarted = false;
        const SScheduling scheduling = StartAndRecord(priority, isStarted);
        EXPECT_TRUE(isStarted);
        EXPECT_EQ(scheduling.policy, inherited.policy);
        EXPECT_EQ(scheduling.nice, inherited.nice);
        EXPECT_TRUE(SetThreadPriorityLevel(GetCurrentThreadId(), priority));
    }
}

TEST(ThreadPriorityTest, NoThreadGetsALevelForIdZero)
{
    EXPECT_FALSE(SetThreadPriorityLevel(0, 0.5f));
}

// Removes the right to raise priorities from the calling thread only (capabilities are per
// thread), as an unprivileged process has none. False when that cannot be done.
bool DropNiceCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    return syscall(SYS_capset, &header, data) == 0;
}

TEST(ThreadPriorityTest, RefusedRaiseStillStartsTheThread)
{
    rlimit realtimeLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_RTPRIO, &realtimeLimit), 0);
    if (realtimeLimit.rlim_cur != 0)
        GTEST_SKIP() << "this process may use real-time scheduling without privilege";

    bool isDropped = false;
    bool isStarted = false;
    bool isAccepted = true;
    SScheduling creator;
    SScheduling started;
    std::thread unprivileged([&] {
        isDropped = DropNiceCapability();
        if (!isDropped)
            return;
        creator = GetOwnScheduling();
        started = StartAndRecord(1.0f, isStarted);
        isAccepted = SetThreadPriorityLevel(GetCurrentThreadId(), 1.0f);
    });
    unprivileged.join();
    ASSERT_TRUE(isDropped);
    EXPECT_TRUE(isStarted);
    EXPECT_FALSE(isAccepted);
    EXPECT_NE(started.policy, SCHED_FIFO);
    EXPECT_LE(started.nice, creator.nice);
}

} // namespace
