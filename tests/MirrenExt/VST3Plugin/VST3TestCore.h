// The core filter of the VST3 adapter's tests and of the test module: a gain on every channel
// with a choice of channel layouts (stereo main, mono, and 4 x 4 in two stereo buses), a
// settable latency and tail, and records of what the adapter handed it. Its audio side stores
// plain numbers only, so that a block allocates nothing. A variant's output "Level" reads what the
// test writes.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/Containers/ValueVector.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/Event.h"

#include <array>
#include <cstdint>
#include <atomic>

namespace MirrenExt::VST3Plugin::Testing
{

// The channel layouts a test core offers.
enum class ETestLayouts
{
    // Stereo main, mono, and 4 x 4 in two stereo buses.
    kChoice,
    kStereoOnly,
    // Two inputs and no output at all, as an analyser.
    kInputsOnly,
    // No input and two outputs, as a generator.
    kOutputsOnly,
};

class CVST3TestCore : public Mirren::Audio::DSP::CBaseCoreDSPFilter
{
public:
    static constexpr int kMaxRecordedEvents = 16;

    CVST3TestCore() : CVST3TestCore(ETestLayouts::kChoice) {}
    explicit CVST3TestCore(ETestLayouts layouts)
    {
        namespace DSP = Mirren::Audio::DSP;
        using namespace Mirren::DataModel::Objects;
        inputParams.Add(CParamInfo(kParamTypeReal, 0.0, 2.0, 1.0, "Gain"));
        outputParams.Add(CParamInfo(kParamTypeReal, 0.0, 10.0, 0.0, "Level"));
        if (layouts != ETestLayouts::kChoice)
        {
            processInfo = layouts == ETestLayouts::kOutputsOnly
                              ? DSP::CProcessInfo(0, 2)
                              : DSP::CProcessInfo(2, layouts == ETestLayouts::kStereoOnly ? 2 : 0);
            return;
        }
        const DSP::CBusInfo buses[] = {DSP::CBusInfo("Front", 0, 2), DSP::CBusInfo("Rear", 2, 2)};
        const DSP::CIOConfiguration list[] = {
            DSP::CIOConfiguration(2, 2, "Stereo"),
            DSP::CIOConfiguration(1, 1, "Mono"),
            DSP::CIOConfiguration(4, 4, "Quad", nullptr, nullptr, 2, 2, buses, buses)};
        processInfo = DSP::CProcessInfo(3, list, 0);
    }
    // A clone keeps the layouts, the gain, the latency and the tail; its records start empty.
    CVST3TestCore(const CVST3TestCore& other)
        : CBaseCoreDSPFilter(other), latencySamples(other.latencySamples.load()),
          tailSamples(other.tailSamples.load()), gain(other.gain), processInfo(other.processInfo)
    {
    }

    [[nodiscard]] IFilter* Clone() const override { return new CVST3TestCore(*this); }
    [[nodiscard]] const Mirren::Audio::DSP::IConstFilterProductInfo* GetProductInfo()
        const override
    {
        static const Mirren::Audio::DSP::CFilterProductInfo info("Halvern Audio", "Gain Core",
                                                                 "1.0", "", "", 14);
        return &info;
    }
    [[nodiscard]] const Mirren::Audio::DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    void Initialize(double rate, const Mirren::Audio::DSP::CFilterInitConfig& config) override
    {
        if (initializeEntered != nullptr && initializeRelease != nullptr)
        {
            static_cast<void>(initializeEntered->Set());
            static_cast<void>(initializeRelease->Wait(-1));
        }
        CBaseCoreDSPFilter::Initialize(rate, config);
        initializeCount.fetch_add(1);
        lastConfig = config;
    }
    void Reset() noexcept override
    {
        CBaseCoreDSPFilter::Reset();
        resetCount.fetch_add(1);
    }
    // Tests change the latency between blocks and while blocks run, as a hosted plug-in may.
    [[nodiscard]] bool HasLiveLatency() const noexcept override { return true; }
    [[nodiscard]] int32_t GetLiveLatency() const noexcept override
    {
        return latencySamples.load();
    }
    bool ProcessSilence(const Mirren::Audio::DSP::CProcessContext& context) noexcept override
    {
        ++silentBlocksCount;
        return CBaseCoreDSPFilter::ProcessSilence(context);
    }
    // Every block reaches ProcessBlock, silent or not, so that its records are always fresh.
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override { return true; }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return tailSamples.load(); }

