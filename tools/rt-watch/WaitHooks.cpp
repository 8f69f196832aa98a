// The watch's waits and wakes: mutexes, reader-writer locks and semaphores are recorded only
// when they had to wait (a watched thread first tries the lock), condition waits, futex waits
// and sleeps always; semaphore posts, condition signals and futex wakes are counted as allowed.
// std::mutex, std::shared_mutex and std::condition_variable reach the POSIX functions below;
// C++20 atomic waits and std::counting_semaphore reach the futex through syscall.
#include "tools/rt-watch/Hooks.h"

#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace Corvex::RTWatch
{
namespace
{
// The condition variable functions the C library defines twice: the current version.
constexpr const char* kConditionVersion = "GLIBC_2.3.2";

// RT: the lock taken at once by tryLock is no violation; a busy one is recorded and then waited
// for with wait. Any other answer of tryLock (an error, a robust owner's death) is the answer.
template<typename TTry, typename TWait, typename TObject, typename... TArguments>
int TryThenWait(const char* call, TTry tryLock, TWait wait, TObject* object,
                TArguments... arguments)
{
    // When nothing is being recorded the blocking function is called directly, with no try before
    // it, so the call behaves as if the hook were not there.
    if (!IsRecording())
        return wait(object, arguments...);
    int tried = 0;
    {
        // The inner braces end this guard before Record runs below; the second guard is taken only
        // after that, so neither is held while the violation is recorded.
        CGuard guard;
        tried = tryLock(object);
    }
    // EBUSY is the one answer that leads to a wait. 0 means the lock is now held, and EOWNERDEAD
    // means it is held as well, so calling wait after either would lock a second time. An error
    // such as EINVAL goes back unchanged.
    if (tried != EBUSY)
        return tried;
    // Recorded before the wait, so the entry exists even if the wait times out or never returns.
    // It also stays if the owner releases the lock between the try and the wait.
    Record(EKind::LockWait, call);
    CGuard guard;
    // Clock and deadline reach only this call. A free lock is therefore taken by the try even when
    // the deadline has already passed, which POSIX allows for the timed functions.
    return wait(object, arguments...);
}

// The same for semaphores, whose functions answer -1 and set errno.
template<typename TWait, typename... TArguments>
int TryThenWaitSemaphore(const char* call, TWait wait, sem_t* semaphore, TArguments... arguments)
{
    if (IsRecording())
    {
        {
            CGuard guard;
            // A successful try has already taken one unit: with a count of 1 it leaves 0 and
            // returns here, unrecorded. Falling through to wait would take a second unit.
            if (sem_trywait(semaphore) == 0)
                return 0;
            // errno is read straight after the failed try, before another call can change it.
            // EAGAIN means the count was zero and the caller has to wait; any other error is the
            // caller's answer, with -1 returned and errno left to tell why.
            if (errno != EAGAIN)
                return -1;
        }
        Record(EKind::SemaphoreWait, call);
    }
    // Both paths meet here: the thread that is not recording, and the recorded one whose try found
    // the count at zero.
    CGuard guard;
    return wait(semaphore, arguments...);
}

using CMutexFunction = int (*)(pthread_mutex_t*);
using CMutexTimed = int (*)(pthread_mutex_t*, const timespec*);
using CMutexClock = int (*)(pthread_mutex_t*, clockid_t, const timespec*);
using CRwlockFunction = int (*)(pthread_rwlock_t*);
using CRwlockTimed = int (*)(pthread_rwlock_t*, const timespec*);
using CRwlockClock = int (*)(pthread_rwlock_t*, clockid_t, const timespec*);
using CConditionWait = int (*)(pthread_cond_t*, pthread_mutex_t*);
using CConditionTimed = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
using CConditionClock = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);
using CConditionWake = int (*)(pthread_cond_t*);
using CSemaphoreFunction = int (*)(sem_t*);
using CSemaphoreTimed = int (*)(sem_t*, const timespec*);
using CSemaphoreClock = int (*)(sem_t*, clockid_t, const timespec*);
using CNanosleep = int (*)(const timespec*, timespec*);
using CClockNanosleep = int (*)(clockid_t, int, const timespec*, timespec*);
using CUsleep = int (*)(useconds_t);
using CSleep = unsigned (*)(unsigned);
using CSyscall = long (*)(long, long, long, long, long, long, long);

// These pointers start as null by constant initialization, before any constructor runs, so a hook
// called early in loading finds null and not an indeterminate value. They are atomic because
// several threads may make their first call to a hook at once.
std::atomic<CMutexFunction> nextMutexLock{nullptr};
std::atomic<CMutexFunction> nextMutexTryLock{nullptr};
std::atomic<CMutexTimed> nextMutexTimedLock{nullptr};
std::atomic<CMutexClock> nextMutexClockLock{nullptr};
std::atomic<CRwlockFunction> nextReadLock{nullptr};
std::atomic<CRwlockFunction> nextWriteLock{nullptr};
std::atomic<CRwlockFunction> nextTryReadLock{nullptr};
std::atomic<CRwlockFunction> nextTryWriteLock{nullptr};
std::atomic<CRwlockTimed> nextTimedReadLock{nullptr};
std::atomic<CRwlockTimed> nextTimedWriteLock{nullptr};
std::atomic<CRwlockClock> nextClockReadLock{nullptr};
std::atomic<CRwlockClock> nextClockWriteLock{nullptr};
std::atomic<CConditionWait> nextConditionWait{nullptr};
std::atomic<CConditionTimed> nextConditionTimedWait{nullptr};
std::atomic<CConditionClock> nextConditionClockWait{nullptr};
std::atomic<CConditionWake> nextConditionSignal{nullptr};
std::atomic<CConditionWake> nextConditionBroadcast{nullptr};
std::atomic<CSemaphoreFunction> nextSemaphoreWait{nullptr};
std::atomic<CSemaphoreTimed> nextSemaphoreTimedWait{nullptr};
std::atomic<CSemaphoreClock> nextSemaphoreClockWait{nullptr};
std::atomic<CSemaphoreFunction> nextSemaphorePost{nullptr};
std::atomic<CNanosleep> nextNanosleep{nullptr};
std::atomic<CClockNanosleep> nextClockNanosleep{nullptr};
std::atomic<CUsleep> nextUsleep{nullptr};
std::atomic<CSleep> nextSleep{nullptr};
std::atomic<CSyscall> nextSyscall{nullptr};

// Gives TryThenWait a plain function to call, so the trylock function is looked up only when a
// recording thread needs it, and under that thread's guard. The three mutex lock hooks share it.
int TryMutex(pthread_mutex_t* mutex)
{
    return Next(nextMutexTryLock, "pthread_mutex_trylock")(mutex);
}

// Succeeds beside other readers, so readers that merely overlap are not recorded; EBUSY comes when
// a writer holds the lock, or may come when the lock prefers waiting writers.
int TryReadLock(pthread_rwlock_t* lock)
{
    return Next(nextTryReadLock, "pthread_rwlock_tryrdlock")(lock);
}

// Answers EBUSY for a lock held by readers as well as by a writer, so a writer held up by one
// reader is recorded.
int TryWriteLock(pthread_rwlock_t* lock)
{
    return Next(nextTryWriteLock, "pthread_rwlock_trywrlock")(lock);
}

// The futex operations that wait and those that wake, the option bits left out.
bool IsFutexWait(long operation)
{
    // The mask removes the private and realtime-clock flags, which would otherwise make each case
    // miss. FUTEX_WAIT_PRIVATE, for example, is 0 + 128 = 128, and masking gives 0, which is
    // FUTEX_WAIT.
    switch (operation & FUTEX_CMD_MASK)
    {
    case FUTEX_WAIT:
    case FUTEX_WAIT_BITSET:
    case FUTEX_WAIT_REQUEUE_PI:
    // Taking a priority-inheriting lock sleeps in the kernel while another thread owns it.
    // FUTEX_TRYLOCK_PI does not wait, so it is left to the default.
    case FUTEX_LOCK_PI:
    case FUTEX_LOCK_PI2:
        return true;
    default:
        return false;
    }
}

bool IsFutexWake(long operation)
{
    switch (operation & FUTEX_CMD_MASK)
    {
    case FUTEX_WAKE:
    case FUTEX_WAKE_BITSET:
    // This and the requeue operations may wake some waiters and also do other work, such as
    // changing a second futex word or moving waiters to it; they count as wakes because they do
    // not put the caller to sleep as a waiter.
    case FUTEX_WAKE_OP:
    case FUTEX_REQUEUE:
    case FUTEX_CMP_REQUEUE:
    case FUTEX_CMP_REQUEUE_PI:
    case FUTEX_UNLOCK_PI:
        return true;
    default:
        return false;
    }
}
} // namespace
} // namespace Corvex::RTWatch

