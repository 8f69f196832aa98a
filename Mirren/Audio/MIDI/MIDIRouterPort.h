// One chain's place on a MIDI router: works out, once per block, which events each hosted
// plug-in slot receives and where its MIDI output goes.
#pragma once

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDITargetMux.h"
#include "Mirren/Containers/Vector.h"

namespace Mirren::Audio::MIDI
{

struct CMIDIConnection;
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
// mux and input buffer serve one slot at a time: a slot's MIDI is valid until the next
// PrepareSlot. Audio thread only.
class CMIDIRouterPort
{
public:
    static constexpr int kInputReserveEvents = 4096;

    // Not RT: builds the output mux with room for every bus and the merge buffer.
    explicit CMIDIRouterPort(CMIDIRouter& router);
    CMIDIRouterPort(const CMIDIRouterPort&) = delete;
    CMIDIRouterPort& operator=(const CMIDIRouterPort&) = delete;

    // RT: fills slotMIDI for slot number slot, for a block of blockLength samples. chainInput is
    // the chain's own MIDI input (null when it has none). Without a routing table the slot gets
    // neither input nor output. A single unfiltered source is handed over as it is; several
    // sources, or a filtered one, are merged into the port's input buffer, sorted by time. A
    // slot routed to a bus writes there through the mux; its own input view was fixed before,
    // so what it writes is not read back as its input in the same block.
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

    void AddInput(const CMIDIConnection& connection,
                  const Containers::IConstVector<IConstMIDIEvent>* chainInput, int blockLength,
                  SInputState& input) noexcept;
    void AddOutput(const CMIDIConnection& connection, CSlotMIDI& slotMIDI) noexcept;

    CMIDIRouter& router;
    CMIDITargetMux outputMux;
    CBufferMIDITarget inputBuffer;
    bool alwaysMerge = false;
};

} // namespace Mirren::Audio::MIDI
