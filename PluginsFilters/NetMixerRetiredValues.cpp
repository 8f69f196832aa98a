// The hand-over of retired values from the audio thread to a releasing thread.
#include "PluginsFilters/NetMixerRetiredValues.h"

#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace PluginsFilters
{

bool CNetMixerRetiredValues::Retire(Mirren::Audio::DSP::SharedCustomProperty* value) noexcept
{
    if (value == nullptr)
        return true;
    if (!HasRoom())
        return false;
    const uint32_t retired = retiredCount.load(std::memory_order_relaxed);
    values[retired % kCapacity] = value;
    retiredCount.store(retired + 1, std::memory_order_release);
    return true;
}

bool CNetMixerRetiredValues::HasRoom() const noexcept
{
    return retiredCount.load(std::memory_order_relaxed) -
               releasedCount.load(std::memory_order_acquire) <
           kCapacity;
}

void CNetMixerRetiredValues::ReleaseAll() noexcept
{
    const uint32_t retired = retiredCount.load(std::memory_order_acquire);
    uint32_t released = releasedCount.load(std::memory_order_relaxed);
    for (; released != retired; ++released)
    {
        Mirren::Audio::DSP::SharedCustomProperty*& slot = values[released % kCapacity];
        slot->Release();
        slot = nullptr;
        // Each slot is handed back at once, so that the audio thread may retire into it.
        releasedCount.store(released + 1, std::memory_order_release);
    }
}

int32_t CNetMixerRetiredValues::GetCount() const noexcept
{
    return static_cast<int32_t>(retiredCount.load(std::memory_order_acquire) -
                                releasedCount.load(std::memory_order_acquire));
}

} // namespace PluginsFilters
