// One block of float audio as one self-contained WavPack block: how a "Stream" message carries
// compressed audio, so that every block decodes on its own and no codec state crosses messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct WavpackContext;

namespace Mirren::Audio
{
class CAudioData;
}

namespace Mirren::Audio::DSP
{

class IAudioData;

// Encodes blocks of a fixed channel count with libwavpack, 32-bit float samples normalised to
// ±1.0, very high mode with extra processing 1 unless Lossless or Lossy choose otherwise.
// Configuration changes take effect at the next Encode, which then re-opens its context. Not RT
// (encoding allocates); one thread at a time. Decode is a static function of its own.
class WavpackStreamBaseEncoder
{
public:
    // The most channels a block may have on either side: a peer's block announcing more is
    // refused before anything is sized.
    static constexpr int kMaxChannels = 64;
    // Blocks shorter than this are configured as this many samples.
    static constexpr int kMinBlockSamples = 50;

    // channelCount is clamped to 1..kMaxChannels.
    explicit WavpackStreamBaseEncoder(int channelCount);
    WavpackStreamBaseEncoder(const WavpackStreamBaseEncoder&) = delete;
    WavpackStreamBaseEncoder& operator=(const WavpackStreamBaseEncoder&) = delete;
    virtual ~WavpackStreamBaseEncoder();

    // The rate is rounded to the nearest integer; room for samples frames is reserved.
    void SetRate(double sampleRate, int samples);
    // mode 0 fast, 1 normal, 2 high, 3 very high (any other value: normal), lossless.
    void Lossless(int mode);
    // The same modes in hybrid (lossy) mode at (1 - quality) x 22 + 2 bits per sample: quality
    // 0 gives 24, 1 gives 2; quality is limited to 0..1 (not a number reads as 0).
    void Lossy(double quality, int mode);

    [[nodiscard]] int GetChannelCount() const noexcept { return channelCount; }
    // Bits per sample of the hybrid mode; 0 when lossless.
    [[nodiscard]] float GetBitrate() const noexcept { return bitrate; }
    // The WavPack configuration flags in force at the next Encode.
    [[nodiscard]] int GetFlags() const noexcept { return flags; }
    // The destination size Encode never exceeds for a block of samples frames.
    [[nodiscard]] size_t MaxEncodedSize(int samples) const noexcept;

    // Encodes the first samples frames of the first GetChannelCount() channels of audio into
    // destination (capacity bytes). Returns the bytes written; 0 when samples is below 1, audio
    // has too few channels or a channel too few samples, the configuration is refused, or the
    // block does not fit capacity (the caller then sends the audio plainly).
    [[nodiscard]] size_t Encode(const IAudioData& audio, void* destination, size_t capacity,
                                int samples);

    // The most samples a decoded block may announce unless the caller says otherwise.
    static constexpr int kDefaultMaxDecodedSamples = 1 << 16;

    // A new clip from one float WavPack block, or null: for data that is not a float WavPack
    // block, announces no channels, rate or samples, more than kMaxChannels channels or more
    // than maxSamples samples (both checked before anything is sized), or unpacks fewer samples
    // than it announces. scratch holds the interleaved samples between calls; it is shrunk when
    // far larger than needed.
    [[nodiscard]] static std::unique_ptr<CAudioData>
    Decode(const void* data, size_t length, std::vector<int32_t>& scratch,
           int maxSamples = kDefaultMaxDecodedSamples);

private:
    // libwavpack's block output: copies a finished block into the destination.
    static int WriteBlock(void* encoder, void* data, int32_t byteCount);

    [[nodiscard]] bool Reconfigure();
    void SetFlagsAndBitrate(int newFlags, float newBitrate) noexcept;
    [[nodiscard]] bool Pack(const IAudioData& audio, int samples);

    int channelCount;
    int channelMask;
    int flags;
    float bitrate = 0.0f;
    int sampleRate = 0;
    int blockSamples = 0;
    WavpackContext* context = nullptr;
    bool isConfigurationChanged = true;

    uint8_t* destination = nullptr;
    size_t destinationCapacity = 0;
    size_t bytesWritten = 0;
    bool hasBlockOverflowed = false;

    std::vector<int32_t> interleaved;
};

// The encoder the sender makes afresh for every message.
class WavpackStreamSingleFrameEncoder : public WavpackStreamBaseEncoder
{
public:
    using WavpackStreamBaseEncoder::WavpackStreamBaseEncoder;
};

} // namespace Mirren::Audio::DSP
