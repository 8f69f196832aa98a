// The face of a plug-in slot's channel map that a hosted slot runs its processor through on the
// audio thread; the map itself, with its edits and stored form, is the hosting library's.
#pragma once

#include <cstdint>

namespace Mirren::Containers
{
template<class I>
class IVector;
}

namespace Mirren::Audio::Plugin
{
class IAudioProcessor;
}

namespace Mirren::Audio::DSP
{

struct CProcessContext;
class IAudioStream;

// Kept by the slot value, which it lives as long as; edited off the audio thread through that
// value. A count of -1 means the side follows the plug-in (no routing of its own).
class IProcessorIOMap
{
public:
    static constexpr const char* kInterfaceId = "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}";

    [[nodiscard]] virtual int32_t GetInputsCount() const noexcept = 0;
    [[nodiscard]] virtual int32_t GetOutputsCount() const noexcept = 0;
    // Slot outputs that no plug-in output feeds are silenced instead of passing the slot input
    // of the same index.
    [[nodiscard]] virtual bool IsMuteUnusedChannels() const noexcept = 0;
    // The plug-in output routed to slotChannel; -1 when none, or beyond the map.
    [[nodiscard]] virtual int32_t GetOutputSource(int32_t slotChannel) const noexcept = 0;
    // RT: runs processor for the context's block, feeding its inputs and collecting its outputs
    // through the map; maxInputs and maxOutputs (-1: no limit) cap the plug-in channels used.
    // spareOutputs (may be null) are the caller's scratch streams, one per slot output, each at
    // least as long as the block: a plug-in output bound for a slot channel that another plug-in
    // input still reads in place is written there first and copied afterwards.
    virtual void Process(Plugin::IAudioProcessor& processor, const CProcessContext& context,
                         Containers::IVector<IAudioStream>* spareOutputs, int32_t maxInputs,
                         int32_t maxOutputs) noexcept = 0;
    virtual ~IProcessorIOMap() {}
};

} // namespace Mirren::Audio::DSP
