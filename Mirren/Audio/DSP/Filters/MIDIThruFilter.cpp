// The MIDI thru filter.
#include "Mirren/Audio/DSP/Filters/MIDIThruFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"

namespace Mirren::Audio::DSP::Filters
{

const IConstFilterProductInfo* CMIDIThruFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "MIDI Thru", "1.0", kEffectCopyright, "",
                                         kMIDIEffectCategory);
    return &info;
}

const IProcessInfo* CMIDIThruFilter::GetProcessInfo() const noexcept
{
    static const CProcessInfo processInfo;
    return &processInfo;
}

void CMIDIThruFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    if (context.midiInput == nullptr || context.midiOutput == nullptr || bypassed)
        return;
    // A refused event is the target's to count; the filter has nobody to tell.
    (void)context.midiOutput->ReceiveEvents(*context.midiInput);
}

} // namespace Mirren::Audio::DSP::Filters
