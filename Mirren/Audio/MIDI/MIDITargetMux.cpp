/*
 * Passes incoming events on to a list of borrowed targets, shifting a copy in time when an offset
 * is set. The list fills a fixed array from the front, and targetCount alone tells which entries
 * are live, so clearing leaves old pointers behind that are no longer reached.
 */
#include "Mirren/Audio/MIDI/MIDITargetMux.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <algorithm>

namespace Mirren::Audio::MIDI
{

CMIDITargetMux::CMIDITargetMux(int maxTargets) : targets(std::max(maxTargets, 0)) {}

CMIDITargetMux::~CMIDITargetMux() = default;

bool CMIDITargetMux::AddTarget(IMIDITarget* target) noexcept
{
    // A null target is stored too and uses up a place.
    if (targetCount >= targets.GetSize())
        return false;
    targets[targetCount++] = target;
    return true;
}

bool CMIDITargetMux::ReceiveEvent(const IConstMIDIEvent& event) noexcept
{
    const IConstMIDIEvent* passed = &event;
    CMIDIEvent shifted;
    if (timeOffsetSamples != 0)
    {
        shifted = event;
        shifted.SetTime(event.GetTime() + timeOffsetSamples);
        passed = &shifted;
    }
    bool isAccepted = true;
    // The call stands left of && so that one refusal does not keep the event from the remaining
    // targets.
    for (int index = 0; index < targetCount; ++index)
    {
        if (targets[index] != nullptr)
            isAccepted = targets[index]->ReceiveEvent(*passed) && isAccepted;
    }
    return isAccepted;
}

bool CMIDITargetMux::ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept
{
    if (timeOffsetSamples == 0)
    {
        bool isAccepted = true;
        for (int index = 0; index < targetCount; ++index)
        {
            if (targets[index] != nullptr)
                isAccepted = targets[index]->ReceiveEvents(events) && isAccepted;
        }
        return isAccepted;
    }
    // Going through ReceiveEvent shifts one event at a time, so no shifted vector has to be built.
    bool isAccepted = true;
    const int eventCount = events.GetCount();
    for (int index = 0; index < eventCount; ++index)
        isAccepted = ReceiveEvent(events.GetAt(index)) && isAccepted;
    return isAccepted;
}

} // namespace Mirren::Audio::MIDI
