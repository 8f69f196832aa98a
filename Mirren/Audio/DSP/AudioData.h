// An in-memory clip as filters see it: channels of float samples of one length, at one rate.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{

// Both GetStreams overloads return the same vector, one stream per channel. Not locked: one
// thread at a time.
class IAudioData
{
public:
    // Hz; 0 for an empty clip.
    [[nodiscard]] virtual double GetSampleRate() const = 0;
    // Samples per channel.
    [[nodiscard]] virtual int64_t GetSamplesCount() const = 0;
    [[nodiscard]] virtual const IConstAudioStreams& GetStreams() const = 0;
    [[nodiscard]] virtual IAudioStreams& GetStreams() = 0;
    virtual ~IAudioData() {}
};

} // namespace Mirren::Audio::DSP
