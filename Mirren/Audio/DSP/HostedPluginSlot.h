// The record through which a filter runs one hosted plug-in inside its own block: the plug-in
// comes as the value of a custom property, with the user's channel routing and latency settings.
#pragma once

#include <cstdint>
#include <memory>

namespace Mirren::Core
{
template<typename T>
class IRefCountItem;
}

namespace Mirren::DataModel::Objects
{
class IDynamicPropertyValue;
}

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
class IAudioProcessor;
class IAudioProcessingOptions;
} // namespace Mirren::Audio::Plugin

namespace Mirren::Audio::DSP
{

class IProcessorIOMap;
struct CProcessContext;

// A custom property value shared between threads, as filters receive their inputs.
using SharedCustomProperty = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

// Holds one reference to the slot value; the plug-in, its I/O map and its latency settings are
// parts of that value and live as long as the reference. Owned by one filter and driven by its
// threads one at a time: set-up calls (SetValue, the limits, UpdateLatency) never run during
// Process. Not copyable: a copy would share the reference without counting it.
class CHostedPluginSlot
{
public:
    CHostedPluginSlot() noexcept;
    CHostedPluginSlot(const CHostedPluginSlot&) = delete;
    CHostedPluginSlot& operator=(const CHostedPluginSlot&) = delete;
    // Releases the value (Empty).
    ~CHostedPluginSlot();

    // Back to the state of a new slot; a value still held is released first.
    void Init() noexcept;
    // Releases the value and forgets the plug-in, the I/O map and the latency settings. The
    // latency stays as it was until the next UpdateLatency. Not RT when this was the value's last
    // reference (the value and its plug-in are deleted).
    void Empty() noexcept;
    // Takes a reference on value, reads its parts (any may be missing), resets the latency to 0,
    // then releases the previous value, so giving the held value again is safe. Not RT when the
    // previous value loses its last reference here.
    void SetValue(SharedCustomProperty& value) noexcept;

    [[nodiscard]] bool HasPlugin() const noexcept { return plugin != nullptr; }
    // Null for an empty slot or a plug-in without processor.
    [[nodiscard]] Plugin::IAudioProcessor* GetProcessor() const noexcept;

    // -1 means no limit on that side.
    void SetChannelLimits(int32_t maxInputs, int32_t maxOutputs) noexcept;
    // How many slot outputs a plug-in with a single output feeds.
    void SetFanOutChannels(int32_t count) noexcept;
    // Not RT: sizes the slot's scratch streams, channels streams of maxBlockSize samples (0
    // channels frees them). Through them the I/O map keeps a plug-in output from overwriting,
    // in place, a slot input that another plug-in input still reads; a longer block goes
    // without them.
    void SetScratchStreams(int32_t channels, int32_t maxBlockSize);

    // Re-reads the latency: the user's override when set (>= 0), else the processor's, else 0.
    void UpdateLatency() noexcept;
    // The latency as last updated; never negative.
    [[nodiscard]] int32_t GetLatency() const noexcept { return latency; }
    // -1 (endless) when the user asks for an endless tail; 0 for an empty slot; else the
    // processor's.
    [[nodiscard]] int32_t GetTailLength() const noexcept;
    // The latency of one slot output: the slot's latency on channels the plug-in writes, 0 on
    // channels passed through or silenced.
    [[nodiscard]] int32_t GetChannelLatency(int32_t channel) const noexcept;
    // True for an instrument or a generator, which must run without input.
    [[nodiscard]] bool RequiresProcessingAlways() const noexcept;

    // RT: runs the plug-in for the block. Slot outputs the plug-in does not write pass the slot
    // input of the same index, or are silenced when the I/O map mutes unused channels; a single
    // plug-in output fans out over the fan-out channels. Nothing happens for an empty slot.
    void Process(const CProcessContext& context) noexcept;

private:
    // The I/O map's own routing decides the outputs of that side.
    [[nodiscard]] bool HasCustomOutputs() const noexcept;
    [[nodiscard]] bool IsSilencingRest() const noexcept;
    void ProcessDirect(Plugin::IAudioProcessor& processor, const CProcessContext& context,
                       bool silenceRest) noexcept;
    void FanOut(const Plugin::IAudioProcessor& processor, const CProcessContext& context) noexcept;

    struct CScratchStreams;
    // Null until SetScratchStreams.
    std::unique_ptr<CScratchStreams> scratch;
    SharedCustomProperty* value = nullptr;
    Plugin::IAudioPlugin* plugin = nullptr;
    IProcessorIOMap* ioMap = nullptr;
    Plugin::IAudioProcessingOptions* processingOptions = nullptr;
    int32_t latency = 0;
    int32_t fanOutChannels = 1;
    int32_t maxInputs = -1;
    int32_t maxOutputs = -1;
};

} // namespace Mirren::Audio::DSP
