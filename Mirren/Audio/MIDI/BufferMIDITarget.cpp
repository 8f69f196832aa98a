/*
 * Keeps received events in one array whose first count slots are live, and lets a reader take them
 * block by block. Both receive operations make room, construct the slots they need, assign the
 * copies and mark the order as stale. Seek and Advance sort first, because their search for the
 * block boundary relies on ascending times. The view stores only a limit and reads the owner's
 * array directly, so Seek exposes a prefix without copying, and Advance later shifts the remainder
 * to the front.
 */
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"

#include "Mirren/Audio/MIDI/MIDIEventSort.h"
#include "Mirren/Core/Lock.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

namespace Mirren::Audio::MIDI
{

namespace
{

// Takes the buffer's lock when it has one; receivers without writers on other threads pay
// nothing.
class COptionalLockGuard
{
public:
    explicit COptionalLockGuard(Core::ILock* lock) noexcept : lock(lock)
    {
        if (lock != nullptr)
            lock->Lock();
    }
    COptionalLockGuard(const COptionalLockGuard&) = delete;
    COptionalLockGuard& operator=(const COptionalLockGuard&) = delete;
    ~COptionalLockGuard()
    {
        if (lock != nullptr)
            lock->Unlock();
    }

private:
    // Fixed for the guard's lifetime, so the lock released is the one taken even if the buffer's
    // own pointer is replaced meanwhile.
    Core::ILock* const lock;
};

} // namespace

int CBufferMIDITarget::CEventView::GetCount() const
{
    // After Advance or Clear the limit may name more events than remain; it never shows stale
    // slots.
    return limit < 0 ? owner.count : std::min(limit, owner.count);
}

const IConstMIDIEvent& CBufferMIDITarget::CEventView::GetAt(int index) const
{
    // The index is not checked against the limit; callers stay below GetCount. The reference
    // points into the owner's storage, so it does not survive growth.
    return owner.events[index];
}

CBufferMIDITarget::CBufferMIDITarget(int reserveCount) : view(*this)
{
    events.Reserve(reserveCount);
}

CBufferMIDITarget::~CBufferMIDITarget() = default;

CBufferMIDITarget& CBufferMIDITarget::operator=(const CBufferMIDITarget& other)
{
    if (this == &other)
        return *this;
    // The only step that can allocate runs before any member changes, which keeps this buffer
    // intact when it throws.
    if (other.count > events.GetCapacity())
        Grow(other.count);
    ConstructUpTo(other.count);
    std::copy(other.events.GetData(), other.events.GetData() + other.count, events.GetData());
    count = other.count;
    sorted = other.sorted;
    growthAllowed = other.growthAllowed;
    return *this;
}

bool CBufferMIDITarget::ReceiveEvent(const IConstMIDIEvent& event) noexcept
{
    COptionalLockGuard guard(lock);
    // Widened before adding, so a full int count cannot overflow.
    if (!MakeRoom(static_cast<long long>(count) + 1))
        return false;
    ConstructUpTo(count + 1);
    events[count] = event;
    ++count;
    sorted = false;
    return true;
}

bool CBufferMIDITarget::ReceiveEvents(
    const Containers::IConstVector<IConstMIDIEvent>& source) noexcept
{
    // Counted before locking: a vector written by another thread is that writer's affair.
    const int sourceCount = source.GetCount();
    if (sourceCount <= 0)
        return true;
    COptionalLockGuard guard(lock);
    const long long wantedCount = static_cast<long long>(count) + sourceCount;
    const bool hasRoom = MakeRoom(wantedCount);
    // With 6 events held, a capacity of 8 and 5 arriving, wantedCount is 11; if growth is refused,
    // newCount is 8, the first 2 are kept and the result is false.
    const int newCount =
        hasRoom ? static_cast<int>(wantedCount) : std::max(count, events.GetCapacity());
    if (newCount != count)
        sorted = false;
    ConstructUpTo(newCount);
    // Each event is fetched after any growth, so a source that is this buffer's own view reads the
    // new storage.
    for (int index = 0; count < newCount; ++index)
        events[count++] = source.GetAt(index);
    return hasRoom;
}

void CBufferMIDITarget::Reserve(int capacityCount)
{
    if (capacityCount > events.GetCapacity())
        Grow(capacityCount);
}

// Never lowers the array's size: after Clear or Advance the slots past count stay constructed and
// are assigned again.
void CBufferMIDITarget::ConstructUpTo(int newCount) noexcept
{
    // Within the capacity the array only constructs: nothing allocates or throws here.
    if (newCount > events.GetSize())
        events.SetCount(std::min(newCount, events.GetCapacity()));
}

bool CBufferMIDITarget::MakeRoom(long long newCount) noexcept
{
    if (newCount <= events.GetCapacity())
        return true;
    if (!growthAllowed || newCount > INT_MAX)
        return false;
    // The receive operations are noexcept, so an allocation failure has to become a refusal here.
    try
    {
        Grow(static_cast<int>(newCount));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

// Builds the new array aside and moves it in last, so a failed allocation leaves the old storage
// in use. newCapacity must be at least count.
void CBufferMIDITarget::Grow(int newCapacity)
{
    Core::Array<CMIDIEvent> grown;
    grown.Reserve(newCapacity);
    grown.SetCount(count);
    std::copy(events.GetData(), events.GetData() + count, grown.GetData());
    events = std::move(grown);
}

void CBufferMIDITarget::Clear() noexcept
{
    count = 0;
    sorted = true;
}

void CBufferMIDITarget::SortIfNeeded() noexcept
{
    if (!sorted && count > 0)
        SortMIDIEvents(events.GetData(), count);
    sorted = true;
}

int CBufferMIDITarget::FindFirstAtOrAfter(double time) const noexcept
{
    for (int index = 0; index < count; ++index)
    {
        if (events[index].GetTime() >= time)
            return index;
    }
    return count;
}

double CBufferMIDITarget::Seek(double time) noexcept
{
    SortIfNeeded();
    // Written as a negation so that a NaN, which fails every comparison, takes this branch too.
    if (!(time >= 0.0))
    {
        view.SetLimit(-1);
        return 0.0;
    }
    const int first = FindFirstAtOrAfter(time);
    // With times 0, 100 and 300, Seek(256) sets the limit to 2 and returns 300; Seek(512) sets it
    // to 3 and also returns 300.
    if (first < count)
    {
        view.SetLimit(first);
        return events[first].GetTime();
    }
    view.SetLimit(count);
    return count > 0 ? events[count - 1].GetTime() : 0.0;
}

void CBufferMIDITarget::Advance(double time) noexcept
{
    SortIfNeeded();
    const int consumed = FindFirstAtOrAfter(time);
    if (consumed > 0)
    {
        // The destination lies before the source, so this overlapping forward copy is well
        // defined.
        std::copy(events.GetData() + consumed, events.GetData() + count, events.GetData());
        count -= consumed;
    }
    // One shift for all events keeps their order, so sorted stays true. After Advance(256) an
    // event at 300 stands at 44.
    for (int index = 0; index < count; ++index)
        events[index].SetTime(events[index].GetTime() - time);
}

} // namespace Mirren::Audio::MIDI
