// The in-memory audio clip: channels of 32-bit float samples with a sample rate, planar or
// sharing one interleaved buffer, loaded from and saved to audio files.
#pragma once

#include "Mirren/Audio/DSP/AudioData.h"
#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Core/Array.h"
#include "Mirren/CoreUtilities/VectorAdapter.h"

#include <cstdint>

namespace Mirren::Audio
{

// Each channel is a stream over a buffer; a channel that owns its buffer releases it. In an
// interleaved clip exactly one channel owns the shared buffer. Every channel holds the samples
// count as its int sample count, so a clip never exceeds INT32_MAX samples per channel. Not
// locked: one thread at a time.
class CAudioData : public virtual DSP::IAudioData
{
public:
    CAudioData();
    // A self-contained copy: an interleaved source gives one copied shared buffer with the
    // source's offsets and increments, any other source one owned buffer per channel. Silent
    // flags are kept.
    CAudioData(const CAudioData& other);
    // A planar, self-contained copy of any clip: contiguous owned channels.
    explicit CAudioData(const DSP::IAudioData& other);
    CAudioData& operator=(const CAudioData&) = delete;
    ~CAudioData() override;

    [[nodiscard]] double GetSampleRate() const override { return sampleRate; }
    [[nodiscard]] int64_t GetSamplesCount() const override { return samplesCount; }
    [[nodiscard]] const DSP::IConstAudioStreams& GetStreams() const override { return channelView; }
    [[nodiscard]] DSP::IAudioStreams& GetStreams() override { return channelView; }
    [[nodiscard]] int GetChannelsCount() const noexcept { return channels.GetSize(); }

    void SetSampleRate(double rate) noexcept { sampleRate = rate; }
    void SetSamplesCount(int64_t count) noexcept { samplesCount = count; }
    // New channels have no buffer; removed channels release theirs.
    void SetChannelsCount(int count);
    // Replaces channel index by a view of data (new float[], released by the channel when
    // ownsData); the previous buffer of the channel is released when it owned it.
    void SetChannel(int index, float* data, int count, int offset, int increment, bool ownsData,
                    bool isSilent = false) noexcept;

private:
    using CChannelView = CoreUtilities::TVectorAdapter<DSP::CAudioStream, DSP::IAudioStream>;

    double sampleRate = 0.0;
    int64_t samplesCount = 0;
    Core::Array<DSP::CAudioStream> channels;
    CChannelView channelView;
};

// Reads an audio file by its UTF-8 path into a new clip owned by the caller. The extension (the
// override when given, else the path's from its last dot) picks the decoder, ignoring case:
// ".wav", ".flac" and ".mp3" are decoded here, any other extension by the fallback decoder. With
// targetRate > 0 and different from the file's, the clip is resampled at quality (0 fastest,
// 1 medium, 2 best). Null for a file that cannot be decoded completely, a rate of 0, more than
// INT32_MAX frames or a failed resampling.
[[nodiscard]] CAudioData* LoadAudioData(const char* path, double targetRate = 0.0,
                                        const char* extensionOverride = nullptr, int quality = 1);
// Writes a RIFF WAVE file of 32-bit float samples at the rate truncated to an integer. True when
// every frame was written; a clip without samples leaves a header-only file and gives false, as
// do a null path and a file that cannot be created.
[[nodiscard]] bool SaveAudioDataAsWav(const char* path, const DSP::IAudioData& audio);

} // namespace Mirren::Audio
