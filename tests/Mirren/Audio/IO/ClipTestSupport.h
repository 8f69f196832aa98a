// Shared by the tests of clips as model values, the recorder and the player: small planar clips
// with known samples.
#pragma once

#include "Mirren/Audio/IO/AudioData.h"

#include <functional>
#include <memory>

namespace Mirren::Audio::Test
{

// A planar clip whose sample (frame, channel) is sample(frame, channel).
[[nodiscard]] inline std::unique_ptr<CAudioData>
MakeClip(int channels, int frames, double rate, const std::function<float(int, int)>& sample)
{
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(rate);
    audio->SetSamplesCount(frames);
    audio->SetChannelsCount(channels);
    for (int channel = 0; channel < channels; ++channel)
    {
        float* data = new float[frames > 0 ? frames : 1];
        for (int frame = 0; frame < frames; ++frame)
            data[frame] = sample(frame, channel);
        audio->SetChannel(channel, data, frames, 0, 1, true);
    }
    return audio;
}

// Sample (frame, channel) = frame / 1000 + channel, exact in float for small clips.
[[nodiscard]] inline float RampSample(int frame, int channel)
{
    return static_cast<float>(frame) / 1000.0f + static_cast<float>(channel);
}

} // namespace Mirren::Audio::Test
