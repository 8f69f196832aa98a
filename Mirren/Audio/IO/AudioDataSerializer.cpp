// Named-entry form of the audio clip. Reading checks every value against what the entries hold,
// since a clip also arrives from network peers.
#include "Mirren/Audio/IO/AudioDataSerializer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Serialization/DataStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::Audio
{

namespace
{

// Stores a clip as named entries and rebuilds it from them. WriteAudioData writes the counts and
// rate, then one shared buffer for an interleaved clip, then the entries of each channel.
// CAudioDataReader takes them in the same order: ReadHeader sets samples and the float budget,
// ReadSharedBuffer fills the shared buffer, and each channel becomes a view into it or gets its
// own buffer. In an incremental stream a reference clip supplies entries left out. A reader serves
// one Read, since the budget and the shared buffer are used up on the way.
constexpr int32_t kMaxStoredChannels = 1024;
constexpr int64_t kMaxStoredChannelSamples = std::numeric_limits<int>::max();
// Silent clips carry no samples, so nothing present bounds the zeros they ask for: a clip may
// ask for at most this many (256 MiB, over ten minutes of stereo at 48 kHz).
constexpr int64_t kMaxUnbackedFloats = int64_t{1} << 26;

[[nodiscard]] std::string ChannelEntry(int channel, const char* suffix)
{
    // Channel 2 with "Offset" gives "audioChannel2Offset". Writer and reader both build their
    // names here, so a new form would no longer match stored clips.
    return "audioChannel" + std::to_string(channel) + suffix;
}

[[nodiscard]] bool AreAllSilent(const DSP::IConstAudioStreams& streams) noexcept
{
    for (int index = 0; index < streams.GetCount(); ++index)
    {
        if (!streams.GetAt(index).IsSilent())
            return false;
    }
    return true;
}

// Writes one planar channel with increment 1: a strided buffer may hold fewer floats than
// increment x samples, so its samples are gathered instead of written from memory it lacks.
[[nodiscard]] bool WritePlanarSamples(Serialization::IWriteDataStream& stream, const char* name,
                                      const DSP::IAudioStream& channel, int64_t samples)
{
    if (channel.GetIncrement() == 1 && channel.GetSamplesCount() >= samples)
        return stream.WriteBytes(name, channel.GetData(),
                                 static_cast<uint64_t>(samples) * sizeof(float));
    // The array starts zeroed, so samples the channel lacks are written as silence: 60 present of
    // 100 wanted gives 60 values and 40 zeros.
    auto gathered = std::make_unique<float[]>(static_cast<size_t>(std::max<int64_t>(samples, 1)));
    const float* data = channel.GetData();
    const int64_t present =
        data == nullptr ? 0 : std::min<int64_t>(samples, channel.GetSamplesCount());
    const int64_t increment = channel.GetIncrement();
    for (int64_t index = 0; index < present; ++index)
        gathered[index] = data[index * increment];
    return stream.WriteBytes(name, gathered.get(), static_cast<uint64_t>(samples) * sizeof(float));
}

// Reads one clip; every failure leaves nothing behind.
class CAudioDataReader
{
public:
    // A complete stream gets no reference even when the caller passes one, so nothing missing
    // there is filled in from an older clip.
    CAudioDataReader(Serialization::IReadDataStream& stream, const DSP::IAudioData* reference,
                     const CAudioDataBounds* bounds)
        : stream(stream), reference(stream.IsIncremental() ? reference : nullptr), bounds(bounds)
    {
    }

    [[nodiscard]] std::unique_ptr<CAudioData> Read();

private:
    [[nodiscard]] bool ReadHeader(CAudioData& audio);
    [[nodiscard]] bool ReadSharedBuffer(bool& hasShared);
    [[nodiscard]] bool ReadSharedChannel(CAudioData& audio, int channel, int increment,
                                         bool isSilent);
    [[nodiscard]] bool ReadPlanarChannel(CAudioData& audio, int channel, int increment,
                                         bool isSilent);
    [[nodiscard]] bool ReadSamplesEntry(const char* name, std::unique_ptr<float[]>& buffer,
                                        int64_t& floats, bool& isPresent);
    [[nodiscard]] bool TakeFloats(int64_t floats, bool isBacked);
    [[nodiscard]] const DSP::IAudioStream* GetReferenceChannel(int channel) const;

    Serialization::IReadDataStream& stream;
    const DSP::IAudioData* reference;
    const CAudioDataBounds* bounds;
    int64_t samples = 0;
    // Floats the clip may still allocate: without bounds, only zeros that no entry backs count;
    // with bounds, every buffer counts against channels x samples.
    int64_t floatsLeft = kMaxUnbackedFloats;
    // Owned here until channel 0 takes it, so a failure before that frees it with the reader.
    std::unique_ptr<float[]> shared;
    // Keeps the buffer's address after shared has been released to channel 0.
    float* sharedBase = nullptr;
    int64_t sharedLength = 0;
};

const DSP::IAudioStream* CAudioDataReader::GetReferenceChannel(int channel) const
{
    // Channels beyond the reference's count have nothing to fall back on, so an incremental stream
    // that adds channels must bring their required entries.
    if (reference == nullptr || channel >= reference->GetStreams().GetCount())
        return nullptr;
    return &reference->GetStreams().GetAt(channel);
}

bool CAudioDataReader::TakeFloats(int64_t floats, bool isBacked)
{
    // Backed floats come from an entry or the reference clip; without bounds they cost nothing.
    // Otherwise the budget shrinks with each buffer: with bounds, 2 channels of 1000 samples start
    // at 2000, and a buffer of 1500 leaves 500 for the rest.
    if (isBacked && bounds == nullptr)
        return true;
    if (floats < 0 || floats > floatsLeft)
        return false;
    floatsLeft -= floats;
    return true;
}

bool CAudioDataReader::ReadSamplesEntry(const char* name, std::unique_ptr<float[]>& buffer,
                                        int64_t& floats, bool& isPresent)
{
    uint64_t byteCount = 0;
    // The call with a null buffer only asks for the size. A missing entry is no error here, as
    // isPresent lets the caller fall back to the reference.
    isPresent = stream.ReadBytesInto(name, nullptr, byteCount);
    floats = 0;
    if (!isPresent)
        return true;
    // The block is already held by the stream, so its own size may size the copy.
    const uint64_t capacityFloats = (byteCount + sizeof(float) - 1) / sizeof(float);
    // The cap keeps the cast to a signed count and the multiplication back to bytes within 64
    // bits.
    if (capacityFloats > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / 4) ||
        !TakeFloats(static_cast<int64_t>(capacityFloats), true))
        return false;
    buffer = std::make_unique<float[]>(static_cast<size_t>(std::max<uint64_t>(capacityFloats, 1)));
    uint64_t size = capacityFloats * sizeof(float);
    if (!stream.ReadBytesInto(name, buffer.get(), size) || size != byteCount)
        return false;
    // Rounded down, while the capacity was rounded up: 10 bytes need room for 3 floats but hold
    // only 2 whole ones.
    floats = static_cast<int64_t>(byteCount / sizeof(float));
    return true;
}

bool CAudioDataReader::ReadHeader(CAudioData& audio)
{
    const DSP::IAudioData* r = reference;
    // The reference's values are the defaults, so an incremental stream may name only what
    // changed; without a reference all three entries are required.
    int32_t channels = r != nullptr ? r->GetStreams().GetCount() : 0;
    int64_t samplesCount = r != nullptr ? r->GetSamplesCount() : 0;
    double rate = r != nullptr ? r->GetSampleRate() : 0.0;
    if (!stream.ReadInt32("channelsCount", channels) && r == nullptr)
        return false;
    if (!stream.ReadInt64("samplesCount", samplesCount) && r == nullptr)
        return false;
    if (!stream.ReadDouble("sampleRate", rate) && r == nullptr)
        return false;
    // Later code relies on these limits: the sample count fits an int, and channels x samples
    // stays far inside 64 bits (1024 x 2^31 is 2^41). A rate of 0 is accepted.
    if (channels < 0 || channels > kMaxStoredChannels || samplesCount < 0 ||
        samplesCount > kMaxStoredChannelSamples || !std::isfinite(rate) || rate < 0.0)
        return false;
    if (bounds != nullptr)
    {
        if (channels > bounds->maxChannels || samplesCount > bounds->maxSamples)
            return false;
        // With bounds the budget is the clip's own size, so strides or buffers that ask for more
        // than channels x samples are refused.
        floatsLeft = int64_t{channels} * samplesCount;
    }
    samples = samplesCount;
    audio.SetSampleRate(rate);
    audio.SetSamplesCount(samplesCount);
    audio.SetChannelsCount(channels);
    return true;
}

// A true result with hasShared false is no failure: it sends Read to the planar path.
bool CAudioDataReader::ReadSharedBuffer(bool& hasShared)
{
    const DSP::IAudioData* r = reference;
    int64_t referenceLength = 0;
    const float* referenceBase =
        r != nullptr ? DSP::GetInterleavedBuffer(r->GetStreams(), &referenceLength) : nullptr;
    bool isSilent = r != nullptr && AreAllSilent(r->GetStreams());
    (void)stream.ReadBool("silent", isSilent);
    hasShared = false;
    if (isSilent)
    {
        // A silent clip stores only its length, and the zeros are made here. That length has no
        // data behind it, so it is charged to the budget as unbacked.
        int64_t length = referenceLength;
        if (!stream.ReadInt64("interleavedDataLength", length) && referenceBase == nullptr)
            return false;
        if (length < 1 || !TakeFloats(length, false))
            return false;
        shared = std::make_unique<float[]>(static_cast<size_t>(length));
        sharedBase = shared.get();
        sharedLength = length;
        hasShared = true;
        return true;
    }
    bool isPresent = false;
    if (!ReadSamplesEntry("samples", shared, sharedLength, isPresent))
        return false;
    if (!isPresent)
    {
        // Without an entry the reference's samples are copied, so the new clip does not depend on
        // the reference staying alive.
        if (referenceBase == nullptr || referenceLength < 1 || !TakeFloats(referenceLength, true))
            return false;
        shared = std::make_unique<float[]>(static_cast<size_t>(referenceLength));
        std::memcpy(shared.get(), referenceBase, static_cast<size_t>(referenceLength) * 4);
        sharedLength = referenceLength;
    }
    // An entry shorter than one float leaves the channels to be read as planar channels.
    hasShared = sharedLength >= 1;
    if (!hasShared)
        shared.reset();
    sharedBase = shared.get();
    return true;
}

bool CAudioDataReader::ReadSharedChannel(CAudioData& audio, int channel, int increment,
                                         bool isSilent)
{
    const DSP::IAudioStream* r = GetReferenceChannel(channel);
    int32_t offset = -1;
    if (!stream.ReadInt32(ChannelEntry(channel, "Offset").c_str(), offset))
    {
        if (r == nullptr)
            return false;
        offset = DSP::GetInterleavedOffset(reference->GetStreams(), channel);
    }
    // Every sample the channel will reach must lie inside the shared buffer.
    const int64_t last = static_cast<int64_t>(offset) + int64_t{increment} * (samples - 1);
    // samples and increment are both at least 1 here, so the last index is the largest. In stereo
    // with increment 2, offset 1 and 1000 samples it is 1 + 2 x 999 = 1999, which needs a buffer
    // of 2000 floats.
    if (offset < 0 || last >= sharedLength)
        return false;
    // Channel 0 owns the shared buffer; the others view it.
    const bool isOwner = channel == 0;
    // After channel 0 shared is empty and the buffer belongs to the clip, so the later channels go
    // through sharedBase.
    float* data = isOwner ? shared.release() : sharedBase;
    audio.SetChannel(channel, data, static_cast<int>(samples), offset, increment, isOwner,
                     isSilent);
    return true;
}

bool CAudioDataReader::ReadPlanarChannel(CAudioData& audio, int channel, int increment,
                                         bool isSilent)
{
    const int64_t size = int64_t{increment} * samples;
    if (size == 0)
    {
        audio.SetChannel(channel, nullptr, static_cast<int>(samples), 0, increment, false,
                         isSilent);
        return true;
    }
    std::unique_ptr<float[]> buffer;
    if (isSilent)
    {
        if (!TakeFloats(size, false))
            return false;
        buffer = std::make_unique<float[]>(static_cast<size_t>(size));
    }
    else
    {
        int64_t floats = 0;
        bool isPresent = false;
        if (!ReadSamplesEntry(ChannelEntry(channel, "Samples").c_str(), buffer, floats, isPresent))
            return false;
        // The entry must match exactly: 100 samples at increment 3 need 300 floats, no more and no
        // fewer.
        if (isPresent && floats != size)
            return false;
        if (!isPresent)
        {
            const DSP::IAudioStream* r = GetReferenceChannel(channel);
            if (r == nullptr || r->GetData() == nullptr || r->GetSamplesCount() < samples ||
                !TakeFloats(size, true))
                return false;
            buffer = std::make_unique<float[]>(static_cast<size_t>(size));
            const float* source = r->GetData();
            // Source and result may have different strides: going from increment 2 to 1,
            // source[10] lands in buffer[5]. With a wider stride the floats between samples stay
            // zero.
            for (int64_t index = 0; index < samples; ++index)
                buffer[index * increment] = source[index * r->GetIncrement()];
        }
    }
    audio.SetChannel(channel, buffer.release(), static_cast<int>(samples), 0, increment, true,
                     isSilent);
    return true;
}

std::unique_ptr<CAudioData> CAudioDataReader::Read()
{
    auto audio = std::make_unique<CAudioData>();
    if (!ReadHeader(*audio))
        return nullptr;
    // An empty clip is complete after the header; it keeps its rate and counts, and no channel
    // entry is read.
    if (audio->GetChannelsCount() == 0 || samples == 0)
        return audio;
    const DSP::IAudioData* r = reference;
    bool isInterleaved = r != nullptr && DSP::GetInterleavedBuffer(r->GetStreams()) != nullptr;
    if (!stream.ReadBool("interleaved", isInterleaved) && r == nullptr)
        return nullptr;
    bool hasShared = false;
    if (isInterleaved && !ReadSharedBuffer(hasShared))
        return nullptr;
    for (int channel = 0; channel < audio->GetChannelsCount(); ++channel)
    {
        // A missing flag or increment comes from the reference channel. Without one, a missing
        // flag means not silent, but a missing increment fails the clip.
        const DSP::IAudioStream* referenceChannel = GetReferenceChannel(channel);
        bool isSilent = referenceChannel != nullptr && referenceChannel->IsSilent();
        (void)stream.ReadBool(ChannelEntry(channel, "Silent").c_str(), isSilent);
        int32_t increment = 0;
        if (!stream.ReadInt32(ChannelEntry(channel, "Increment").c_str(), increment))
        {
            if (referenceChannel == nullptr)
                return nullptr;
            increment = referenceChannel->GetIncrement();
        }
        // A stride below 1 would make every sample the same float or walk backwards.
        if (increment < 1)
            return nullptr;
        const bool isRead = hasShared ? ReadSharedChannel(*audio, channel, increment, isSilent)
                                      : ReadPlanarChannel(*audio, channel, increment, isSilent);
        if (!isRead)
            return nullptr;
    }
    return audio;
}

} // namespace