    // When both are set, Initialize sets the first and waits for the second: a set-up that
    // holds the plug-in for as long as a test needs. Borrowed.
    Mirren::System::CEvent* initializeEntered = nullptr;
    Mirren::System::CEvent* initializeRelease = nullptr;
    std::atomic<int> initializeCount{0};
    std::atomic<int> resetCount{0};
    Mirren::Audio::DSP::CFilterInitConfig lastConfig;
    std::atomic<int32_t> latencySamples{0};
    std::atomic<int32_t> tailSamples{0};
    double gain = 1.0;
    // The last block as the core saw it.
    int blocksCount = 0;
    // Blocks handed over as silence.
    int silentBlocksCount = 0;
    int lastSamplesCount = -1;
    bool wasOffline = false;
    bool hadTransport = false;
    double transportTempo = 0.0;
    int eventsCount = 0;
    std::array<Mirren::Audio::MIDI::CMIDIEvent, kMaxRecordedEvents> events{};
    int64_t lastCallCount = -1;

protected:
    void OnInputsChanged(const Mirren::Containers::IConstValueVector<double>& values) noexcept
        override
    {
        if (values.GetCount() > 0)
            gain = values.GetAt(0);
    }
    // Channel by channel: each output sample is read from its input before it is written, so
    // in-place buffers are safe.
    void ProcessAudio(const Mirren::Audio::DSP::IConstAudioStreams& inputs,
                      Mirren::Audio::DSP::IAudioStreams& outputs, int32_t samples,
                      const Mirren::Audio::DSP::IConstFilterPropertiesVariations* changes) noexcept
        override
    {
        // The block-end values hold for the whole block: no ramp. In the first block after a
        // set-up the changes arrive as the block-start set.
        if (changes != nullptr)
        {
            UpdateInputs(changes->GetCurrent());
            UpdateInputs(changes->GetNext());
        }
        const float factor = static_cast<float>(gain);
        for (int channel = 0; channel < outputs.GetCount(); ++channel)
        {
            float* out = outputs.GetAt(channel).GetData();
            const Mirren::Audio::DSP::IAudioStream* in =
                channel < inputs.GetCount() ? &inputs.GetAt(channel) : nullptr;
            const float* source = in != nullptr ? in->GetData() : nullptr;
            const int step = in != nullptr ? in->GetIncrement() : 0;
            for (int32_t index = 0; out != nullptr && index < samples; ++index)
                out[index] = source != nullptr ? source[index * step] * factor : 0.0f;
        }
    }
    void ProcessBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept override
    {
        ++blocksCount;
        lastSamplesCount = context.samplesCount;
        wasOffline = context.offline;
        hadTransport = context.transport != nullptr;
        transportTempo = hadTransport ? context.transport->GetTempo() : 0.0;
        lastCallCount = context.callCount;
        eventsCount = context.midiInput != nullptr ? context.midiInput->GetCount() : 0;
        for (int index = 0; index < eventsCount && index < kMaxRecordedEvents; ++index)
            events[static_cast<size_t>(index)] = context.midiInput->GetAt(index);
    }

private:
    Mirren::Audio::DSP::CProcessInfo processInfo;
};

// The test core whose output "Level" holds what the test writes into level.
class CVST3LevelCore final : public CVST3TestCore
{
public:
    class CLevel final : public Mirren::Containers::IConstValueVector<double>
    {
    public:
        [[nodiscard]] int GetCount() const override { return 1; }
        [[nodiscard]] double GetAt(int) const override { return value; }
        double value = 0.0;
    };
    [[nodiscard]] const Mirren::Containers::IConstValueVector<double>& GetOutputParamsValues()
        const override
    {
        return level;
    }
    CLevel level;
};

} // namespace MirrenExt::VST3Plugin::Testing
