// What the real-time watch's tests share: the check that the watch is loaded, its report as
// text, and a marked thread blocked by another until the watch has recorded the wait.
#pragma once

#include "tools/rt-watch/RTWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace Corvex::RTWatch::Testing
{

// Keeps memory the optimiser would otherwise prove unused, with the calls that made it.
inline void Keep(void* memory)
{
    asm volatile("" : : "r"(memory) : "memory");
}

// Allocates in a span of its own, times times, from one call site.
[[gnu::noinline]] inline void AllocateRepeatedly(int times)
{
    constexpr size_t kBytes = 64;
    for (int round = 0; round < times; ++round)
    {
        void* memory = nullptr;
        {
            CWatchedSpan span;
            memory = std::malloc(kBytes);
            Keep(memory);
        }
        std::free(memory);
    }
}

// The watch's report of what was recorded so far.
inline std::string ReportText()
{
    char path[] = "/tmp/rt-watch-report-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    WriteReport(fd);
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    lseek(fd, 0, SEEK_SET);
    while ((count = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(count));
    close(fd);
    unlink(path);
    return text;
}

// Every test starts from nothing recorded, in a process the watch is loaded in.
class RTWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IsWatching()) << "run with LD_PRELOAD naming libcorvex-rt-watch.so";
        Reset();
    }
};

// Waits, spinning, until the watch has recorded a violation of kind: the event that says the
// marked thread is in the call that blocks, since the watch records before it forwards. A watch
// that never records gives up after a bound, so that the test fails instead of hanging.
inline void AwaitRecorded(EKind kind)
{
    constexpr auto kGiveUpAfter = std::chrono::seconds(30);
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (GetViolationCount(kind) == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
}

// A marked thread's call that blocks until another thread releases it. hold runs on the other
// thread before the marked one starts (to take a lock the marked thread then wants), block on
// the calling thread inside a span, release on the other thread once kind is recorded.
struct CBlockedCall
{
    const char* name;
    EKind kind;
    std::function<void()> hold;
    std::function<void()> block;
    std::function<void()> release;
};

inline void RunBlockedCall(const CBlockedCall& call)
{
    std::atomic<bool> isHeld{false};
    std::thread other(
        [&]
        {
            if (call.hold)
                call.hold();
            isHeld.store(true);
            isHeld.notify_one();
            AwaitRecorded(call.kind);
            call.release();
        });
    isHeld.wait(false);
    BeginSpan();
    call.block();
    EndSpan();
    other.join();
}

} // namespace Corvex::RTWatch::Testing
