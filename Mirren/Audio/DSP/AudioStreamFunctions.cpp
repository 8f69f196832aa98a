// Copies, mixes, clears, silence tests and level repairs of streams. Contiguous streams take
// loops the compiler vectorises; strided ones go four samples per iteration.
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "Mirren/Audio/DSP/AudioStreamCopies.h"
#include "Mirren/Audio/DSP/AudioStreamReading.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace Mirren::Audio::DSP
{
namespace
{

using AudioStreamDetail::ClearStream;
using AudioStreamDetail::CopySamples;
using AudioStreamDetail::CopyStream;
using AudioStreamDetail::CSourceView;
using AudioStreamDetail::GetWrittenCount;
using AudioStreamDetail::Read;
using AudioStreamDetail::ReadChannel;

// RT: target[k x ti] += source[k x si] for k < n; n >= 1, ti != 0.
void AddSamples(CSourceView source, float* target, int ti, int n) noexcept
{
    // A source increment of 0 is allowed: data[k * si] then reads the same float for every k,
    // which is how a constant source is added across a whole target.
    const float* data = source.data;
    const std::ptrdiff_t si = source.increment;
    if (si == 1 && ti == 1)
    {
        for (int k = 0; k < n; ++k)
            target[k] += data[k];
        return;
    }
    const std::ptrdiff_t stride = ti;
    int k = 0;
    // With n = 10 the blocks start at k = 0 and 4, and the last loop adds samples 8 and 9.
    for (; k + 4 <= n; k += 4)
    {
        target[k * stride] += data[k * si];
        target[(k + 1) * stride] += data[(k + 1) * si];
        target[(k + 2) * stride] += data[(k + 2) * si];
        target[(k + 3) * stride] += data[(k + 3) * si];
    }
    for (; k < n; ++k)
        target[k * stride] += data[k * si];
}

// RT: CopyAudioStream, inline in the loops over vectors: work streams through their own type.
[[gnu::always_inline]] inline void CopyAnyStream(const IAudioStream& source, IAudioStream& target,
                                                 int n) noexcept
{
    // For a silent stream copied onto itself with n below its length, CopyStream would take the
    // writable address and so drop the silent flag. Returning here keeps the flag.
    if (&source == &target)
        return;
    const CDynamicAudioStream* dynamicSource = AsDynamicAudioStream(source);
    CDynamicAudioStream* dynamicTarget = AsDynamicAudioStream(target);
    // Both ends must be work streams for the direct calls; a mixed pair goes through the
    // interface, with the same steps and the same result.
    if (dynamicSource != nullptr && dynamicTarget != nullptr)
        CopyStream(*dynamicSource, *dynamicTarget, n);
    else
        CopyStream(source, target, n);
}

// RT: ClearAudioStream, inline in the loops over vectors.
[[gnu::always_inline]] inline void ClearAnyStream(IAudioStream& stream, int n) noexcept
{
    // The pointer's type selects the inline ClearAudioStream overload from the header. The
    // overload taking the interface calls this function, so passing an IAudioStream here would
    // recurse without end.
    if (CDynamicAudioStream* dynamicStream = AsDynamicAudioStream(stream))
        ClearAudioStream(*dynamicStream, n);
    else
        ClearStream(stream, n);
}

// RT: ClearAudioStreams on a vector of its own type or the interface.
template<class Streams>
void ClearAll(Streams& streams, int n) noexcept
{
    const int count = streams.GetCount();
    for (int index = 0; index < count; ++index)
        ClearAnyStream(streams.GetAt(index), n);
}

// Work streams read through their own vector: no call per stream.
struct CWorkStreamsReader
{
    // Held by reference, so the reader must not outlive the vector it wraps. GetCount and GetAt
    // give it the shape that CopyAndClearRest expects of its sources.
    const Core::TDynamicVector<CDynamicAudioStream>& streams;

    [[nodiscard]] int GetCount() const noexcept { return streams.GetCount(); }
    [[nodiscard]] const IAudioStream& GetAt(int index) const noexcept { return streams[index]; }
};

// RT: a vector of work streams as its own type, else null.
[[nodiscard]] const CDynamicAudioStreams* AsWorkStreams(const IConstAudioStreams& streams) noexcept
{
    // Only the exact type passes, not one derived from it. Type records are compared by address,
    // which is cheap; a mismatch merely sends the caller down the interface path, which yields the
    // same samples.
    if (&typeid(streams) != &typeid(CDynamicAudioStreams))
        return nullptr;
    // The cast to void yields the address of the complete object, which the test above has shown
    // to be a CDynamicAudioStreams. This also works where the interface is a virtual base, from
    // which static_cast cannot go down.
    return static_cast<const CDynamicAudioStreams*>(dynamic_cast<const void*>(&streams));
}

// RT: CopyAudioStreamsAndClearRest on vectors of their own types or the interfaces.
template<class Sources, class Targets>
void CopyAndClearRest(const Sources& source, Targets& target, int n) noexcept
{
    // With 2 sources and 5 targets, channels 0 and 1 are copied and 2 to 4 are cleared. With no
    // source, common is 0 and the second loop clears every target.
    const int targets = target.GetCount();
    const int common = std::min(source.GetCount(), targets);
    for (int index = 0; index < common; ++index)
        CopyAnyStream(source.GetAt(index), target.GetAt(index), n);
    for (int index = std::max(common, 0); index < targets; ++index)
        ClearAnyStream(target.GetAt(index), n);
}

// Works on the bits rather than by arithmetic, so zeros and NaNs change sign too. The caller must
// pass n = 1 for an increment of 0: flipping the same float an even number of times would restore
// it.
void FlipSignBits(float* data, int increment, int n) noexcept
{
    constexpr uint32_t kSignBit = 0x80000000u;
    const std::ptrdiff_t stride = increment;
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            float& sample = data[(k + j) * stride];
            sample = std::bit_cast<float>(std::bit_cast<uint32_t>(sample) ^ kSignBit);
        }
    }
    for (; k < n; ++k)
    {
        float& sample = data[k * stride];
        sample = std::bit_cast<float>(std::bit_cast<uint32_t>(sample) ^ kSignBit);
    }
}

} // namespace

