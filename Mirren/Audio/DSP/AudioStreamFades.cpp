// Gain ramps over streams: fades of one vector and cross-fades between two. The gain is a float
// that moves by a fixed step per sample and is held to [0, 1], so a ramp ends exactly at 0 or 1
// and the caller learns from the result whether it is still under way.
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Math/Function.h"

#include <algorithm>
#include <cstddef>

namespace Mirren::Audio::DSP
{
namespace
{

using AudioStreamDetail::CSourceView;
using AudioStreamDetail::FlushDenormal;
using AudioStreamDetail::Read;
using AudioStreamDetail::ReadChannel;

// A gain that is not a number counts as 0: a ramp must never spread NaN into the audio.
[[nodiscard]] float ClampGain(float gain) noexcept
{
    if (gain >= 1.0f)
        return 1.0f;
    if (!(gain > 0.0f))
        return 0.0f;
    return gain;
}

[[nodiscard]] bool IsRamping(float gain) noexcept
{
    return gain != 0.0f && gain != 1.0f;
}

[[nodiscard]] float ApplyCurve(const Math::IFunction* curve, float gain) noexcept
{
    if (curve == nullptr)
        return gain;
    return FlushDenormal(static_cast<float>(curve->Evaluate(static_cast<double>(gain))));
}

// RT: one channel of a fade; sample k of the walk is index first + k x direction of both
// streams. Returns the final gain.
float FadeChannel(CSourceView source, std::ptrdiff_t sourceFirst, float* target, int ti,
                  std::ptrdiff_t targetFirst, int direction, int n, float gain, float step,
                  const Math::IFunction* curve) noexcept
{
    const std::ptrdiff_t si = source.increment;
    for (int k = 0; k < n; ++k)
    {
        const std::ptrdiff_t walked = static_cast<std::ptrdiff_t>(k) * direction;
        const float factor = ApplyCurve(curve, gain);
        const float sample = source.data[(sourceFirst + walked) * si];
        target[(targetFirst + walked) * ti] = FlushDenormal(factor * sample);
        gain = ClampGain(gain + step);
    }
    return gain;
}

bool FadeStreams(const IConstAudioStreams& source, IAudioStreams& target, int n, float& gain,
                 float step, const Math::IFunction* curve, bool backwards) noexcept
{
    gain = ClampGain(gain);
    float finalGain = gain;
    for (int index = 0; index < target.GetCount(); ++index)
    {
        IAudioStream& targetStream = target.GetAt(index);
        const CSourceView view = ReadChannel(source, index);
        const int targetCount = targetStream.GetSamplesCount();
        const int walked = backwards ? std::min(n, targetCount) : n;
        const int ti = targetStream.GetIncrement();
        float* data = targetStream.GetData();
        if (data == nullptr || walked < 1)
            continue;
        std::ptrdiff_t sourceFirst = 0;
        std::ptrdiff_t targetFirst = 0;
        if (backwards)
        {
            const int sourceCount = index < source.GetCount()
                                        ? source.GetAt(index).GetSamplesCount()
                                        : walked;
            // A source shorter than the walk would be read before its start: it reads as zeros.
            const bool sourceLongEnough = sourceCount >= walked;
            sourceFirst = sourceLongEnough && view.increment != 0 ? sourceCount - 1 : 0;
            targetFirst = targetCount - 1;
            finalGain = FadeChannel(sourceLongEnough ? view : AudioStreamDetail::ReadZeros(),
                                    sourceFirst, data, ti, targetFirst, -1, walked, gain, step,
                                    curve);
        }
        else
        {
            finalGain = FadeChannel(view, 0, data, ti, 0, 1, walked, gain, step, curve);
        }
    }
    gain = finalGain;
    return IsRamping(finalGain);
}

// RT: one channel of a cross-fade. Returns the final gain.
float CrossfadeChannel(CSourceView a, CSourceView b, float* target, int ti, int n, float gain,
                       float step) noexcept
{
    const std::ptrdiff_t ai = a.increment;
    const std::ptrdiff_t bi = b.increment;
    const std::ptrdiff_t stride = ti;
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            const float first = a.data[(k + j) * ai];
            const float second = b.data[(k + j) * bi];
            target[(k + j) * stride] = FlushDenormal(first + gain * (second - first));
            gain = ClampGain(gain + step);
        }
    }
    for (; k < n; ++k)
    {
        const float first = a.data[k * ai];
        const float second = b.data[k * bi];
        target[k * stride] = FlushDenormal(first + gain * (second - first));
        gain = ClampGain(gain + step);
    }
    return gain;
}

} // namespace

bool FadeAudioStreams(const IConstAudioStreams& source, IAudioStreams& target, int n,
                      float& gain, float step, const Math::IFunction* curve) noexcept
{
    return FadeStreams(source, target, n, gain, step, curve, false);
}

bool FadeAudioStreamsBackwards(const IConstAudioStreams& source, IAudioStreams& target, int n,
                               float& gain, float step, const Math::IFunction* curve) noexcept
{
    return FadeStreams(source, target, n, gain, step, curve, true);
}

bool CrossfadeAudioStream(const IAudioStream& a, const IAudioStream& b, IAudioStream& target,
                          int n, float& gain, float step) noexcept
{
    const CSourceView first = Read(a);
    const CSourceView second = Read(b);
    gain = ClampGain(gain);
    float* data = n < 1 ? nullptr : target.GetData();
    if (data != nullptr)
        gain = CrossfadeChannel(first, second, data, target.GetIncrement(), n, gain, step);
    return IsRamping(gain);
}

bool CrossfadeAudioStreams(const IConstAudioStreams& a, const IConstAudioStreams& b,
                           IAudioStreams& target, int n, float& gain, float step,
                           int maximumChannels) noexcept
{
    int channels = target.GetCount();
    if (maximumChannels >= 0)
        channels = std::min(channels, maximumChannels);
    gain = ClampGain(gain);
    float finalGain = gain;
    for (int index = 0; index < channels; ++index)
    {
        IAudioStream& targetStream = target.GetAt(index);
        float* data = n < 1 ? nullptr : targetStream.GetData();
        if (data == nullptr)
            continue;
        finalGain = CrossfadeChannel(ReadChannel(a, index), ReadChannel(b, index), data,
                                     targetStream.GetIncrement(), n, gain, step);
    }
    gain = finalGain;
    return IsRamping(finalGain);
}

} // namespace Mirren::Audio::DSP
