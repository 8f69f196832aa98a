// Copies and teardown of the frame-by-frame work area.
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{

namespace
{

template<class T>
void CopyArray(const Core::Array<T>& source, Core::Array<T>& target)
{
    target = Core::Array<T>(source.GetSize());
    std::copy_n(source.GetData(), source.GetSize(), target.GetData());
}

} // namespace

CFilterChannelWorkArea::CFilterChannelWorkArea(const CFilterChannelWorkArea& other)
    : mask(other.mask)
{
    CopyArray(other.floatChannels, floatChannels);
    CopyArray(other.doubleChannels, doubleChannels);
    CopyArray(other.inputSlots, inputSlots);
    CopyArray(other.outputSlots, outputSlots);
}

void CFilterChannelWorkArea::Destroy() noexcept
{
    outputSlots = Core::Array<CFilterOutputSlot>();
    inputSlots = Core::Array<CFilterInputSlot>();
    floatChannels = Core::Array<float>();
    doubleChannels = Core::Array<double>();
    mask = 0;
}

} // namespace Mirren::Audio::DSP
