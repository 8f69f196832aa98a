// Helpers shared by the router's tests: a routing table from a list of connections, the two kinds
// of connection, and a target that records what it receives.
#pragma once

#include "MIDITestSupport.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"

#include <utility>
#include <vector>

namespace MIDITestSupport
{

// Supplies fixed connections on one side and collects delivered events on the other, so that a
// test can compare what it set up with what arrived. Connections made by the two free functions go
// into the table, which keeps its own list. The target turns events into images as they arrive and
// counts single and vector calls apart.
class CRoutingTable : public virtual Mirren::Audio::MIDI::IConstMIDIRoutingTable
{
public:
    explicit CRoutingTable(std::vector<Mirren::Audio::MIDI::MIDIConnection> connections)
        : connections(std::move(connections))
    {
    }
    int GetConnectionCount() const noexcept override
    {
        return static_cast<int>(connections.size());
    }
    const Mirren::Audio::MIDI::MIDIConnection& GetConnection(int index) const noexcept override
    {
        // No bounds check: index must lie between 0 and GetConnectionCount() - 1. The reference
        // points into the table's own vector, so it ends with the table.
        return connections[index];
    }

private:
    std::vector<Mirren::Audio::MIDI::MIDIConnection> connections;
};

inline Mirren::Audio::MIDI::MIDIConnection BusToSlot(int bus, int slot, int channel = 0)
{
    return {Mirren::Audio::MIDI::kMIDIRouteBus, bus, Mirren::Audio::MIDI::kMIDIRouteSlot, slot,
            channel};
}

inline Mirren::Audio::MIDI::MIDIConnection SlotToBus(int slot, int bus)
{
    return {Mirren::Audio::MIDI::kMIDIRouteSlot, slot, Mirren::Audio::MIDI::kMIDIRouteBus, bus, 0};
}

// Records what it receives and how.
class CRecordingTarget : public virtual Mirren::Audio::MIDI::IMIDITarget
{
public:
    bool ReceiveEvent(const IConstMIDIEvent& event) noexcept override
    {
        received.push_back(ImageOf(event));
        ++singleCalls;
        return true;
    }
    bool
    ReceiveEvents(const Mirren::Containers::IConstVector<IConstMIDIEvent>& events) noexcept override
    {
        // A batch of three events adds three images but raises vectorCalls by one.
        for (int index = 0; index < events.GetCount(); ++index)
            received.push_back(ImageOf(events.GetAt(index)));
        ++vectorCalls;
        return true;
    }
    std::vector<SEventImage> received;
    int singleCalls = 0;
    int vectorCalls = 0;
};

} // namespace MIDITestSupport
