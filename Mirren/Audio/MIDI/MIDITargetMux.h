// Fans one MIDI output out to several receivers, optionally shifting the events in time: how a
// hosted plug-in's output reaches every bus it is routed to.
#pragma once

#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/Core/Array.h"

namespace Mirren::Audio::MIDI
{

// The targets are borrowed; null entries are skipped. The list has a fixed room chosen at
// construction, so changing it never allocates. Used by one thread at a time (the audio thread).
class CMIDITargetMux : public virtual IMIDITarget
{
public:
    // Not RT: room for maxTargets targets (a negative count is read as 0).
    explicit CMIDITargetMux(int maxTargets);

    // RT: passes the event to every target, shifted by the time offset (the caller's event is
    // left unchanged). True when every target accepted it, and with no targets.
    bool ReceiveEvent(const IConstMIDIEvent& event) noexcept override;
    // RT: with no offset the whole vector goes to every target; otherwise each event, shifted,
    // goes to every target in turn. True when every target accepted every event.
    bool ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept override;

    // RT: appends a target; false when the list is full. The same target may be added twice and
    // then receives every event twice.
    bool AddTarget(IMIDITarget* target) noexcept;
    // RT: empties the target list.
    void ClearTargets() noexcept { targetCount = 0; }
    [[nodiscard]] int GetTargetCount() const noexcept { return targetCount; }

    // Samples added to the time of every event passed on.
    void SetTimeOffset(int offsetSamples) noexcept { timeOffsetSamples = offsetSamples; }
    [[nodiscard]] int GetTimeOffset() const noexcept { return timeOffsetSamples; }

    ~CMIDITargetMux() override;

private:
    Core::Array<IMIDITarget*> targets;
    int targetCount = 0;
    int timeOffsetSamples = 0;
};

} // namespace Mirren::Audio::MIDI