void CopyAudioStream(const IAudioStream& source, IAudioStream& target, int n) noexcept
{
    CopyAnyStream(source, target, n);
}

void CopyAudioStreams(const IConstAudioStreams& source, IAudioStreams& target, int n) noexcept
{
    const int targets = target.GetCount();
    const int common = std::min(source.GetCount(), targets);
    // Without a common channel there is no last source to spread, and the index common - 1 below
    // would be -1.
    if (common < 1)
        return;
    for (int index = 0; index < common; ++index)
        CopyAnyStream(source.GetAt(index), target.GetAt(index), n);
    // If targets remain, common equals the source count, so this is the final source channel. With
    // 2 sources and 4 targets, targets 2 and 3 both receive source 1. With no targets left over,
    // the loop does not run.
    const IAudioStream& last = source.GetAt(common - 1);
    for (int index = common; index < targets; ++index)
        CopyAnyStream(last, target.GetAt(index), n);
}

void CopyAudioStreamsAndClearRest(const IConstAudioStreams& source, IAudioStreams& target,
                                  int n) noexcept
{
    // A parallel group's sums into a chain's view: both read on their own types.
    const CDynamicAudioStreams* workSource = AsWorkStreams(source);
    CAudioStreamsView* targetView = AudioStreamDetail::AsStreamsView(target);
    // The fast path needs both types to be recognised; otherwise the same template runs through
    // the interfaces.
    if (workSource != nullptr && targetView != nullptr)
        CopyAndClearRest(CWorkStreamsReader{workSource->GetVector()}, *targetView, n);
    else
        CopyAndClearRest(source, target, n);
}

void AddAudioStream(const IAudioStream& source, IAudioStream& target, int n) noexcept
{
    if (n < 1)
        return;
    // A silent source, or one without buffer, adds nothing and must not make the target
    // audible.
    const CSourceView view = Read(source);
    if (view.data == &AudioStreamDetail::kZeroSample)
        return;
    // Must be read before GetData, which clears the silent flag; afterwards every target would
    // look audible and the cheaper copy would never be chosen.
    const bool wasSilent = target.IsSilent();
    const int ti = target.GetIncrement();
    float* data = target.GetData();
    if (data == nullptr)
        return;
    // For a target of increment 0 and n = 64 this is 1, and the calls below then pass a stride of
    // 1, because CopySamples and AddSamples require a stride other than 0.
    const int written = GetWrittenCount(ti, n);
    // A silent target holds zeros (or nothing worth keeping): storing the source is the same
    // sum at the cost of a copy.
    if (wasSilent)
        CopySamples(view, data, ti == 0 ? 1 : ti, written);
    else
        AddSamples(view, data, ti == 0 ? 1 : ti, written);
}

void AddAudioStreams(const IConstAudioStreams& source, IAudioStreams& target, int n) noexcept
{
    const int common = std::min(source.GetCount(), target.GetCount());
    if (n < 1 || common < 1)
        return;
    for (int index = 0; index < common; ++index)
        AddAudioStream(source.GetAt(index), target.GetAt(index), n);
    // As in CopyAudioStreams, targets beyond the source count get the final source channel, so a
    // mono source is added to all of them.
    const IAudioStream& last = source.GetAt(common - 1);
    for (int index = common; index < target.GetCount(); ++index)
        AddAudioStream(last, target.GetAt(index), n);
}

void ClearAudioStream(IAudioStream& stream, int n) noexcept
{
    ClearAnyStream(stream, n);
}