using namespace Corvex::RTWatch;

RTWATCH_EXPORT int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    // The arguments are evaluated first, so the real lock function is looked up before TryThenWait
    // begins and outside its guards, even when the try then succeeds.
    return TryThenWait("pthread_mutex_lock", TryMutex, Next(nextMutexLock, "pthread_mutex_lock"),
                       mutex);
}

RTWATCH_EXPORT int pthread_mutex_timedlock(pthread_mutex_t* mutex,
                                           const timespec* deadline) noexcept
{
    return TryThenWait("pthread_mutex_timedlock", TryMutex,
                       Next(nextMutexTimedLock, "pthread_mutex_timedlock"), mutex, deadline);
}

RTWATCH_EXPORT int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                                           const timespec* deadline) noexcept
{
    // The clock says how the deadline is measured, so both travel together to the wait; TryMutex
    // receives neither.
    return TryThenWait("pthread_mutex_clocklock", TryMutex,
                       Next(nextMutexClockLock, "pthread_mutex_clocklock"), mutex, clock, deadline);
}

RTWATCH_EXPORT int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    return TryThenWait("pthread_rwlock_rdlock", TryReadLock,
                       Next(nextReadLock, "pthread_rwlock_rdlock"), lock);
}

RTWATCH_EXPORT int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    return TryThenWait("pthread_rwlock_wrlock", TryWriteLock,
                       Next(nextWriteLock, "pthread_rwlock_wrlock"), lock);
}

