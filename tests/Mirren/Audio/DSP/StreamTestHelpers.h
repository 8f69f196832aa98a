// Work streams for filter tests: vectors of growable streams filled with known samples.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <functional>

namespace Mirren::Audio::DSP::Testing
{

// channels streams of samples samples, each audible and filled by value(channel, sample).
inline void FillStreams(CDynamicAudioStreams& streams, int channels, int samples,
                        const std::function<float(int, int)>& value)
{
    streams.SetCount(channels, false);
    for (int channel = 0; channel < channels; ++channel)
    {
        CDynamicAudioStream& stream = streams.GetVector()[channel];
        stream.SetSamplesCount(samples, false);
        float* data = stream.GetData();
        for (int sample = 0; sample < samples; ++sample)
            data[sample] = value(channel, sample);
    }
}

inline void FillStreams(CDynamicAudioStreams& streams, int channels, int samples, float value)
{
    FillStreams(streams, channels, samples, [value](int, int) { return value; });
}

// Sample k of a stream, honouring its silent flag.
inline float SampleAt(const IAudioStream& stream, int sample)
{
    if (stream.IsSilent())
        return 0.0f;
    return stream.GetData()[sample * stream.GetIncrement()];
}

} // namespace Mirren::Audio::DSP::Testing
