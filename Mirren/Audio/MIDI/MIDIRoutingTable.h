// The connections between the MIDI buses of a router and the hosted plug-in slots of a chain, as
// the router reads them once per block. The editable, storable table of the slots implements it.
#pragma once

namespace Mirren::Audio::MIDI
{

// End kinds of a connection.
inline constexpr int kMIDIRouteBus = 0;
inline constexpr int kMIDIRouteSlot = 1;

// One connection. A bus is named by its number; as a source, bus 0 stands for the chain's own
// MIDI input when the chain has one. channel 0 passes every event; 1 to 16 passes the events of
// that channel and those without a channel.
struct MIDIConnection
{
    // -1 until set: a connection left unset is never added.
    int sourceType = -1;
    int sourceIndex = -1;
    int destinationType = -1;
    int destinationIndex = -1;
    int channel = 0;
};

// Read on the audio thread: implementations answer without allocating or locking. Its owner
// replaces or edits it only between blocks.
class IConstMIDIRoutingTable
{
public:
    [[nodiscard]] virtual int GetConnectionCount() const noexcept = 0;
    // index 0 to GetConnectionCount() - 1, in the order the router applies them.
    [[nodiscard]] virtual const MIDIConnection& GetConnection(int index) const noexcept = 0;
    virtual ~IConstMIDIRoutingTable() {}
};

} // namespace Mirren::Audio::MIDI
