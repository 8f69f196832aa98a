// One writer's way into a bus of a MIDI router: what it sends keeps, among events of equal time,
// the place its writer has in the block's sequential run, also while other threads write the
// same bus at once.
#pragma once

#include "Mirren/Audio/MIDI/MIDITarget.h"

namespace Mirren::Audio::MIDI
{

class CMIDIRouter;

// The place is counted in hosted plug-in slots, which a block runs in the order of their
// numbers: a writer runs either just before slot n (a filter ahead of the slot's chain, or
// anything outside the chains for slot 0) or as slot n's output. Borrows the router, which must
// outlive it. Set up by one thread (between blocks or before the slot runs); the receive
// operations may then run on any thread.
class CMIDIBusWriter final : public virtual IMIDITarget
{
public:
    // Bound to no bus: refuses every event.
    CMIDIBusWriter() noexcept = default;
    CMIDIBusWriter(const CMIDIBusWriter&) = delete;
    CMIDIBusWriter& operator=(const CMIDIBusWriter&) = delete;

    // RT: the bus the events go to; a null router or an index outside its buses refuses every
    // event. The place is kept.
    void SetBus(CMIDIRouter* newRouter, int newBusIndex) noexcept
    {
        router = newRouter;
        busIndex = newBusIndex;
    }
    // RT: the writer runs just before slot (a negative slot is read as 0). The default.
    void SetBeforeSlot(int slot) noexcept { order = GetOrderBeforeSlot(slot); }
    // RT: the writer is slot's output (a negative slot is read as 0).
    void SetSlotOutput(int slot) noexcept { order = GetOrderOfSlotOutput(slot); }

    // RT: the event goes to the bus; false when the router refused it (dropped, counted there).
    bool ReceiveEvent(const IConstMIDIEvent& event) noexcept override;
    // RT: the events go to the bus in vector order; false when not all were kept.
    bool ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept override;

    [[nodiscard]] int GetBusIndex() const noexcept { return busIndex; }
    [[nodiscard]] int GetOrder() const noexcept { return order; }

    // The order numbers behind the places: before slot n is 2n, slot n's output 2n + 1, so that
    // a reader preparing slot n takes exactly what is ordered below slot n's output. Slots past
    // the largest number an order can hold share the last place.
    [[nodiscard]] static int GetOrderBeforeSlot(int slot) noexcept;
    [[nodiscard]] static int GetOrderOfSlotOutput(int slot) noexcept;

    ~CMIDIBusWriter() override;

private:
    CMIDIRouter* router = nullptr;
    int busIndex = -1;
    int order = 0;
};

} // namespace Mirren::Audio::MIDI
