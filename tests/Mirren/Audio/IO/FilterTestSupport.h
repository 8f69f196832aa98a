// Shared by the recorder and player tests: a host transport the test steers, and a block driver
// that feeds planar buffers, input changes and the transport to a filter.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/Core/RefCountString.h"

#include <cstring>
#include <vector>

namespace Mirren::Audio::Test
{

class CTestTransport final : public DSP::ITransportInfo
{
public:
    [[nodiscard]] double GetTempo() const override { return 120.0; }
    [[nodiscard]] int32_t GetTimeSigNumerator() const override { return 4; }
    [[nodiscard]] int32_t GetTimeSigDenominator() const override { return 4; }
    [[nodiscard]] bool IsPlaying() const override { return isPlaying; }
    [[nodiscard]] bool IsCycleActive() const override { return false; }
    [[nodiscard]] bool IsRecording() const override { return isRecording; }
    [[nodiscard]] int64_t GetProjectTimeSamples() const override { return positionSamples; }
    [[nodiscard]] double GetProjectTimeSeconds() const override { return 0.0; }
    [[nodiscard]] double GetProjectTimeMusic() const override { return 0.0; }
    [[nodiscard]] double GetBarPositionMusic() const override { return 0.0; }
    [[nodiscard]] double GetCycleStartMusic() const override { return 0.0; }
    [[nodiscard]] double GetCycleEndMusic() const override { return 0.0; }
    [[nodiscard]] int32_t GetFrameRate() const override { return 0; }
    [[nodiscard]] double GetSMPTEOffset() const override { return 0.0; }

    bool isPlaying = false;
    bool isRecording = false;
    int64_t positionSamples = 0;
};

// Drives one filter with in-place planar buffers of channels x blockFrames.
class CFilterDriver
{
public:
    CFilterDriver(DSP::IFilter& filter, int channels, int blockFrames, double sampleRate)
        : filter(filter), channels(channels), blockFrames(blockFrames),
          buffers(static_cast<size_t>(channels), std::vector<float>(blockFrames, 0.0f)),
          views(static_cast<size_t>(channels))
    {
        DSP::CFilterInitConfig config;
        config.applyDefaults = true;
        config.maxBlockSize = blockFrames;
        filter.Initialize(sampleRate, config);
        properties.InitializeFrom(filter);
        properties.ClearDirty();
    }

    void SetParam(int index, double value)
    {
        properties.GetParamsValues().SetAt(index, value);
        properties.GetDirty(DSP::kInputKindParams).GetAt(index).SetDirty();
        filter.UpdateInputs(properties);
        properties.ClearDirty();
    }

    void SetString(int index, const char* text)
    {
        PrepareString(index, text);
        UpdateInputs();
    }

    // The two halves of SetString, for tests that watch the filter's side alone.
    void PrepareString(int index, const char* text)
    {
        auto* item = Core::MTRefCountString::Create(text);
        properties.GetStringsValues().SetAt(index, item);
        item->Release();
        properties.GetDirty(DSP::kInputKindStrings).GetAt(index).SetDirty();
    }
    void UpdateInputs()
    {
        filter.UpdateInputs(properties);
        properties.ClearDirty();
    }

    // One block whose input sample (frame, channel) is sample(frame, channel); returns the
    // output buffers. Allocates nothing itself.
    template<class Sample>
    const std::vector<std::vector<float>>& Process(Sample sample, int frames = -1)
    {
        const int count = frames < 0 ? blockFrames : frames;
        for (int channel = 0; channel < channels; ++channel)
        {
            for (int frame = 0; frame < count; ++frame)
                buffers[channel][frame] = sample(frame, channel);
            views[channel] = DSP::CAudioStream(buffers[channel].data(), count);
        }
        DSP::CAudioStreams streams(channels, views.data(), false);
        DSP::CProcessContext context;
        context.inputs = &streams;
        context.outputs = &streams;
        context.samplesCount = count;
        context.transport = &transport;
        context.inputChanges = inputChanges;
        context.offline = offline;
        filter.Process(context);
        filter.DispatchOutputUpdate();
        return buffers;
    }

    [[nodiscard]] const char* GetOutputString(int index) const
    {
        return filter.GetOutputStringsValues().GetAt(index);
    }

    CTestTransport transport;
    // The changes the next blocks carry, as a host's ramps do; none when null.
    const DSP::IConstFilterPropertiesVariations* inputChanges = nullptr;
    // The next blocks are rendered offline.
    bool offline = false;

private:
    DSP::IFilter& filter;
    const int channels;
    const int blockFrames;
    std::vector<std::vector<float>> buffers;
    std::vector<DSP::CAudioStream> views;
    DSP::CFilterProperties properties;
};

} // namespace Mirren::Audio::Test
