// Numbered MIDI buses between a plug-in's own MIDI input and output and the hosted plug-ins of
// its chains, with the routing table that connects them.
#pragma once

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIBusWriter.h"
#include "Mirren/Audio/MIDI/MIDIOrderScratch.h"
#include "Mirren/Core/Array.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace Mirren::Audio::MIDI
{

class CMIDIBusStaging;
class IConstMIDIRoutingTable;
class IMIDITarget;

// Owns the buses, each an event buffer of 4096 events built up front that never grows: what
// does not fit is dropped and counted. During a block the buses fill from the slots' outputs
// (through the ports' muxes and writers) and from other writers (GetTarget, CMIDIBusWriter),
// the slots connected to them read them, SendBus hands them on, and ClearAll empties them at
// the end of the block: only when something was written since the last clear, so that a block
// without MIDI reads and writes none of the buses' lines. The routing table is borrowed and is
// replaced only between blocks.
//
// Locking (the thread-safe mode, for blocks whose chains run on several threads) takes no lock:
// writers append to the bus's staging room without waiting, each event tagged with its writer's
// place in the sequential run (CMIDIBusWriter); the ports read a bus by copying what lies below
// their slot's place, in that order, and SendBus moves the staged events into the bus first. So
// every reader sees the events, and in the order, that running the chains one after the other
// gives, as long as the writers before it have finished (the owner orders chains that share a
// bus); of a writer still running beside it, a reader sees only the events already complete.
// Without the mode, writes go straight into the buses and one thread works at a time.
class CMIDIRouter
{
public:
    static constexpr int kBusReserveEvents = 4096;

    // Not RT: busCount buses (a negative count is read as 0); threadSafe adds each bus's staging
    // room for the thread-safe mode, which SetLocking switches on.
    CMIDIRouter(int busCount, bool threadSafe);
    CMIDIRouter(const CMIDIRouter&) = delete;
    CMIDIRouter& operator=(const CMIDIRouter&) = delete;

    // Null: no slot gets MIDI.
    void SetRoutingTable(const IConstMIDIRoutingTable* table) noexcept { routingTable = table; }
    [[nodiscard]] const IConstMIDIRoutingTable* GetRoutingTable() const noexcept
    {
        return routingTable;
    }
    // RT, between blocks: switches the thread-safe mode on or off. Changes nothing on a router
    // built without staging room. Switching off moves what is staged into the buses.
    void SetLocking(bool isLocking) noexcept;
    [[nodiscard]] bool IsLocking() const noexcept { return locking; }
    // True when built thread-safe.
    [[nodiscard]] bool IsThreadSafe() const noexcept { return staging.GetSize() > 0; }

    // RT, while no writer runs: empties every bus and staging room; nothing is touched when
    // nothing was written since the last clear.
    void ClearAll() noexcept;
    // The receiving side of bus index, a writer placed before every slot; null for an index
    // outside 0 to bus count - 1.
    [[nodiscard]] IMIDITarget* GetTarget(int index) noexcept;
    // The bus itself, for the ports' direct reads outside the thread-safe mode (sorting and
    // seeking, never writing: writes go through WriteEvent and WriteEvents, which ClearAll
    // follows); in that mode it holds only what SendBus or switching the mode off moved there.
    // Null outside 0 to bus count - 1.
    [[nodiscard]] CBufferMIDITarget* GetBus(int index) noexcept;
    // RT, while no writer runs: moves what is staged for bus index into it, sorts it and hands
    // every event it holds to target. True when there was nothing to send (empty bus, null
    // target, index out of range, nothing written since the last ClearAll), else the target's
    // result.
    bool SendBus(IMIDITarget* target, int index) noexcept;
    [[nodiscard]] int GetBusCount() const noexcept { return buses.GetSize(); }

    // RT, any thread (one at a time outside the thread-safe mode): the writers' way in. False
    // when index is outside the buses or the event did not fit (dropped and counted).
    bool WriteEvent(int index, int order, const IConstMIDIEvent& event) noexcept;
    // As WriteEvent for every event in vector order; as many as fit are kept. An empty vector is
    // true.
    bool WriteEvents(int index, int order,
                     const Containers::IConstVector<IConstMIDIEvent>& events) noexcept;

    // RT: hands target, one at a time, the events of bus index that a reader preparing slot
    // readerSlot sees: those held in the bus, in stored order, then in the thread-safe mode those
    // staged below the slot's output, in writer order. Nothing for an index outside the buses.
    // scratch must hold kBusReserveEvents entries. The result is the number target refused.
    int ForwardBus(int index, int readerSlot, IMIDITarget& target,
                   std::span<uint64_t> scratch) const noexcept;

    // RT, any thread: events refused on the router's roads (full buses, staging rooms and port
    // input buffers) since construction.
    [[nodiscard]] int64_t GetDroppedEventsCount() const noexcept
    {
        return droppedEvents.load(std::memory_order_relaxed);
    }
    // RT, any thread: adds count events to the dropped count.
    void CountDroppedEvents(int count) noexcept;

    virtual ~CMIDIRouter();

private:
    [[nodiscard]] bool IsBus(int index) const noexcept
    {
        return index >= 0 && index < GetBusCount();
    }
    // Audio thread, no writer running: what is staged for bus index moves into the bus.
    void MoveStagedIntoBus(int index) noexcept;
    // RT, any writer: notes that the bus or the staging room the next write goes to (after the
    // mode) is to be emptied by the next ClearAll.
    void MarkWrite() noexcept;

    const IConstMIDIRoutingTable* routingTable = nullptr;
    // Switched only between blocks, before the workers are handed the block.
    bool locking = false;
    // Whether a bus may hold events since the last ClearAll: set by the writes outside the
    // thread-safe mode (one thread at a time) and by the moves of staged events.
    bool hasBusEvents = false;
    // Whether a staging room may hold events since the last ClearAll: set by the writers of the
    // thread-safe mode, on any thread; ClearAll reads it once they have finished.
    std::atomic<bool> hasStagedEvents{false};
    Core::Array<CBufferMIDITarget> buses;
    // One per bus, placed before every slot: what GetTarget hands out.
    Core::Array<CMIDIBusWriter> targets;
    // One per bus when built thread-safe, else empty.
    Core::Array<std::unique_ptr<CMIDIBusStaging>> staging;
    // The audio thread's room for ordering a bus's staged events when moving them.
    CMIDIOrderScratch moveScratch;
    std::atomic<int64_t> droppedEvents{0};
};

} // namespace Mirren::Audio::MIDI
