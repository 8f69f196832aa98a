// The receiver of MIDI events: every MIDI output, bus and buffer of the system is one, so that
// producers need not know where their events go.
#pragma once

#include "Mirren/Containers/Vector.h"

namespace Mirren::Audio::MIDI
{

class IConstMIDIEvent;

// A receiver copies what it keeps; the caller's events stay the caller's. Receivers fed from
// several threads lock on their own.
class IMIDITarget
{
public:
    // RT: true when the event was accepted; a refused event is dropped.
    virtual bool ReceiveEvent(const IConstMIDIEvent& event) noexcept = 0;
    // RT: true when every event was accepted; events are taken in vector order.
    virtual bool
    ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept = 0;
    virtual ~IMIDITarget() {}
};

} // namespace Mirren::Audio::MIDI
