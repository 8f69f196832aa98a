// How the stream functions read a stream: a silent stream, a missing channel and a null buffer
// all read as one shared zero, so that no function has to test for them sample by sample.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"

#include <bit>
#include <cstdint>
#include <typeinfo>

namespace Mirren::Audio::DSP::AudioStreamDetail
{

// Where the samples of a source are read: data[k x increment].
struct CSourceView
{
    const float* data;
    int increment;
};

inline constexpr float kZeroSample = 0.0f;

[[nodiscard]] inline CSourceView ReadZeros() noexcept
{
    return {&kZeroSample, 0};
}

// RT: the read view of a stream whose flag the caller has already tested; zeros when it has no
// buffer. Stream is IAudioStream, or the work stream read inline.
template<class Stream>
[[nodiscard]] inline CSourceView ReadBuffer(const Stream& stream) noexcept
{
    const float* data = stream.GetData();
    if (data == nullptr)
        return ReadZeros();
    return {data, stream.GetIncrement()};
}

// RT: the read view of a stream, zeros when it is silent or has no buffer. A work stream is
// read through its own type: one type test instead of three calls through the interface, and
// the same steps.
[[nodiscard]] inline CSourceView Read(const IAudioStream& stream) noexcept
{
    if (const CDynamicAudioStream* work = AsDynamicAudioStream(stream))
        return work->IsSilent() ? ReadZeros() : ReadBuffer(*work);
    return stream.IsSilent() ? ReadZeros() : ReadBuffer(stream);
}

// RT: channel index of a vector, or zeros when the vector has no such channel.
[[nodiscard]] inline CSourceView ReadChannel(const IConstAudioStreams& streams, int index) noexcept
{
    if (index < 0 || index >= streams.GetCount())
        return ReadZeros();
    return Read(streams.GetAt(index));
}

// RT: a chain's input view as its own type, whose entries are then read without calls through
// the vector's interface; null for a vector of another kind. The test compares type
// information by address, as AsDynamicAudioStream does.
[[nodiscard]] inline const CConstAudioStreamsView*
AsStreamsView(const IConstAudioStreams& streams) noexcept
{
    if (&typeid(streams) != &typeid(CConstAudioStreamsView))
        return nullptr;
    return static_cast<const CConstAudioStreamsView*>(dynamic_cast<const void*>(&streams));
}

// RT: a chain's output view as its own type, else null.
[[nodiscard]] inline CAudioStreamsView* AsStreamsView(IAudioStreams& streams) noexcept
{
    if (&typeid(streams) != &typeid(CAudioStreamsView))
        return nullptr;
    return static_cast<CAudioStreamsView*>(dynamic_cast<void*>(&streams));
}

// RT: zeros and subnormals become +0, so that no stored result slows later arithmetic down.
[[nodiscard]] inline float FlushDenormal(float value) noexcept
{
    constexpr uint32_t kExponentMask = 0x7F800000u;
    return (std::bit_cast<uint32_t>(value) & kExponentMask) == 0 ? 0.0f : value;
}

} // namespace Mirren::Audio::DSP::AudioStreamDetail
