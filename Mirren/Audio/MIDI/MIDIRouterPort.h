// One chain's place on a MIDI router: works out, once per block, which events each hosted
// plug-in slot receives and where its MIDI output goes.
#pragma once

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIBusWriter.h"
#include "Mirren/Audio/MIDI/MIDIOrderScratch.h"
#include "Mirren/Audio/MIDI/MIDITargetMux.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Array.h"

#include <cstdint>

namespace Mirren::Audio::MIDI
{

struct MIDIConnection;
class CMIDIRouter;

// The MIDI fields of a slot's processing context: what PrepareSlot fills and the caller copies
// into the context it processes the slot with. Null is "none".
struct CSlotMIDI
{
    const Containers::IConstVector<IConstMIDIEvent>* events = nullptr;
    IMIDITarget* midiOutput = nullptr;
    IMIDITarget* internalMIDITarget = nullptr;
};

// Owned by a chain of hosted plug-ins; the router is borrowed and outlives the port. The port's
// mux, writers and input buffer serve one slot at a time: a slot's MIDI is valid until the next
// PrepareSlot. One thread at a time: the thread that runs the chain, which in the router's
// thread-safe mode may run beside other chains' ports.
class CMIDIRouterPort
{
public:
    static constexpr int kInputReserveEvents = 4096;

    // Not RT: builds the output mux and one writer per bus, the merge buffer (which never grows:
    // events past its room are dropped and counted by the router) and, for a thread-safe router,
    // the room for ordering a bus's staged events.
    explicit CMIDIRouterPort(CMIDIRouter& router);
    CMIDIRouterPort(const CMIDIRouterPort&) = delete;
    CMIDIRouterPort& operator=(const CMIDIRouterPort&) = delete;

    // RT: fills slotMIDI for slot number slot, for a block of blockLength samples. chainInput is
    // the chain's own MIDI input (null when it has none). Without a routing table the slot gets
    // neither input nor output. A single unfiltered source is handed over as it is (a bus only
    // outside the router's thread-safe mode, where it is copied); several sources, or a
    // filtered one, are merged into the port's input buffer, sorted by time. A bus source shows
    // what the slots before this one wrote to it. A slot routed to a bus writes there through
    // the mux, as slot number slot's output; its own input was fixed before, so what it writes
    // is not read back as its input in the same block.
    void PrepareSlot(int slot, const Containers::IConstVector<IConstMIDIEvent>* chainInput,
                     int blockLength, CSlotMIDI& slotMIDI) noexcept;

    // True: even a single source is copied into the input buffer.
    void SetAlwaysMerge(bool isAlwaysMerge) noexcept { alwaysMerge = isAlwaysMerge; }
    // The mux through which the slot's output reaches its buses (its time offset shifts both the
    // output and the merged input).
    [[nodiscard]] CMIDITargetMux& GetOutputMux() noexcept { return outputMux; }

private:
    // What the slot reads so far, while the connections are walked.
    struct SInputState
    {
        const Containers::IConstVector<IConstMIDIEvent>* events = nullptr;
        int sourceCount = 0;
        bool isDirect = false;
    };

    void AddInput(int slot, const MIDIConnection& connection,
                  const Containers::IConstVector<IConstMIDIEvent>* chainInput, int blockLength,
                  SInputState& input) noexcept;
    void AddOutput(int slot, const MIDIConnection& connection, CSlotMIDI& slotMIDI) noexcept;
    // Copies the events of bus index that slot sees into the input buffer, those of channel (0:
    // all) and those without a channel.
    void MergeBus(int slot, int index, int channel) noexcept;
    // Copies events into the input buffer as MergeBus does.
    void MergeEvents(const Containers::IConstVector<IConstMIDIEvent>& events, int channel) noexcept;

    CMIDIRouter& router;
    CMIDITargetMux outputMux;
    // Writer i goes to bus i, placed as the output of the slot being prepared.
    Core::Array<CMIDIBusWriter> writers;
    CBufferMIDITarget inputBuffer;
    // For ordering a bus's staged events; empty when the router was built without staging.
    CMIDIOrderScratch readScratch;
    bool alwaysMerge = false;
};

} // namespace Mirren::Audio::MIDI
