// The host side's event list of one block: the events a host hands a VST3 processor, or those the
// processor adds for the host. Its room is reserved when it is built, so adding and clearing on
// the audio thread never allocate; a full list refuses further events. Not reference counted: its
// owner keeps it alive across the process call.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace Mirren::Audio::VST3Boundary
{

class CEventList final : public Steinberg::Vst::IEventList
{
public:
    static constexpr int kDefaultCapacity = 4096;

    // Not RT: reserves room for capacity events.
    explicit CEventList(int capacity = kDefaultCapacity);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    // RT: these three.
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    // kResultFalse once the list is full.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    [[nodiscard]] const std::vector<Steinberg::Vst::Event>& Events() const noexcept
    {
        return events;
    }
    // RT: false once the list is full.
    bool Add(const Steinberg::Vst::Event& e) noexcept;
    void Clear() noexcept { events.clear(); }

private:
    std::vector<Steinberg::Vst::Event> events;
    size_t capacity;
};

} // namespace Mirren::Audio::VST3Boundary
