// The player's loaded audio record: made by the loading worker, installed and read by the audio
// thread, destroyed by the worker.
#pragma once

#include "Mirren/Audio/DSP/AudioData.h"
#include "Mirren/Audio/DSP/MultiChannelResampler.h"
#include "Mirren/Audio/IO/AudioPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Longest "Info" text, terminating NUL included.
inline constexpr int kPlayerInfoCapacity = 256;

struct CAudioPlayer::CLoadedAudio
{
    // One contiguous channel of the file per played output channel (a mono file feeds them
    // all); as many as the outputs that the file covers.
    std::vector<const float*> channels;
    // In frames of the file; negative while silence before the start plays.
    int64_t position = 0;
    // 0 when nothing is loaded.
    int64_t length = 0;
    // Processing rate / file rate.
    double rateRatio = 1.0;
    std::unique_ptr<IAudioData> audio;
    // The title or the file name, at most kPlayerInfoCapacity - 1 bytes; empty with no audio.
    std::string info;
    // Null when the rates are equal.
    std::unique_ptr<CMultiChannelResampler> resampler;
};

} // namespace Mirren::Audio::DSP::Filters
