// A summing sub-filter for the parallel group tests: it recognises the block-start marker and
// adds the n-th branch call's inputs, weighted by n, into its outputs, so that a test sees both
// which calls came and in which order.
#pragma once

#include "Mirren/Audio/DSP/FilterParallelizer.h"

#include "ProbeTestFilter.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Testing
{

class CSummingTestFilter : public CProbeTestFilter
{
public:
    CSummingTestFilter(int inputs, int outputs) : CProbeTestFilter(inputs, outputs) {}

    [[nodiscard]] IFilter* Clone() const override { return new CSummingTestFilter(*this); }

    void Process(const CProcessContext& context) noexcept override
    {
        if (CFilterParallelizer::IsBlockStartMarker(context))
        {
            ++markers;
            callIndex = 0;
            return;
        }
        ++callIndex;
        ++processCalls;
        lastChanges = context.inputChanges;
        const IConstAudioStreams& inputs = *context.inputs;
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
        {
            const IAudioStream& source = inputs.GetAt(std::min(channel, inputs.GetCount() - 1));
            IAudioStream& target = context.outputs->GetAt(channel);
            const bool silent = source.IsSilent();
            const float* in = source.GetData();
            float* out = target.GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
            {
                const float value = silent ? 0.0f : in[sample * source.GetIncrement()];
                out[sample * target.GetIncrement()] += value * static_cast<float>(callIndex);
            }
        }
    }
    bool ProcessSilence(const CProcessContext& context) noexcept override
    {
        if (CFilterParallelizer::IsBlockStartMarker(context))
        {
            ++markers;
            callIndex = 0;
            return false;
        }
        ++callIndex;
        ++silenceCalls;
        return false;
    }

    // Markers seen, and the branch calls since the last one.
    int markers = 0;
    int callIndex = 0;
};

} // namespace Mirren::Audio::DSP::Testing
