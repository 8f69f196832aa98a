// A host's event list, as the offline host and the adapter's tests hand it to a plug-in: keeps
// the events a plug-in adds and hands out those queued for it. Not reference counted: its owner
// keeps it alive across the process call.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace Corvex::VST3Host
{

class CHostEventList final : public Steinberg::Vst::IEventList
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(events.size());
    }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kResultFalse;
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        events.push_back(e);
        return Steinberg::kResultOk;
    }

    [[nodiscard]] const std::vector<Steinberg::Vst::Event>& Events() const { return events; }
    void Add(const Steinberg::Vst::Event& e) { events.push_back(e); }
    void Clear() { events.clear(); }

private:
    std::vector<Steinberg::Vst::Event> events;
};

} // namespace Corvex::VST3Host
