// The message loop's precise timers: one record per command, the scan that finds the due ones
// and computes how long the loop may sleep, and the running of a due timer.
#include "Mirren/System/MessageLoop.h"

#include "Mirren/Core/ScopedLock.h"

#include <algorithm>
#include <cmath>

namespace Mirren::System
{

using Core::CScopedLock;
using Core::ICommand;

namespace
{

constexpr double kCountsPerMs = static_cast<double>(kPerformanceCountsPerSecond) / 1000.0;
// Even the shortest positive period lasts one count, so a timer waiting to run never counts as
// due again.
constexpr int64_t kMinPeriodCounts = 1;

int64_t ToPeriodCounts(double periodMs)
{
    if (!(periodMs > 0.0))
        periodMs = CMessageLoop::kFallbackPeriodMs;
    periodMs = std::min(periodMs, CMessageLoop::kMaxPeriodMs);
    const auto counts = static_cast<int64_t>(std::trunc(periodMs * kCountsPerMs));
    return std::max(counts, kMinPeriodCounts);
}

} // namespace

// One timer. The watch, the period and the removed flag are guarded by the timer lock; the
// record's own lock is held while the command runs and by RemoveTimer, so that a removal waits
// for a running command. Records are shared so that one removed while
// the loop runs it, by its own command for instance, stays alive until the loop is done with it.
struct CMessageLoop::CTimerRecord
{
    CTimerRecord(const IPerformanceCounter& counter, ICommand* command, int64_t periodCounts)
        : watch(counter), periodCounts(periodCounts), command(command)
    {
        watch.Start();
    }

    CPreciseCPUWatch watch;
    int64_t periodCounts;
    ICommand* const command;
    // Set by RemoveTimer: the loop no longer runs the record, even when it has already taken it
    // from the due list.
    bool isRemoved = false;
    CCriticalSection lock;
};

bool CMessageLoop::AddTimer(int periodMs, ICommand* command)
{
    return AddTimer(static_cast<double>(periodMs), command);
}

bool CMessageLoop::AddTimer(double periodMs, ICommand* command)
{
    if (command == nullptr)
        return false;
    const int64_t periodCounts = ToPeriodCounts(periodMs);
    {
        // The timer lock alone: a change of period never waits for a running command, so a
        // command may hold any lock while another thread re-adds its timer.
        const CScopedLock guard(&timerLock);
        const auto found = timers.find(command);
        if (found == timers.end())
        {
            timers.emplace(command, std::make_shared<CTimerRecord>(counter, command, periodCounts));
        }
        else
        {
            CTimerRecord& existing = *found->second;
            existing.periodCounts = periodCounts;
            existing.watch.Start();
            RemoveFromDueList(&existing);
        }
    }
    // The loop computes its next timeout anew.
    wakeUp.Set();
    return true;
}

void CMessageLoop::RemoveTimer(ICommand* command, bool destroy)
{
    if (command == nullptr)
        return;
    TimerRecordPtr record;
    {
        const CScopedLock guard(&timerLock);
        const auto found = timers.find(command);
        if (found != timers.end())
            record = found->second;
    }
    if (record != nullptr)
    {
        // Waits for a running command of this timer on another thread; from the command itself
        // the recursive lock is taken at once.
        const CScopedLock recordGuard(&record->lock);
        const CScopedLock guard(&timerLock);
        if (!record->isRemoved)
        {
            record->isRemoved = true;
            RemoveFromDueList(record.get());
            timers.erase(command);
        }
    }
    if (destroy)
        delete command;
}

void CMessageLoop::RemoveFromDueList(const CTimerRecord* record)
{
    const auto found =
        std::find_if(dueTimers.begin(), dueTimers.end(),
                     [record](const TimerRecordPtr& due) { return due.get() == record; });
    if (found != dueTimers.end())
        dueTimers.erase(found);
}

bool CMessageLoop::RunNextDueTimer()
{
    TimerRecordPtr record;
    {
        const CScopedLock guard(&timerLock);
        if (dueTimers.empty())
            return false;
        record = std::move(dueTimers.front());
        dueTimers.pop_front();
    }
    const CScopedLock recordGuard(&record->lock);
    {
        const CScopedLock guard(&timerLock);
        if (record->isRemoved)
            return true;
        // The next period counts from the start of this run: missed periods are dropped.
        record->watch.Start();
    }
    record->command->Execute();
    return true;
}

void CMessageLoop::ScanTimers()
{
    scanWatch.Start();
    bool hasDeadline = false;
    // Counts from the start of the scan until the earliest timer falls due.
    int64_t deadlineCounts = 0;
    {
        const CScopedLock guard(&timerLock);
        for (const auto& [command, record] : timers)
        {
            int64_t remainingCounts = record->periodCounts - record->watch.GetElapsedCounts();
            if (remainingCounts <= 0)
            {
                // Reads 0 while waiting to run, so it cannot fall due a second time.
                record->watch.Reset();
                dueTimers.push_back(record);
                remainingCounts = 0;
            }
            const int64_t dueCounts = remainingCounts + scanWatch.GetElapsedCounts();
            deadlineCounts = hasDeadline ? std::min(deadlineCounts, dueCounts) : dueCounts;
            deadlineCounts = std::max<int64_t>(deadlineCounts, 0);
            hasDeadline = true;
        }
        if (!dueTimers.empty())
        {
            deadlineCounts = 0;
            hasDeadline = true;
        }
    }
    if (!hasDeadline)
    {
        nextWaitTimeoutMs = -1.0;
        return;
    }
    const int64_t waitCounts = std::max<int64_t>(deadlineCounts - scanWatch.GetElapsedCounts(), 0);
    nextWaitTimeoutMs = static_cast<double>(waitCounts) / kCountsPerMs;
}

} // namespace Mirren::System
