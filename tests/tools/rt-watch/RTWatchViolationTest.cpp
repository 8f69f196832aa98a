// The real-time watch records every kind of forbidden work done inside a marked span, once per
// call, and its report names the function that did it.
#include "tests/tools/rt-watch/RTWatchTestSupport.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <vector>

namespace Corvex::RTWatch::Testing
{
namespace
{
constexpr size_t kBytes = 64;
// A power of two and a multiple of the pointer size, as posix_memalign requires. kBytes must stay
// a multiple of it for aligned_alloc; here both are 64.
constexpr size_t kAlignment = 64;
// Not an exact count: the call reaches the watch through the standard library more than once.
constexpr uint64_t kSomeTimes = 0;

// A scratch file's path, made before the span.
std::string ScratchPath()
{
    // The process id keeps test processes that run at the same time from sharing a file.
    return ::testing::TempDir() + "rt-watch-scratch-" + std::to_string(getpid());
}

// Each of these does one forbidden thing inside a span; the report must name the function.
[[gnu::noinline]] void AllocateWithMalloc()
{
    // Declared outside the span's block so that the free comes after the span has ended. A free
    // inside would add a deallocation, and the test compares the total over all kinds too.
    void* memory = nullptr;
    {
        CWatchedSpan span;
        memory = std::malloc(kBytes);
        Keep(memory);
    }
    std::free(memory);
}

[[gnu::noinline]] void AllocateWithCalloc()
{
    void* memory = nullptr;
    {
        CWatchedSpan span;
        memory = std::calloc(kBytes, 2);
        Keep(memory);
    }
    std::free(memory);
}

[[gnu::noinline]] void GrowWithRealloc()
{
    // The first block is made before the span, so the growth from 64 to 4096 bytes is the one call
    // counted. The test expects it as a single allocation, with no deallocation for the old block.
    void* memory = std::malloc(kBytes);
    {
        CWatchedSpan span;
        memory = std::realloc(memory, kBytes * 64);
        Keep(memory);
    }
    std::free(memory);
}

[[gnu::noinline]] void AllocateAligned()
{
    void* memory = nullptr;
    void* other = nullptr;
    {
        CWatchedSpan span;
        memory = std::aligned_alloc(kAlignment, kBytes);
        // After a failure the pointer's content cannot be relied on; null keeps the free below
        // harmless.
        if (posix_memalign(&other, kAlignment, kBytes) != 0)
            other = nullptr;
        Keep(memory);
        Keep(other);
    }
    std::free(memory);
    std::free(other);
}

[[gnu::noinline]] void AllocateWithNew()
{
    int* value = nullptr;
    {
        CWatchedSpan span;
        value = new int(1);
        Keep(value);
    }
    delete value;
}

// Where operator new's default alignment is below 64, new and delete of this type go to the
// overloads that take an alignment.
struct alignas(kAlignment) CAlignedBlock
{
    char bytes[kAlignment];
};

// Arrays, over-aligned and nothrow forms: four allocations.
[[gnu::noinline]] void AllocateWithOtherNews()
{
    char* array = nullptr;
    CAlignedBlock* aligned = nullptr;
    int* noThrow = nullptr;
    CAlignedBlock* alignedArray = nullptr;
    {
        CWatchedSpan span;
        array = new char[kBytes];
        aligned = new CAlignedBlock;
        noThrow = new (std::nothrow) int(2);
        alignedArray = new CAlignedBlock[2];
        Keep(array);
        Keep(aligned);
        Keep(noThrow);
        Keep(alignedArray);
    }
    delete[] array;
    delete aligned;
    delete noThrow;
    delete[] alignedArray;
}

[[gnu::noinline]] void GrowVector()
{
    // Declared before the span, so destroyed after it: the vector's own free falls outside, and
    // the first push_back's allocation is what remains to record.
    std::vector<int> values;
    CWatchedSpan span;
    values.push_back(1);
    Keep(values.data());
}

[[gnu::noinline]] void FreeWithFree()
{
    // The allocation has to precede the span, or the case would record an allocation besides its
    // one deallocation.
    void* memory = std::malloc(kBytes);
    Keep(memory);
    CWatchedSpan span;
    std::free(memory);
}

// Sized, array and aligned forms: three frees.
[[gnu::noinline]] void FreeWithDelete()
{
    int* value = new int(3);
    char* array = new char[kBytes];
    auto* aligned = new CAlignedBlock;
    Keep(value);
    Keep(array);
    Keep(aligned);
    CWatchedSpan span;
    delete value;
    delete[] array;
    delete aligned;
}

[[gnu::noinline]] void SleepInSpan()
{
    const timespec shortest = {0, 1};
    // Four sleeps of the shortest length follow, and the test expects exactly four violations. A
    // sleep function that reaches another one inside the library must therefore still count once.
    CWatchedSpan span;
    nanosleep(&shortest, nullptr);
    usleep(1);
    clock_nanosleep(CLOCK_MONOTONIC, 0, &shortest, nullptr);
    std::this_thread::sleep_for(std::chrono::nanoseconds(1));
}

// open, write, fsync, close.
[[gnu::noinline]] void WriteFile(const std::string& path)
{
    CWatchedSpan span;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // An array on the stack, so nothing is allocated in the span. Its size includes the closing
    // null: 6 bytes are written.
    const char text[] = "block";
    if (write(fd, text, sizeof(text)) < 0)
        ADD_FAILURE() << "cannot write " << path;
    fsync(fd);
    close(fd);
}

[[gnu::noinline]] void WriteStream(const std::string& path)
{
    // Declared before the stream, so the stream is destroyed first, with the span still open. The
    // short text can sit in the stream's buffer until then, which puts the flush and the close
    // inside the span as well.
    CWatchedSpan span;
    std::ofstream stream(path);
    stream << "block\n";
}

// A poll that returns at once still asks the kernel.
[[gnu::noinline]] void PollDescriptor()
{
    pollfd descriptor = {STDIN_FILENO, POLLIN, 0};
    CWatchedSpan span;
    poll(&descriptor, 1, 0);
}

// A futex wait whose word has already changed returns at once, but is still a wait asked for.
[[gnu::noinline]] void WaitOnChangedFutex()
{
    int word = 1;
    CWatchedSpan span;
    // The kernel compares the word, 1, with the expected 0 and refuses to sleep, so no other
    // thread is needed to wake this one.
    syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

// One row of the table below: function and call are texts the report must contain. Where a
// function makes several different calls, call names just one of them, such as clock_nanosleep for
// SleepInSpan.
struct CCase
{
    const char* function;
    const char* call;
    EKind kind;
    // The violations the function records, all of kind; kSomeTimes for at least one.
    uint64_t count;
    std::function<void()> run;
};

TEST_F(RTWatchTest, RecordsForbiddenWorkInASpan)
{
    const std::string path = ScratchPath();
    const CCase kCases[] = {
        {"AllocateWithMalloc", "malloc", EKind::Allocation, 1, AllocateWithMalloc},
        {"AllocateWithCalloc", "calloc", EKind::Allocation, 1, AllocateWithCalloc},
        {"GrowWithRealloc", "realloc", EKind::Allocation, 1, GrowWithRealloc},
        {"AllocateAligned", "posix_memalign", EKind::Allocation, 2, AllocateAligned},
        {"AllocateWithNew", "operator new", EKind::Allocation, 1, AllocateWithNew},
        {"AllocateWithOtherNews", "operator new[]", EKind::Allocation, 4, AllocateWithOtherNews},
        {"GrowVector", "operator new", EKind::Allocation, 1, GrowVector},
        {"FreeWithFree", "free", EKind::Deallocation, 1, FreeWithFree},
        {"FreeWithDelete", "operator delete[]", EKind::Deallocation, 3, FreeWithDelete},
        {"SleepInSpan", "clock_nanosleep", EKind::Sleep, 4, SleepInSpan},
        {"WriteFile", "fsync", EKind::InputOutput, 4, [&] { WriteFile(path); }},
        {"WriteStream", "I/O", EKind::InputOutput, kSomeTimes, [&] { WriteStream(path); }},
        {"PollDescriptor", "poll", EKind::InputOutput, 1, PollDescriptor},
        {"WaitOnChangedFutex", "futex wait", EKind::FutexWait, 1, WaitOnChangedFutex},
    };
    for (const CCase& c : kCases)
    {
        SCOPED_TRACE(c.function);
        // Without this the counts of earlier rows would add up: the second row would see 2
        // allocations instead of 1.
        Reset();
        c.run();
        if (c.count == kSomeTimes)
        {
            // The total is not compared here, since a stream may also allocate and free while it
            // works.
            EXPECT_GE(GetViolationCount(c.kind), 1u);
        }
        else
        {
            EXPECT_EQ(GetViolationCount(c.kind), c.count);
            // Equal to the count of the one kind, so nothing of another kind was recorded along
            // the way.
            EXPECT_EQ(GetViolationCount(), c.count) << ReportText();
        }
        const std::string report = ReportText();
        EXPECT_NE(report.find(c.function), std::string::npos) << report;
        EXPECT_NE(report.find(c.call), std::string::npos) << report;
    }
    unlink(path.c_str());
}

// The waits a marked thread has to make because another thread holds what it wants.
[[gnu::noinline]] void LockContendedMutex(std::mutex& mutex)
{
    // Blocks while the other thread holds the mutex. The unlock after it also keeps lock from
    // being a tail call, so this function's frame stays in the call site.
    mutex.lock();
    mutex.unlock();
}

[[gnu::noinline]] void ReadLockHeldForWriting(std::shared_mutex& mutex)
{
    mutex.lock_shared();
    mutex.unlock_shared();
}

// isReady is guarded by mutex: the waiter reads it and the releasing thread sets it with the mutex
// held.
struct CCondition
{
    std::mutex mutex;
    std::condition_variable condition;
    bool isReady = false;
};

[[gnu::noinline]] void WaitOnCondition(CCondition& state)
{
    std::unique_lock<std::mutex> lock(state.mutex);
    // The predicate is tested before the first wait and after every wake-up, so a spurious one
    // waits again and may be recorded again.
    state.condition.wait(lock, [&] { return state.isReady; });
}

// The waits below are checked after, so that none is a tail call and each function keeps its
// frame in the call site.
[[gnu::noinline]] void WaitOnSemaphore(sem_t& semaphore)
{
    if (sem_wait(&semaphore) != 0)
        ADD_FAILURE() << "the semaphore wait failed";
}

[[gnu::noinline]] void ReadEmptyPipe(int fd)
{
    char byte = 0;
    if (read(fd, &byte, 1) != 1)
        ADD_FAILURE() << "the pipe gave nothing";
}

[[gnu::noinline]] void WaitOnAtomic(std::atomic<int>& value)
{
    // Returns once the value is seen to differ from 0; a wake-up that finds it still 0 goes back
    // to waiting.
    value.wait(0);
    if (value.load() == 0)
        ADD_FAILURE() << "the wait ended before the value changed";
}

TEST_F(RTWatchTest, RecordsWaitsForOtherThreads)
{
    std::mutex mutex;
    std::shared_mutex sharedMutex;
    CCondition condition;
    sem_t semaphore;
    // Starting at 0 makes the first sem_wait block until the sem_post.
    ASSERT_EQ(sem_init(&semaphore, 0, 0), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::atomic<int> value{0};
    // A hold is given just for the two locks, and its release runs on the same thread, as a mutex
    // must be unlocked by its owner. The other rows start in a state that blocks by itself: not
    // ready, a count of 0, an empty pipe, a value of 0.
    const CBlockedCall kCalls[] = {
        {"LockContendedMutex", EKind::LockWait, [&] { mutex.lock(); },
         [&] { LockContendedMutex(mutex); }, [&] { mutex.unlock(); }},
        {"ReadLockHeldForWriting", EKind::LockWait, [&] { sharedMutex.lock(); },
         [&] { ReadLockHeldForWriting(sharedMutex); }, [&] { sharedMutex.unlock(); }},
        {"WaitOnCondition", EKind::ConditionWait, nullptr, [&] { WaitOnCondition(condition); },
         [&]
         {
             {
                 // The wait is recorded before it is forwarded, when the waiter still holds the
                 // mutex. Taking it here delays the change until the waiter has let go inside the
                 // wait, so the notification cannot be lost.
                 std::lock_guard<std::mutex> lock(condition.mutex);
                 condition.isReady = true;
             }
             // Sent after the lock is released, so the woken thread need not wait for this one to
             // give up the mutex.
             condition.condition.notify_one();
         }},
        {"WaitOnSemaphore", EKind::SemaphoreWait, nullptr, [&] { WaitOnSemaphore(semaphore); },
         [&] { sem_post(&semaphore); }},
        {"ReadEmptyPipe", EKind::InputOutput, nullptr, [&] { ReadEmptyPipe(pipeFds[0]); },
         [&]
         {
             const char byte = 1;
             if (write(pipeFds[1], &byte, 1) != 1)
                 ADD_FAILURE() << "cannot write the pipe";
         }},
        {"WaitOnAtomic", EKind::FutexWait, nullptr, [&] { WaitOnAtomic(value); },
         [&]
         {
             // The store must come before the notification: a waiter woken while the value is
             // still 0 would sleep again, with nobody left to wake it.
             value.store(1);
             value.notify_one();
         }},
    };
    for (const CBlockedCall& call : kCalls)
    {
        SCOPED_TRACE(call.name);
        // Needed for more than the counts. The other thread releases as soon as a violation of the
        // kind exists, so the first row's lock wait, left in place, would let the second row's
        // lock go before the marked thread had blocked.
        Reset();
        RunBlockedCall(call);
        EXPECT_GE(GetViolationCount(call.kind), 1u);
        EXPECT_EQ(GetViolationCount(), GetViolationCount(call.kind)) << ReportText();
        const std::string report = ReportText();
        EXPECT_NE(report.find(call.name), std::string::npos) << report;
    }
    // RunBlockedCall joins its thread before it returns, so nobody uses the pipe or the semaphore
    // any more.
    close(pipeFds[0]);
    close(pipeFds[1]);
    sem_destroy(&semaphore);
}

TEST_F(RTWatchTest, ReportLeadsWithTheTotalAndListsEachSiteOnce)
{
    // Three spans with one malloc apiece, then one span with one new, give 4 violations in 4 spans
    // from 2 call sites. The frees come after the spans, hence free 0.
    AllocateRepeatedly(3);
    AllocateWithNew();
    const std::string report = ReportText();
    EXPECT_EQ(report.rfind("rt-watch: 4 violations in 4 watched spans on 1 thread;", 0), 0u)
        << report;
    EXPECT_NE(report.find("by kind: allocation 4, free 0,"), std::string::npos) << report;
    // The three mallocs come from one call site.
    EXPECT_NE(report.find("call site 1 of 2: malloc (allocation), 3 times"), std::string::npos)
        << report;
    EXPECT_NE(report.find("call site 2 of 2: operator new (allocation), 1 time"), std::string::npos)
        << report;
}

} // namespace
} // namespace Corvex::RTWatch::Testing
