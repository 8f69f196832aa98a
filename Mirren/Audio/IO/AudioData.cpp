// The audio clip: its copies, and the loading and saving of clips as audio files.
#include "Mirren/Audio/IO/AudioData.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/IO/AudioDataResampler.h"
#include "Mirren/Audio/IO/FallbackDecoder.h"
#include "Mirren/Audio/IO/FlacDecoder.h"
#include "Mirren/Audio/IO/Mp3Decoder.h"
#include "Mirren/Audio/IO/WavReader.h"
#include "Mirren/Audio/IO/WavWriter.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/System/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio
{

namespace
{

constexpr int64_t kMaxChannelSamples = std::numeric_limits<int>::max();

struct CFreeDeleter
{
    void operator()(float* block) const noexcept { std::free(block); }
};

[[nodiscard]] std::string GetLowerCaseExtension(const char* path, const char* extensionOverride)
{
    std::string extension;
    if (extensionOverride != nullptr)
    {
        extension = extensionOverride;
    }
    else
    {
        const std::unique_ptr<char[]> pathExtension(
            System::GetFileExtension(Core::CCharString(path)));
        extension = pathExtension.get();
    }
    // Byte by byte: only ASCII letters change, so a UTF-8 name is never broken.
    for (char& c : extension)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

// Frames of a WAVE file decoded per pass before they are spread over the channels.
constexpr uint64_t kWavPassFloats = 4096;

// A clip of frames × channelsCount samples in one allocation, one contiguous span per channel
// (channel 0 owns the block); every sample is left for the caller to write. Null planes for a
// clip without frames.
[[nodiscard]] std::unique_ptr<CAudioData> MakePlanarClip(unsigned channelsCount, unsigned rate,
                                                         uint64_t frames,
                                                         std::vector<float*>& planes)
{
    auto audio = std::make_unique<CAudioData>();
    audio->SetSampleRate(rate);
    audio->SetSamplesCount(static_cast<int64_t>(frames));
    audio->SetChannelsCount(static_cast<int>(channelsCount));
    planes.assign(channelsCount, nullptr);
    if (frames == 0)
        return audio;
    float* block =
        std::make_unique_for_overwrite<float[]>(static_cast<size_t>(frames) * channelsCount)
            .release();
    for (unsigned channel = 0; channel < channelsCount; ++channel)
    {
        const int64_t offset = static_cast<int64_t>(frames) * channel;
        planes[channel] = block + offset;
        audio->SetChannel(static_cast<int>(channel), block, static_cast<int>(frames),
                          static_cast<int>(offset), 1, channel == 0);
    }
    return audio;
}

// frames interleaved frames spread over the planes from frame `first` on.
void SpreadFrames(const float* samples, uint64_t frames, const std::vector<float*>& planes,
                  uint64_t first) noexcept
{
    const size_t channelsCount = planes.size();
    for (uint64_t frame = first; frame < first + frames; ++frame)
    {
        for (size_t channel = 0; channel < channelsCount; ++channel)
            planes[channel][frame] = *samples++;
    }
}

// A clip of the decoded interleaved frames, one contiguous span per channel.
[[nodiscard]] std::unique_ptr<CAudioData> Deinterleave(const float* samples, unsigned channelsCount,
                                                       unsigned rate, uint64_t frames)
{
    std::vector<float*> planes;
    std::unique_ptr<CAudioData> audio = MakePlanarClip(channelsCount, rate, frames, planes);
    // One pass in file order: the interleaved buffer is read once, sequentially.
    if (frames > 0)
        SpreadFrames(samples, frames, planes, 0);
    return audio;
}

// A clip of what a decoder handed over as one malloc'd interleaved buffer (released here).
[[nodiscard]] std::unique_ptr<CAudioData> FromDecoded(float* decoded, unsigned channelsCount,
                                                      unsigned rate, uint64_t frames)
{
    const std::unique_ptr<float, CFreeDeleter> samples(decoded);
    if (!samples || rate == 0 || channelsCount == 0)
        return nullptr;
    // Every channel holds its sample count as an int.
    if (frames > static_cast<uint64_t>(kMaxChannelSamples))
        return nullptr;
    return Deinterleave(samples.get(), channelsCount, rate, frames);
}

// Every counted frame of an opened file straight into the clip, through a small buffer of
// interleaved frames where there is more than one channel; null when not every frame decodes.
[[nodiscard]] std::unique_ptr<CAudioData> ReadWav(CWavReader& reader)
{
    const unsigned channelsCount = reader.GetChannels();
    const unsigned rate = reader.GetSampleRate();
    const uint64_t frames = reader.GetTotalFrameCount();
    // Every channel holds its sample count as an int.
    if (rate == 0 || channelsCount == 0 || frames > static_cast<uint64_t>(kMaxChannelSamples))
        return nullptr;
    std::vector<float*> planes;
    std::unique_ptr<CAudioData> audio = MakePlanarClip(channelsCount, rate, frames, planes);
    if (frames == 0)
        return audio;
    if (channelsCount == 1)
        return reader.ReadFramesFloat(frames, planes[0]) == frames ? std::move(audio) : nullptr;
    float pass[kWavPassFloats];
    const uint64_t passFrames = std::max<uint64_t>(kWavPassFloats / channelsCount, 1);
    uint64_t done = 0;
    while (done < frames)
    {
        const uint64_t wanted = std::min(passFrames, frames - done);
        const uint64_t got = reader.ReadFramesFloat(wanted, pass);
        SpreadFrames(pass, got, planes, done);
        done += got;
        if (got < wanted)
            return nullptr;
    }
    return audio;
}

[[nodiscard]] std::unique_ptr<CAudioData> LoadWav(const char* path)
{
    CWavReader reader;
    if (!reader.OpenFile(path))
        return nullptr;
    std::unique_ptr<CAudioData> audio = ReadWav(reader);
    reader.Close();
    return audio;
}

// The frames the decoder actually decoded, also when the stream ends early.
[[nodiscard]] std::unique_ptr<CAudioData> LoadFlac(const char* path)
{
    const std::unique_ptr<CFlacDecoder> decoder = CFlacDecoder::OpenFile(path);
    if (!decoder)
        return nullptr;
    unsigned channelsCount = 0;
    unsigned rate = 0;
    uint64_t frames = 0;
    float* samples = decoder->ReadAllFloatAndClose(&channelsCount, &rate, &frames);
    return FromDecoded(samples, channelsCount, rate, frames);
}

// The frames the decoder actually decoded; frames that did not decode are left out.
[[nodiscard]] std::unique_ptr<CAudioData> LoadMp3(const char* path)
{
    unsigned channelsCount = 0;
    unsigned rate = 0;
    uint64_t frames = 0;
    float* samples = CMp3Decoder::OpenFileAndReadAllFloat(path, &channelsCount, &rate, &frames);
    return FromDecoded(samples, channelsCount, rate, frames);
}

} // namespace

CAudioData::CAudioData() : channelView(channels, 0, CChannelView::kFollowArraySize) {}

CAudioData::CAudioData(const CAudioData& other)
    : sampleRate(other.sampleRate), samplesCount(other.samplesCount),
      channelView(channels, 0, CChannelView::kFollowArraySize)
{
    const DSP::IConstAudioStreams& source = other.GetStreams();
    const int count = source.GetCount();
    SetChannelsCount(count);
    int64_t length = 0;
    const float* base = DSP::GetInterleavedBuffer(source, &length);
    if (base != nullptr && length > 0)
    {
        auto buffer = std::make_unique<float[]>(static_cast<size_t>(length));
        std::memcpy(buffer.get(), base, static_cast<size_t>(length) * sizeof(float));
        float* shared = buffer.release();
        for (int index = 0; index < count; ++index)
        {
            const DSP::IAudioStream& stream = source.GetAt(index);
            SetChannel(index, shared, stream.GetSamplesCount(),
                       DSP::GetInterleavedOffset(source, index), stream.GetIncrement(), index == 0,
                       stream.IsSilent());
        }
        return;
    }
    for (int index = 0; index < count; ++index)
    {
        const DSP::IAudioStream& stream = source.GetAt(index);
        const int streamCount = stream.GetSamplesCount();
        if (streamCount < 1 || stream.GetData() == nullptr)
        {
            SetChannel(index, nullptr, streamCount, 0, stream.GetIncrement(), false,
                       stream.IsSilent());
            continue;
        }
        SetChannel(index, std::make_unique<float[]>(static_cast<size_t>(streamCount)).release(),
                   streamCount, 0, 1, true);
        DSP::CopyAudioStream(stream, channels[index], streamCount);
        channels[index].SetSilent(stream.IsSilent());
    }
}

CAudioData::CAudioData(const DSP::IAudioData& other)
    : sampleRate(other.GetSampleRate()), samplesCount(other.GetSamplesCount()),
      channelView(channels, 0, CChannelView::kFollowArraySize)
{
    const int count = other.GetStreams().GetCount();
    const int samples = static_cast<int>(std::min(samplesCount, kMaxChannelSamples));
    SetChannelsCount(count);
    for (int index = 0; index < count; ++index)
    {
        float* buffer = samples > 0
                            ? std::make_unique<float[]>(static_cast<size_t>(samples)).release()
                            : nullptr;
        SetChannel(index, buffer, samples, 0, 1, buffer != nullptr);
    }
    if (samples > 0)
        DSP::CopyAudioStreams(other.GetStreams(), channelView, samples);
}

CAudioData::~CAudioData() = default;

void CAudioData::SetChannelsCount(int count)
{
    channels.SetCount(count);
}

void CAudioData::SetChannel(int index, float* data, int count, int offset, int increment,
                            bool ownsData, bool isSilent) noexcept
{
    // Streams only take their buffer at construction, so the channel is rebuilt in place.
    DSP::CAudioStream* slot = &channels[index];
    std::destroy_at(slot);
    std::construct_at(slot, data, count, offset, increment, ownsData);
    slot->SetSilent(isSilent);
}

CAudioData* LoadAudioData(const char* path, double targetRate, const char* extensionOverride,
                          int quality)
{
    if (path == nullptr)
        return nullptr;
    const std::string extension = GetLowerCaseExtension(path, extensionOverride);
    std::unique_ptr<CAudioData> audio;
    if (extension == ".wav")
        audio = LoadWav(path);
    else if (extension == ".flac")
        audio = LoadFlac(path);
    else if (extension == ".mp3")
        audio = LoadMp3(path);
    else
        audio.reset(DecodeWithDirectShow(path));
    if (!audio)
        return nullptr;
    const double rate = audio->GetSampleRate();
    if (targetRate > 0.0 && rate > 0.0 && targetRate != rate)
        return ResampleAudioData(*audio, targetRate, quality);
    return audio.release();
}

bool SaveAudioDataAsWav(const char* path, const DSP::IAudioData& audio)
{
    if (path == nullptr)
        return false;
    const double rate = audio.GetSampleRate();
    // Truncated to an integer as the header holds it; a rate it cannot hold is refused.
    if (!std::isfinite(rate) || rate < 0.0 ||
        rate >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return false;
    const DSP::IConstAudioStreams& streams = audio.GetStreams();
    const int channelsCount = streams.GetCount();
    CWavDataFormat format;
    format.formatTag = kWavFormatIeeeFloat;
    format.channels = static_cast<uint32_t>(channelsCount);
    format.sampleRate = static_cast<uint32_t>(rate);
    format.bitsPerSample = 32;
    CWavWriter writer;
    if (!writer.InitFile(path, format))
        return false;
    const int64_t samples = audio.GetSamplesCount();
    bool isWritten = false;
    if (samples > 0 && samples <= kMaxChannelSamples)
    {
        const int count = static_cast<int>(samples);
        auto buffer = std::make_unique<float[]>(static_cast<size_t>(samples) *
                                                static_cast<size_t>(channelsCount));
        std::vector<DSP::CAudioStream> views;
        views.reserve(static_cast<size_t>(channelsCount));
        for (int index = 0; index < channelsCount; ++index)
            views.emplace_back(buffer.get(), count, index, channelsCount, false);
        DSP::CAudioStreams target(channelsCount, views.data(), false);
        DSP::CopyAudioStreams(streams, target, count);
        isWritten = writer.WriteFrames(static_cast<uint64_t>(samples), buffer.get()) ==
                    static_cast<uint64_t>(samples);
    }
    writer.Close();
    return isWritten;
}

} // namespace Mirren::Audio
