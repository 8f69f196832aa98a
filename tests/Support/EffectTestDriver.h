// Runs an effect through its filter interface the way an owner does, for the tests of the
// built-in effects: initialisation followed by a complete flagged push of the current values
// and a reset, requested values taken before a block or ramped across it, and the block's
// streams.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterInitialization.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "tools/rt-watch/RTWatch.h"

#include <functional>

namespace Mirren::Testing
{

// The driver borrows the effect, which must outlive it. Input streams are refilled from the
// input signal and output streams from kUnwritten before every block, so a test sees which
// samples the effect wrote. Not locked: one thread.
class CEffectTestDriver
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr float kUnwritten = -99.0f;

    // The current values start at the defaults of the effect's descriptions.
    explicit CEffectTestDriver(Audio::DSP::IFilter& filter) : filter(filter)
    {
        variations.Initialize(filter, 2);
        variations.GetCurrentSet().ClearDirty();
    }

    // Initializes the effect (channel counts and configuration as CFilterInitConfig reads
    // them), first taking the requested values as current, then hands it every current value
    // flagged and resets it.
    void Initialize(int inputs = -1, int outputs = -1, int maxBlockSize = 256, int selected = -1,
                    double sampleRate = kSampleRate)
    {
        variations.Commit(true);
        Audio::DSP::CFilterInitConfig config;
        config.inputChannels = inputs;
        config.outputChannels = outputs;
        config.maxBlockSize = maxBlockSize;
        config.selectedConfiguration = selected;
        Audio::DSP::InitializeFilter(filter, sampleRate, config, &variations.GetCurrent());
        const Audio::DSP::IIOConfiguration* configuration = filter.GetIOConfiguration();
        const int configuredInputs =
            configuration == nullptr ? 0 : configuration->GetInputsInfo().GetCount();
        const int configuredOutputs =
            configuration == nullptr ? 0 : configuration->GetOutputsInfo().GetCount();
        inputsCount = inputs < 0 || inputs > configuredInputs ? configuredInputs : inputs;
        outputsCount = outputs < 0 || outputs > configuredOutputs ? configuredOutputs : outputs;
    }

    // The value requested for parameter index, taken by the next block.
    void SetParam(int index, double value)
    {
        variations.GetNextSet().GetParamsValues().SetAt(index, value);
        variations.GetNextSet().GetDirty(Audio::DSP::kInputKindParams).GetAt(index).SetDirty();
    }

    // What the inputs carry in every block, by channel and sample within the block; 0 when
    // never set.
    void SetInputSignal(std::function<float(int channel, int sample)> signal)
    {
        inputSignal = std::move(signal);
    }

    // One block through Process. With ramp, the requested values ramp across the block (the
    // context carries the changes even when nothing changes); without, they are handed over
    // before the block and the context carries none.
    void Process(int samplesCount, bool ramp = false)
    {
        Run(samplesCount, ramp,
            [this](const Audio::DSP::CProcessContext& context)
            {
                filter.Process(context);
                return true;
            });
    }

    // The same through ProcessSilence; its result.
    bool ProcessSilence(int samplesCount, bool ramp = false)
    {
        return Run(samplesCount, ramp,
                   [this](const Audio::DSP::CProcessContext& context)
                   { return filter.ProcessSilence(context); });
    }

    [[nodiscard]] Audio::DSP::CDynamicAudioStreams& GetInputs() { return inputs; }
    [[nodiscard]] Audio::DSP::CDynamicAudioStreams& GetOutputs() { return outputs; }
    // Extra fields of the next blocks (MIDI, transport); streams, length and changes are the
    // driver's.
    [[nodiscard]] Audio::DSP::CProcessContext& GetContext() { return context; }
    [[nodiscard]] Audio::DSP::CFilterPropertiesVariations& GetVariations() { return variations; }
    [[nodiscard]] int GetInputsCount() const { return inputsCount; }
    [[nodiscard]] int GetOutputsCount() const { return outputsCount; }

    // Sample of an output, reading a silent stream as 0.
    [[nodiscard]] float Output(int channel, int sample)
    {
        const Audio::DSP::IAudioStream& stream = outputs.GetAt(channel);
        return stream.IsSilent() ? 0.0f : stream.GetData()[sample * stream.GetIncrement()];
    }

private:
    template<class Call>
    bool Run(int samplesCount, bool ramp, Call call)
    {
        FillStreams(samplesCount);
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = samplesCount;
        context.inputChanges = nullptr;
        // The owner's share of a block, as its audio thread runs it, is what the real-time
        // watch checks (when it is loaded): the driver's own stream filling and commit stay
        // outside the span.
        bool result = false;
        {
            Corvex::RTWatch::CWatchedSpan span;
            if (ramp)
            {
                (void)variations.ComputeVariations(samplesCount);
                context.inputChanges = &variations;
            }
            else if (Audio::DSP::HasChanges(variations.GetNext()))
            {
                filter.UpdateInputs(variations.GetNext());
            }
            result = call(context);
        }
        variations.Commit(true);
        return result;
    }

    void FillStreams(int samplesCount)
    {
        inputs.SetCount(inputsCount, false);
        for (int channel = 0; channel < inputsCount; ++channel)
        {
            Audio::DSP::CDynamicAudioStream& stream = inputs.GetVector()[channel];
            stream.SetSamplesCount(samplesCount, false);
            float* data = stream.GetData();
            for (int sample = 0; sample < samplesCount; ++sample)
                data[sample] = inputSignal ? inputSignal(channel, sample) : 0.0f;
        }
        outputs.SetCount(outputsCount, false);
        for (int channel = 0; channel < outputsCount; ++channel)
        {
            Audio::DSP::CDynamicAudioStream& stream = outputs.GetVector()[channel];
            stream.SetSamplesCount(samplesCount, false);
            float* data = stream.GetData();
            for (int sample = 0; sample < samplesCount; ++sample)
                data[sample] = kUnwritten;
        }
    }

    Audio::DSP::IFilter& filter;
    Audio::DSP::CFilterPropertiesVariations variations;
    Audio::DSP::CDynamicAudioStreams inputs;
    Audio::DSP::CDynamicAudioStreams outputs;
    Audio::DSP::CProcessContext context;
    std::function<float(int, int)> inputSignal;
    int inputsCount = 0;
    int outputsCount = 0;
};

} // namespace Mirren::Testing
