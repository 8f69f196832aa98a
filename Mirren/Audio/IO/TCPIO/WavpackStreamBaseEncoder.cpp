// libwavpack in memory: one configured output context per encoder, a raw decoder per block.
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"

#include "Mirren/Audio/DSP/AudioData.h"
#include "Mirren/Audio/IO/AudioData.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Mirren::Audio::DSP
{

namespace
{

// Float samples travel as their 32 bits; exponent 127 means full scale is ±1.0.
constexpr int kBitsPerSample = 32;
constexpr int kBytesPerSample = 4;
constexpr int kFloatNormExponent = 127;
constexpr int kExtraModeLevel = 1;
constexpr float kMaxBitrate = 24.0f;
// Hybrid bits per sample: quality 1 leaves this many, quality 0 adds the span.
constexpr float kMinBitrate = 2.0f;
constexpr float kBitrateSpan = 22.0f;
// The worst case of one packed frame per channel, and the block and metadata headers.
constexpr size_t kMaxBytesPerSample = 8;
constexpr size_t kHeaderAllowanceBytes = 1024;
// libwavpack writes its error text into a buffer of this size.
constexpr size_t kErrorTextBytes = 80;
// A stream of blocks has no known length; libwavpack refuses a total of 0.
constexpr int64_t kUnknownTotalSamples = -1;

[[nodiscard]] int ChannelMask(int channels) noexcept
{
    if (channels == 1)
        return 0x4;
    if (channels == 2)
        return 0x3;
    if (channels <= 18)
        return (1 << channels) - 1;
    return 0x3FFFF;
}

[[nodiscard]] int ModeFlags(int mode) noexcept
{
    switch (mode)
    {
    case 0:
        return CONFIG_FAST_FLAG;
    case 2:
        return CONFIG_HIGH_FLAG;
    case 3:
        return CONFIG_VERY_HIGH_FLAG;
    default:
        return 0;
    }
}

// WavPack block headers: "wvpk", then the size of the rest of the block (little endian).
constexpr size_t kBlockHeaderBytes = 32;
constexpr size_t kBlockSizeFieldEnd = 8;

// True when data is a chain of whole blocks: each starts with the block id and its size keeps
// it inside data. libwavpack's raw decoder reads headers without checking them against the
// length it is given, so a short or forged chain must never reach it.
[[nodiscard]] bool IsChainOfBlocks(const uint8_t* data, size_t length) noexcept
{
    size_t offset = 0;
    while (offset < length)
    {
        if (length - offset < kBlockHeaderBytes || std::memcmp(data + offset, "wvpk", 4) != 0)
            return false;
        const uint32_t rest = static_cast<uint32_t>(data[offset + 4]) |
                              static_cast<uint32_t>(data[offset + 5]) << 8 |
                              static_cast<uint32_t>(data[offset + 6]) << 16 |
                              static_cast<uint32_t>(data[offset + 7]) << 24;
        const uint64_t blockBytes = uint64_t{rest} + kBlockSizeFieldEnd;
        if (blockBytes < kBlockHeaderBytes || blockBytes > length - offset)
            return false;
        offset += static_cast<size_t>(blockBytes);
    }
    return true;
}

// Closes a raw decoder on every exit path.
struct CDecoderCloser
{
    void operator()(WavpackContext* context) const noexcept { WavpackCloseFile(context); }
};

// Every one of the first channels has samples samples with a buffer behind them.
[[nodiscard]] bool HasSamples(const IAudioData& audio, int channels, int samples)
{
    const IConstAudioStreams& streams = audio.GetStreams();
    if (streams.GetCount() < channels)
        return false;
    for (int channel = 0; channel < channels; ++channel)
    {
        const IAudioStream& stream = streams.GetAt(channel);
        if (stream.GetData() == nullptr || stream.GetSamplesCount() < samples)
            return false;
    }
    return true;
}

} // namespace

WavpackStreamBaseEncoder::WavpackStreamBaseEncoder(int channelCount)
    : channelCount(std::clamp(channelCount, 1, kMaxChannels)),
      channelMask(ChannelMask(this->channelCount)), flags(CONFIG_EXTRA_MODE | CONFIG_VERY_HIGH_FLAG)
{
}

WavpackStreamBaseEncoder::~WavpackStreamBaseEncoder()
{
    if (context != nullptr)
        WavpackCloseFile(context);
}

void WavpackStreamBaseEncoder::SetRate(double rate, int samples)
{
    sampleRate = std::isfinite(rate) && rate > 0.0 && rate < 1e9 ? static_cast<int>(rate + 0.5) : 0;
    interleaved.reserve(static_cast<size_t>(std::max(samples, 0)) * channelCount);
}

void WavpackStreamBaseEncoder::SetFlagsAndBitrate(int newFlags, float newBitrate) noexcept
{
    if (newFlags != flags || newBitrate != bitrate)
        isConfigurationChanged = true;
    flags = newFlags;
    bitrate = newBitrate;
}

void WavpackStreamBaseEncoder::Lossless(int mode)
{
    SetFlagsAndBitrate(CONFIG_EXTRA_MODE | ModeFlags(mode), 0.0f);
}

void WavpackStreamBaseEncoder::Lossy(double quality, int mode)
{
    const double limited = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
    const auto bits = static_cast<float>((1.0 - limited) * kBitrateSpan + kMinBitrate);
    SetFlagsAndBitrate(CONFIG_EXTRA_MODE | ModeFlags(mode) | CONFIG_HYBRID_FLAG,
                       std::clamp(bits, 0.0f, kMaxBitrate));
}

size_t WavpackStreamBaseEncoder::MaxEncodedSize(int samples) const noexcept
{
    const auto frames = static_cast<size_t>(std::max(samples, kMinBlockSamples));
    return frames * channelCount * kMaxBytesPerSample + kHeaderAllowanceBytes;
}

bool WavpackStreamBaseEncoder::Reconfigure()
{
    if (context != nullptr)
        WavpackCloseFile(context);
    context = WavpackOpenFileOutput(&WavpackStreamBaseEncoder::WriteBlock, this, nullptr);
    if (context == nullptr)
        return false;
    WavpackConfig config;
    std::memset(&config, 0, sizeof(config));
    config.bits_per_sample = kBitsPerSample;
    config.bytes_per_sample = kBytesPerSample;
    config.float_norm_exp = kFloatNormExponent;
    config.num_channels = channelCount;
    config.channel_mask = channelMask;
    config.flags = flags;
    config.xmode = kExtraModeLevel;
    config.bitrate = bitrate;
    config.sample_rate = sampleRate;
    config.block_samples = blockSamples;
    if (!WavpackSetConfiguration64(context, &config, kUnknownTotalSamples, nullptr) ||
        !WavpackPackInit(context))
    {
        WavpackCloseFile(context);
        context = nullptr;
        return false;
    }
    isConfigurationChanged = false;
    return true;
}

bool WavpackStreamBaseEncoder::Pack(const IAudioData& audio, int samples)
{
    const IConstAudioStreams& streams = audio.GetStreams();
    const IAudioStream& first = streams.GetAt(0);
    if (channelCount == 1 && first.GetIncrement() == 1)
    {
        // libwavpack copies what it is given into its own stream buffers; the float bits are
        // the samples it packs.
        auto* samplesData = const_cast<float*>(first.GetData());
        return WavpackPackSamples(context, reinterpret_cast<int32_t*>(samplesData),
                                  static_cast<uint32_t>(samples)) != 0;
    }
    interleaved.resize(static_cast<size_t>(samples) * channelCount);
    for (int channel = 0; channel < channelCount; ++channel)
    {
        const IAudioStream& stream = streams.GetAt(channel);
        const float* data = stream.GetData();
        const ptrdiff_t increment = stream.GetIncrement();
        for (int frame = 0; frame < samples; ++frame)
            interleaved[static_cast<size_t>(frame) * channelCount + channel] =
                std::bit_cast<int32_t>(data[frame * increment]);
    }
    return WavpackPackSamples(context, interleaved.data(), static_cast<uint32_t>(samples)) != 0;
}

size_t WavpackStreamBaseEncoder::Encode(const IAudioData& audio, void* target, size_t capacity,
                                        int samples)
{
    if (target == nullptr || samples < 1 || !HasSamples(audio, channelCount, samples))
        return 0;
    const int newBlockSamples = std::max(samples, kMinBlockSamples);
    if (newBlockSamples != blockSamples)
    {
        blockSamples = newBlockSamples;
        isConfigurationChanged = true;
    }
    if (isConfigurationChanged && !Reconfigure())
        return 0;
    destination = static_cast<uint8_t*>(target);
    destinationCapacity = capacity;
    bytesWritten = 0;
    hasBlockOverflowed = false;
    const bool isPacked = Pack(audio, samples) && WavpackFlushSamples(context) != 0;
    destination = nullptr;
    if (!isPacked || hasBlockOverflowed)
    {
        // The context may hold the refused block's state: the next Encode starts afresh.
        isConfigurationChanged = true;
        return 0;
    }
    return bytesWritten;
}

int WavpackStreamBaseEncoder::WriteBlock(void* encoder, void* data, int32_t byteCount)
{
    auto& self = *static_cast<WavpackStreamBaseEncoder*>(encoder);
    if (data == nullptr || byteCount <= 0 || self.destination == nullptr)
        return 0;
    const size_t room = self.destinationCapacity - self.bytesWritten;
    const size_t copied = std::min(static_cast<size_t>(byteCount), room);
    std::memcpy(self.destination + self.bytesWritten, data, copied);
    self.bytesWritten += copied;
    if (copied < static_cast<size_t>(byteCount))
    {
        self.hasBlockOverflowed = true;
        return 0;
    }
    return 1;
}

std::unique_ptr<CAudioData> WavpackStreamBaseEncoder::Decode(const void* data, size_t length,
                                                             std::vector<int32_t>& scratch,
                                                             int maxSamples)
{
    if (data == nullptr || length == 0 || length > static_cast<size_t>(INT32_MAX) ||
        !IsChainOfBlocks(static_cast<const uint8_t*>(data), length))
        return nullptr;
    char errorText[kErrorTextBytes] = {};
    // libwavpack reads the block in place and never writes it.
    std::unique_ptr<WavpackContext, CDecoderCloser> decoder(
        WavpackOpenRawDecoder(const_cast<void*>(data), static_cast<int32_t>(length), nullptr, 0, 0,
                              errorText, OPEN_NO_CHECKSUM, 0));
    if (decoder == nullptr || (WavpackGetMode(decoder.get()) & MODE_FLOAT) == 0 ||
        WavpackGetBytesPerSample(decoder.get()) != kBytesPerSample)
        return nullptr;
    const int channels = WavpackGetNumChannels(decoder.get());
    const uint32_t rate = WavpackGetSampleRate(decoder.get());
    // The block's own count: a stream of blocks announces no total.
    const int64_t samples = WavpackGetNumSamplesInFrame(decoder.get());
    if (channels < 1 || channels > kMaxChannels || rate == 0 || samples < 1 ||
        samples > std::max(maxSamples, 0))
        return nullptr;
    const size_t used = static_cast<size_t>(samples) * channels;
    scratch.resize(used);
    const uint32_t unpacked =
        WavpackUnpackSamples(decoder.get(), scratch.data(), static_cast<uint32_t>(samples));
    // A block whose samples do not match its own check value was damaged or forged: playing
    // it would play noise.
    if (unpacked != static_cast<uint32_t>(samples) || WavpackGetNumErrors(decoder.get()) != 0)
        return nullptr;
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(rate);
    audio->SetSamplesCount(samples);
    audio->SetChannelsCount(channels);
    for (int channel = 0; channel < channels; ++channel)
    {
        audio->SetChannel(channel, new float[static_cast<size_t>(samples)],
                          static_cast<int>(samples), 0, 1, true);
        float* channelSamples = audio->GetStreams().GetAt(channel).GetData();
        for (int64_t frame = 0; frame < samples; ++frame)
            channelSamples[frame] =
                std::bit_cast<float>(scratch[static_cast<size_t>(frame) * channels + channel]);
    }
    if (scratch.capacity() > 2 * used)
        scratch.shrink_to_fit();
    return audio;
}

} // namespace Mirren::Audio::DSP
