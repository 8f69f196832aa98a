// Numbered MIDI buses between a plug-in's own MIDI input and output and the hosted plug-ins of
// its chains, with the routing table that connects them.
#pragma once

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Core/Array.h"

#include <memory>

namespace Mirren::System
{
class CCriticalSection;
}

namespace Mirren::Audio::MIDI
{

class IConstMIDIRoutingTable;
class IMIDITarget;

// Owns the buses, each an event buffer of 4096 events built up front. During a block the buses
// fill from the slots' outputs (through the ports' muxes) and from other writers (GetTarget),
// the slots connected to them read them, SendBus hands them on, and ClearAll empties them at the
// end of the block. Writers on other threads need locking on; everything else runs on the audio
// thread. The routing table is borrowed and is replaced only between blocks.
class CMIDIRouter
{
public:
    static constexpr int kBusReserveEvents = 4096;

    // Not RT: busCount buses (a negative count is read as 0); withLocks makes one lock per bus,
    // attached by SetLocking.
    CMIDIRouter(int busCount, bool withLocks);
    CMIDIRouter(const CMIDIRouter&) = delete;
    CMIDIRouter& operator=(const CMIDIRouter&) = delete;

    // Null: no slot gets MIDI.
    void SetRoutingTable(const IConstMIDIRoutingTable* table) noexcept { routingTable = table; }
    [[nodiscard]] const IConstMIDIRoutingTable* GetRoutingTable() const noexcept
    {
        return routingTable;
    }
    // Attaches (or detaches) each bus's lock to its receive operations. Changes nothing on a
    // router built without locks. Not while a block runs.
    void SetLocking(bool isLocking) noexcept;

    // RT: empties every bus.
    void ClearAll() noexcept;
    // The receiving side of bus index; null for an index outside 0 to bus count - 1.
    [[nodiscard]] IMIDITarget* GetTarget(int index) noexcept;
    // The bus itself, for the ports; null outside 0 to bus count - 1.
    [[nodiscard]] CBufferMIDITarget* GetBus(int index) noexcept;
    // RT: sorts bus index and hands the events its view shows to target. True when there was
    // nothing to send (empty bus, null target, index out of range), else the target's result.
    bool SendBus(IMIDITarget* target, int index) noexcept;
    [[nodiscard]] int GetBusCount() const noexcept { return buses.GetSize(); }

    // Detaches the locks before deleting them.
    virtual ~CMIDIRouter();

private:
    [[nodiscard]] bool IsBus(int index) const noexcept
    {
        return index >= 0 && index < GetBusCount();
    }

    const IConstMIDIRoutingTable* routingTable = nullptr;
    Core::Array<CBufferMIDITarget> buses;
    Core::Array<std::unique_ptr<System::CCriticalSection>> locks;
};

} // namespace Mirren::Audio::MIDI
