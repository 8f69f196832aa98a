// The steps of a stream copy and clear, inline: the stream functions run them for streams of
// any kind, and filters that copy work streams block after block run them on the work streams'
// own type, without a call.
#pragma once

#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Mirren::Audio::DSP
{
namespace AudioStreamDetail
{

// RT: target[k x ti] = source[k x si] for k < n; n >= 1, ti != 0.
inline void CopySamples(CSourceView source, float* target, int ti, int n) noexcept
{
    const float* data = source.data;
    const std::ptrdiff_t si = source.increment;
    if (si == 1 && ti == 1)
    {
        std::memmove(target, data, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    const std::ptrdiff_t stride = ti;
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        target[k * stride] = data[k * si];
        target[(k + 1) * stride] = data[(k + 1) * si];
        target[(k + 2) * stride] = data[(k + 2) * si];
        target[(k + 3) * stride] = data[(k + 3) * si];
    }
    for (; k < n; ++k)
        target[k * stride] = data[k * si];
}

// A stride of 0 holds one float: the operation happens once, for sample 0.
[[nodiscard]] inline int GetWrittenCount(int increment, int n) noexcept
{
    return increment == 0 ? std::min(n, 1) : n;
}

// RT: the copy for streams of either kind. With both dynamic streams (a final type) the calls
// below are direct and inline; the steps are the same, so both kinds give the same samples and
// flags. Always inline: a copy between work streams is a few loads and one memmove.
template<class Source, class Target>
[[gnu::always_inline]] inline void CopyStream(const Source& source, Target& target, int n) noexcept
{
    const bool sourceSilent = source.IsSilent();
    if (sourceSilent && n <= source.GetSamplesCount() && n == target.GetSamplesCount())
    {
        target.SetSilent(true);
        return;
    }
    if (n < 1)
        return;
    CSourceView view = ReadZeros();
    if (!sourceSilent)
    {
        const float* sourceData = source.GetData();
        if (sourceData != nullptr)
            view = {sourceData, source.GetIncrement()};
    }
    const int ti = target.GetIncrement();
    // A target that reads where the source is (the same buffer at the same stride) already
    // holds the samples; taking its writable address there only confirms it is audible.
    float* data = target.GetData();
    if (data == nullptr || (data == view.data && ti == view.increment))
        return;
    CopySamples(view, data, ti == 0 ? 1 : ti, GetWrittenCount(ti, n));
}

// RT: the clear for a stream of either kind, as CopyStream.
template<class Stream>
[[gnu::always_inline]] inline void ClearStream(Stream& stream, int n) noexcept
{
    if (n == stream.GetSamplesCount())
    {
        stream.SetSilent(true);
        return;
    }
    const int increment = stream.GetIncrement();
    ZeroSamples(stream.GetData(), GetWrittenCount(increment, n), increment);
}

} // namespace AudioStreamDetail

// RT: CopyAudioStream between two work streams, inline: the same samples and flags.
inline void CopyWorkStream(const CDynamicAudioStream& source, CDynamicAudioStream& target,
                           int n) noexcept
{
    if (&source != &target)
        AudioStreamDetail::CopyStream(source, target, n);
}

} // namespace Mirren::Audio::DSP