RTWATCH_EXPORT int pthread_rwlock_timedrdlock(pthread_rwlock_t* lock,
                                              const timespec* deadline) noexcept
{
    return TryThenWait("pthread_rwlock_timedrdlock", TryReadLock,
                       Next(nextTimedReadLock, "pthread_rwlock_timedrdlock"), lock, deadline);
}

RTWATCH_EXPORT int pthread_rwlock_timedwrlock(pthread_rwlock_t* lock,
                                              const timespec* deadline) noexcept
{
    return TryThenWait("pthread_rwlock_timedwrlock", TryWriteLock,
                       Next(nextTimedWriteLock, "pthread_rwlock_timedwrlock"), lock, deadline);
}

RTWATCH_EXPORT int pthread_rwlock_clockrdlock(pthread_rwlock_t* lock, clockid_t clock,
                                              const timespec* deadline) noexcept
{
    return TryThenWait("pthread_rwlock_clockrdlock", TryReadLock,
                       Next(nextClockReadLock, "pthread_rwlock_clockrdlock"), lock, clock,
                       deadline);
}

RTWATCH_EXPORT int pthread_rwlock_clockwrlock(pthread_rwlock_t* lock, clockid_t clock,
                                              const timespec* deadline) noexcept
{
    return TryThenWait("pthread_rwlock_clockwrlock", TryWriteLock,
                       Next(nextClockWriteLock, "pthread_rwlock_clockwrlock"), lock, clock,
                       deadline);
}

RTWATCH_EXPORT int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) noexcept
{
    // There is no try here, because a condition wait gives up the mutex and blocks whatever the
    // state. The record is made while the caller still holds that mutex, and the guard then lasts
    // until the wait has taken it back.
    RecordIfWatched(EKind::ConditionWait, "pthread_cond_wait");
    CGuard guard;
    // The two versions lay out pthread_cond_t differently, and a lookup by name alone may find the
    // old one. Wait, timed wait, signal and broadcast must all use the same version, or a wake
    // would misread the object its waiters sleep on.
    return Next(nextConditionWait, "pthread_cond_wait", kConditionVersion)(condition, mutex);
}

RTWATCH_EXPORT int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                                          const timespec* deadline) noexcept
{
    RecordIfWatched(EKind::ConditionWait, "pthread_cond_timedwait");
    CGuard guard;
    return Next(nextConditionTimedWait, "pthread_cond_timedwait",
                kConditionVersion)(condition, mutex, deadline);
}

