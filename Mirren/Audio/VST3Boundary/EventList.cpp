// The host side's event list with its reserved room.
#include "Mirren/Audio/VST3Boundary/EventList.h"

#include "Mirren/Audio/VST3Boundary/HostInterfaceQuery.h"


namespace Mirren::Audio::VST3Boundary
{

// Holds one block's events in a vector that never outgrows the room reserved here, so adding
// copies an event without allocating and a full list refuses it; a zero or negative capacity gives
// a list that refuses every event.
CEventList::CEventList(int capacity) : capacity(capacity > 0 ? static_cast<size_t>(capacity) : 0)
{
    events.reserve(this->capacity);
}

Steinberg::tresult PLUGIN_API CEventList::queryInterface(const Steinberg::TUID iid, void** obj)
{
    return AnswerHostInterface<Steinberg::Vst::IEventList>(this, iid, obj);
}

Steinberg::int32 PLUGIN_API CEventList::getEventCount()
{
    return static_cast<Steinberg::int32>(events.size());
}

Steinberg::tresult PLUGIN_API CEventList::getEvent(Steinberg::int32 index,
                                                   Steinberg::Vst::Event& e)
{
    if (index < 0 || index >= getEventCount())
        return Steinberg::kResultFalse;
    e = events[static_cast<size_t>(index)];
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CEventList::addEvent(Steinberg::Vst::Event& e)
{
    return Add(e) ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

bool CEventList::Add(const Steinberg::Vst::Event& e) noexcept
{
    // The limit is the requested count, as the vector's own capacity may be larger; below it
    // push_back cannot reallocate, which keeps Add noexcept.
    if (events.size() >= capacity)
        return false;
    events.push_back(e);
    return true;
}

} // namespace Mirren::Audio::VST3Boundary
