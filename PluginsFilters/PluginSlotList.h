// The mixer's list of hosted plug-in slots: every slot of every strip's chain, in one numbering
// that MIDI routing and parameter mapping use.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{
class CHostedPluginSlot;
}

namespace PluginsFilters
{

// Built while the mixer is assembled, on one thread; the slots are borrowed from their chains.
class IPluginSlotList
{
public:
    [[nodiscard]] virtual int32_t GetSlotsCount() const = 0;
    // The slot takes the next number.
    virtual void AppendSlot(Mirren::Audio::DSP::CHostedPluginSlot& slot) = 0;
    virtual ~IPluginSlotList() {}
};

} // namespace PluginsFilters
