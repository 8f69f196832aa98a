// The real-time watch stays silent for what a real-time thread may do (an uncontended lock, a
// try-lock, a wake) and for forbidden work outside spans or on unmarked threads; spans nest;
// many threads record at once without losing a count.
#include "tests/tools/rt-watch/RTWatchTestSupport.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace Corvex::RTWatch::Testing
{
namespace
{
constexpr size_t kBytes = 64;
// No wake expected of a case.
constexpr int kNoWake = -1;

// Allocation, a free, a sleep and a system call: forbidden in a span, allowed elsewhere.
void DoForbiddenWork()
{
    void* memory = std::malloc(kBytes);
    Keep(memory);
    std::free(memory);
    const timespec shortest = {0, 1};
    nanosleep(&shortest, nullptr);
    int* value = new int(4);
    Keep(value);
    delete value;
    (void)getpid();
    const int fd = open("/dev/null", O_WRONLY);
    close(fd);
}

struct CSilentCase
{
    const char* name;
    // Inside a span: true when the call answered as it should.
    std::function<bool()> run;
    // The wake the case makes inside its span, as an EWake, or kNoWake.
    int wake;
};

TEST_F(RTWatchTest, AllowedWorkInASpanIsNoViolation)
{
    std::mutex mutex;
    std::shared_mutex sharedMutex;
    pthread_mutex_t heldMutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&heldMutex);
    sem_t semaphore;
    ASSERT_EQ(sem_init(&semaphore, 0, 0), 0);
    std::condition_variable condition;
    const int eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(eventFd, 0);
    int futexWord = 0;
    const CSilentCase kCases[] = {
        {"uncontended lock",
         [&]
         {
             mutex.lock();
             mutex.unlock();
             sharedMutex.lock_shared();
             sharedMutex.unlock_shared();
             return true;
         },
         kNoWake},
        {"try-lock of a held lock", [&] { return pthread_mutex_trylock(&heldMutex) == EBUSY; },
         kNoWake},
        {"try-wait of an empty semaphore", [&] { return sem_trywait(&semaphore) != 0; }, kNoWake},
        {"semaphore post", [&] { return sem_post(&semaphore) == 0; },
         static_cast<int>(EWake::SemaphorePost)},
        {"condition signal",
         [&]
         {
             condition.notify_one();
             return true;
         },
         static_cast<int>(EWake::ConditionSignal)},
        {"event descriptor write",
         [&]
         {
             const eventfd_t one = 1;
             return write(eventFd, &one, sizeof(one)) == static_cast<ssize_t>(sizeof(one));
         },
         static_cast<int>(EWake::EventWrite)},
        {"futex wake",
         [&] {
             return syscall(SYS_futex, &futexWord, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0) >= 0;
         },
         static_cast<int>(EWake::FutexWake)},
    };
    for (const CSilentCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        BeginSpan();
        const bool isAnswered = c.run();
        EndSpan();
        EXPECT_TRUE(isAnswered);
        EXPECT_EQ(GetViolationCount(), 0u) << ReportText();
        if (c.wake != kNoWake)
        {
            EXPECT_EQ(GetWakeCount(static_cast<EWake>(c.wake)), 1u);
        }
    }
    pthread_mutex_unlock(&heldMutex);
    close(eventFd);
    sem_destroy(&semaphore);
}

TEST_F(RTWatchTest, ForbiddenWorkOutsideSpansIsNoViolation)
{
    DoForbiddenWork();
    // Ended spans, one more end than begins, and nested spans all closed.
    BeginSpan();
    BeginSpan();
    EndSpan();
    EndSpan();
    EndSpan();
    DoForbiddenWork();
    EXPECT_EQ(GetViolationCount(), 0u) << ReportText();
    // The extra end did not leave the thread a span in credit.
    BeginSpan();
    DoForbiddenWork();
    EndSpan();
    EXPECT_GT(GetViolationCount(), 0u);
}

TEST_F(RTWatchTest, NestedSpansWatchUntilTheOutermostEnds)
{
    BeginSpan();
    BeginSpan();
    EndSpan();
    void* memory = std::malloc(kBytes);
    Keep(memory);
    EndSpan();
    std::free(memory);
    EXPECT_EQ(GetViolationCount(EKind::Allocation), 1u);
    EXPECT_EQ(GetViolationCount(), 1u) << ReportText();
}

TEST_F(RTWatchTest, UnmarkedThreadIsNotWatched)
{
    std::atomic<bool> isSpanOpen{false};
    std::atomic<bool> isDone{false};
    std::thread unmarked(
        [&]
        {
            isSpanOpen.wait(false);
            DoForbiddenWork();
            isDone.store(true);
        });
    BeginSpan();
    isSpanOpen.store(true);
    isSpanOpen.notify_one();
    // Spinning, since waiting would be a violation of the marked thread's own.
    while (!isDone.load())
        std::this_thread::yield();
    EndSpan();
    unmarked.join();
    EXPECT_EQ(GetViolationCount(), 0u) << ReportText();
}

TEST_F(RTWatchTest, ManyThreadsRecordAtOnceWithoutLosingACount)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<bool> isStarted{false};
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
    {
        threads.emplace_back(
            [&]
            {
                isStarted.wait(false);
                AllocateRepeatedly(kRounds);
            });
    }
    isStarted.store(true);
    isStarted.notify_all();
    for (auto& thread : threads)
        thread.join();
    const uint64_t total = static_cast<uint64_t>(kThreads) * kRounds;
    EXPECT_EQ(GetViolationCount(EKind::Allocation), total);
    const std::string report = ReportText();
    EXPECT_EQ(report.rfind("rt-watch: " + std::to_string(total) + " violations in " +
                               std::to_string(total) + " watched spans on 8 threads;",
                           0),
              0u)
        << report;
    // One call site, whatever thread made the call.
    EXPECT_NE(
        report.find("call site 1 of 1: malloc (allocation), " + std::to_string(total) + " times"),
        std::string::npos)
        << report;
}

} // namespace
} // namespace Corvex::RTWatch::Testing