bool WriteAudioData(Serialization::IWriteDataStream& stream, const DSP::IAudioData& audio)
{
    const DSP::IConstAudioStreams& streams = audio.GetStreams();
    const int channels = streams.GetCount();
    const int64_t samples = audio.GetSamplesCount();
    int64_t length = 0;
    const float* base = DSP::GetInterleavedBuffer(streams, &length);
    const bool isInterleaved = base != nullptr;
    // Only an interleaved clip is marked silent as a whole; a planar one is marked channel by
    // channel below.
    const bool isSilent = isInterleaved && AreAllSilent(streams);
    // The &= chain keeps writing after a failed entry, so one failure does not hold back the rest
    // but still makes the result false.
    bool isWritten = stream.WriteInt32("channelsCount", channels);
    isWritten &= stream.WriteInt64("samplesCount", samples);
    isWritten &= stream.WriteDouble("sampleRate", audio.GetSampleRate());
    isWritten &= stream.WriteBool("interleaved", isInterleaved);
    if (isInterleaved)
    {
        isWritten &= stream.WriteBool("silent", isSilent);
        if (isSilent)
            isWritten &= stream.WriteInt64("interleavedDataLength", length);
        else
            isWritten &=
                stream.WriteBytes("samples", base, static_cast<uint64_t>(length) * sizeof(float));
    }
    for (int channel = 0; channel < channels; ++channel)
    {
        const DSP::IAudioStream& channelStream = streams.GetAt(channel);
        isWritten &=
            stream.WriteBool(ChannelEntry(channel, "Silent").c_str(), channelStream.IsSilent());
        // Planar samples are packed by WritePlanarSamples, so the stored increment is 1 whatever
        // the channel's stride in memory.
        const int32_t increment = isInterleaved ? channelStream.GetIncrement() : 1;
        isWritten &= stream.WriteInt32(ChannelEntry(channel, "Increment").c_str(), increment);
        // Interleaved channels store where they start in the shared buffer, planar ones their
        // samples. A silent planar channel stores neither; the reader makes its zeros from the
        // count and increment.
        if (isInterleaved)
            isWritten &= stream.WriteInt32(ChannelEntry(channel, "Offset").c_str(),
                                           DSP::GetInterleavedOffset(streams, channel));
        else if (!channelStream.IsSilent())
            isWritten &= WritePlanarSamples(stream, ChannelEntry(channel, "Samples").c_str(),
                                            channelStream, samples);
    }
    return isWritten;
}

CAudioData* ReadAudioData(Serialization::IReadDataStream& stream, const DSP::IAudioData* reference,
                          const CAudioDataBounds* bounds)
{
    CAudioDataReader reader(stream, reference, bounds);
    return reader.Read().release();
}

} // namespace Mirren::Audio