void ClearAudioStreams(IAudioStreams& streams, int n) noexcept
{
    // A recognised view lets ClearAll be instantiated on its own type; any other vector is walked
    // through the interface to the same effect.
    if (CAudioStreamsView* view = AudioStreamDetail::AsStreamsView(streams))
        ClearAll(*view, n);
    else
        ClearAll(streams, n);
}

void SilenceAudioStream(IAudioStream& stream) noexcept
{
    const int increment = stream.GetIncrement();
    // Taking the writable address clears the silent flag, so the stream has to be marked silent
    // after the zeroing, not before. Writing the zeros here means that they are in the buffer on
    // return even if the stream defers its own clears.
    ZeroSamples(stream.GetData(), stream.GetSamplesCount(), increment);
    stream.SetSilent(true);
}

void SilenceAudioStreams(IAudioStreams& streams) noexcept
{
    for (int index = 0; index < streams.GetCount(); ++index)
        SilenceAudioStream(streams.GetAt(index));
}

bool IsAudioStreamSilent(const IAudioStream& stream, float threshold) noexcept
{
    if (stream.IsSilent())
        return true;
    const int count = stream.GetSamplesCount();
    const float* data = stream.GetData();
    if (count <= 0 || data == nullptr)
        return true;
    const std::ptrdiff_t increment = stream.GetIncrement();
    // One float stands for all samples, so one comparison decides. It is strict: a value equal to
    // threshold counts as audible here, while the loop below lets it pass as silent.
    if (increment == 0)
        return std::fabs(*data) < threshold;
    for (int k = 0; k < count; ++k)
    {
        // A NaN fails this comparison and so does not make the stream audible.
        if (std::fabs(data[k * increment]) > threshold)
            return false;
    }
    return true;
}

bool AreAudioStreamsSilent(const IConstAudioStreams& streams, float threshold) noexcept
{
    for (int index = 0; index < streams.GetCount(); ++index)
    {
        if (!IsAudioStreamSilent(streams.GetAt(index), threshold))
            return false;
    }
    return true;
}

int GetAudioStreamTailLength(const IAudioStream& stream, float threshold) noexcept
{
    const int count = stream.GetSamplesCount();
    if (stream.IsSilent() || count <= 0)
        return 0;
    const float* data = stream.GetData();
    if (data == nullptr)
        return 0;
    const std::ptrdiff_t increment = stream.GetIncrement();
    // The single value fills the whole length, so the tail is either nothing or everything.
    if (increment == 0)
        return std::fabs(*data) < threshold ? 0 : count;
    // Walking from the end stops at the first loud sample met. For 0.5, 0, 0.2, 0 and a threshold
    // of 0.1, k = 3 is quiet and k = 2 is not, so the result is 3.
    for (int k = count - 1; k >= 0; --k)
    {
        if (std::fabs(data[k * increment]) > threshold)
            return k + 1;
    }
    return 0;
}

int GetAudioStreamsTailLength(const IConstAudioStreams& streams, float threshold) noexcept
{
    int longest = 0;
    for (int index = 0; index < streams.GetCount(); ++index)
        longest = std::max(longest, GetAudioStreamTailLength(streams.GetAt(index), threshold));
    return longest;
}

void InvertAudioStreams(IAudioStreams& streams, int n) noexcept
{
    if (n < 1)
        return;
    for (int index = 0; index < streams.GetCount(); ++index)
    {
        IAudioStream& stream = streams.GetAt(index);
        // Negated zeros are still zeros, and taking the writable address would drop the flag for
        // no gain. A silent stream of another length is processed and ends up no longer marked
        // silent.
        if (stream.IsSilent() && stream.GetSamplesCount() == n)
            continue;
        const int increment = stream.GetIncrement();
        float* data = stream.GetData();
        if (data != nullptr)
            FlipSignBits(data, increment, GetWrittenCount(increment, n));
    }
}

void SanitizeAudioStreams(IAudioStreams& streams) noexcept
{
    for (int index = 0; index < streams.GetCount(); ++index)
    {
        IAudioStream& stream = streams.GetAt(index);
        // A silent stream already reads as zeros, and GetData would clear its flag, making later
        // readers process it as audible.
        if (stream.IsSilent() || stream.GetSamplesCount() < 1)
            continue;
        const int increment = stream.GetIncrement();
        float* data = stream.GetData();
        if (data == nullptr)
            continue;
        const int count = GetWrittenCount(increment, stream.GetSamplesCount());
        const std::ptrdiff_t stride = increment;
        for (int k = 0; k < count; ++k)
        {
            float& sample = data[k * stride];
            // Zeros are not normal either, so they are rewritten as well, which turns -0 into +0.
            if (!std::isnormal(sample))
                sample = 0.0f;
        }
    }
}

} // namespace Mirren::Audio::DSP
