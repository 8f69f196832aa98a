// Copies and teardown of the frame-by-frame work area.
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"

namespace Mirren::Audio::DSP
{

// The slots are copied onto the heap: an area never takes its blocks from an allocator.
CFilterChannelWorkArea::CFilterChannelWorkArea(const CFilterChannelWorkArea& other)
    : floatChannels(other.floatChannels, nullptr), doubleChannels(other.doubleChannels, nullptr),
      inputSlots(other.inputSlots, nullptr), outputSlots(other.outputSlots, nullptr),
      mask(other.mask)
{
}

void CFilterChannelWorkArea::DestroyFilterChannelArrays() noexcept
{
    outputSlots = Core::Array<CFilterOutputSlot>();
    inputSlots = Core::Array<CFilterInputSlot>();
    floatChannels = Core::Array<float>();
    doubleChannels = Core::Array<double>();
    mask = 0;
}

} // namespace Mirren::Audio::DSP