RTWATCH_EXPORT int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                                          clockid_t clock, const timespec* deadline) noexcept
{
    // This function has a single version in the C library, so it needs no version name and can go
    // through Forward.
    return Forward(EKind::ConditionWait, "pthread_cond_clockwait", nextConditionClockWait,
                   "pthread_cond_clockwait", condition, mutex, clock, deadline);
}

RTWATCH_EXPORT int pthread_cond_signal(pthread_cond_t* condition) noexcept
{
    CountWakeIfWatched(EWake::ConditionSignal);
    return Next(nextConditionSignal, "pthread_cond_signal", kConditionVersion)(condition);
}

RTWATCH_EXPORT int pthread_cond_broadcast(pthread_cond_t* condition) noexcept
{
    // A broadcast is counted under the same kind as a signal, and once per call, however many
    // threads it wakes.
    CountWakeIfWatched(EWake::ConditionSignal);
    return Next(nextConditionBroadcast, "pthread_cond_broadcast", kConditionVersion)(condition);
}

RTWATCH_EXPORT int sem_wait(sem_t* semaphore)
{
    return TryThenWaitSemaphore("sem_wait", Next(nextSemaphoreWait, "sem_wait"), semaphore);
}

RTWATCH_EXPORT int sem_timedwait(sem_t* semaphore, const timespec* deadline)
{
    return TryThenWaitSemaphore("sem_timedwait", Next(nextSemaphoreTimedWait, "sem_timedwait"),
                                semaphore, deadline);
}

RTWATCH_EXPORT int sem_clockwait(sem_t* semaphore, clockid_t clock, const timespec* deadline)
{
    return TryThenWaitSemaphore("sem_clockwait", Next(nextSemaphoreClockWait, "sem_clockwait"),
                                semaphore, clock, deadline);
}

RTWATCH_EXPORT int sem_post(sem_t* semaphore) noexcept
{
    // Counted before the post and regardless of its result, so a post that fails, for instance
    // with EOVERFLOW, is counted too.
    CountWakeIfWatched(EWake::SemaphorePost);
    return Next(nextSemaphorePost, "sem_post")(semaphore);
}

RTWATCH_EXPORT int nanosleep(const timespec* duration, timespec* remaining)
{
    return Forward(EKind::Sleep, "nanosleep", nextNanosleep, "nanosleep", duration, remaining);
}

RTWATCH_EXPORT int clock_nanosleep(clockid_t clock, int flags, const timespec* duration,
                                   timespec* remaining)
{
    // With TIMER_ABSTIME in flags, duration is a point in time and not a length. Errors come back
    // as the return value and not through errno, so the result has to be passed on unchanged.
    return Forward(EKind::Sleep, "clock_nanosleep", nextClockNanosleep, "clock_nanosleep", clock,
                   flags, duration, remaining);
}

RTWATCH_EXPORT int usleep(useconds_t microseconds)
{
    return Forward(EKind::Sleep, "usleep", nextUsleep, "usleep", microseconds);
}

RTWATCH_EXPORT unsigned sleep(unsigned seconds)
{
    return Forward(EKind::Sleep, "sleep", nextSleep, "sleep", seconds);
}

// Every system call's six argument registers are passed on, whatever the call uses.
RTWATCH_EXPORT long syscall(long number, ...) noexcept
{
    constexpr int kArgumentCount = 6;
    long arguments[kArgumentCount];
    va_list list;
    va_start(list, number);
    // Filled in call order, since the tests below go by position: for a futex call, arguments[0]
    // is the address of the word and arguments[1] the operation.
    for (long& argument : arguments)
        argument = va_arg(list, long);
    va_end(list);
    // syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 1, nullptr) puts 128 in arguments[1] and is
    // recorded as a wait. SYS_futex_waitv carries no operation and always waits, so its number
    // alone decides. Other system calls are passed on with nothing recorded here.
    if (IsRecording() && number == SYS_futex && IsFutexWait(arguments[1]))
        Record(EKind::FutexWait, "futex wait");
    else if (IsRecording() && number == SYS_futex && IsFutexWake(arguments[1]))
        CountWakeIfWatched(EWake::FutexWake);
    else if (IsRecording() && number == SYS_futex_waitv)
        Record(EKind::FutexWait, "futex_waitv");
    CGuard guard;
    return Next(nextSyscall, "syscall")(number, arguments[0], arguments[1], arguments[2],
                                        arguments[3], arguments[4], arguments[5]);
}
