#include "Mirren/Audio/MIDI/MIDIRouter.h"

#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/System/CriticalSection.h"

#include <algorithm>

namespace Mirren::Audio::MIDI
{

CMIDIRouter::CMIDIRouter(int busCount, bool withLocks)
    : buses(std::max(busCount, 0)), locks(withLocks ? std::max(busCount, 0) : 0)
{
    for (int index = 0; index < buses.GetSize(); ++index)
        buses[index].Reserve(kBusReserveEvents);
    for (int index = 0; index < locks.GetSize(); ++index)
        locks[index] = std::make_unique<System::CCriticalSection>();
}

CMIDIRouter::~CMIDIRouter()
{
    SetLocking(false);
}

void CMIDIRouter::SetLocking(bool isLocking) noexcept
{
    if (locks.GetSize() == 0 || locks.GetSize() != buses.GetSize())
        return;
    for (int index = 0; index < buses.GetSize(); ++index)
        buses[index].SetLock(isLocking ? locks[index].get() : nullptr);
}

void CMIDIRouter::ClearAll() noexcept
{
    for (int index = 0; index < buses.GetSize(); ++index)
        buses[index].Clear();
}

IMIDITarget* CMIDIRouter::GetTarget(int index) noexcept
{
    return GetBus(index);
}

CBufferMIDITarget* CMIDIRouter::GetBus(int index) noexcept
{
    return IsBus(index) ? &buses[index] : nullptr;
}

bool CMIDIRouter::SendBus(IMIDITarget* target, int index) noexcept
{
    if (target == nullptr || !IsBus(index))
        return true;
    CBufferMIDITarget& bus = buses[index];
    bus.SortIfNeeded();
    const Containers::IConstVector<IConstMIDIEvent>& events = bus.GetEvents();
    if (events.GetCount() == 0)
        return true;
    return target->ReceiveEvents(events);
}

} // namespace Mirren::Audio::MIDI
