// Comparisons of streams and the tests on their memory layout: equality, overlap and
// interleaving.
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "Mirren/Audio/DSP/AudioStreamReading.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Mirren::Audio::DSP
{
namespace
{

using AudioStreamDetail::CSourceView;
using AudioStreamDetail::Read;

// Sample access goes through Read, so equality treats a silent or bufferless stream as zeros,
// while the overlap and interleaving tests look only at raw buffer addresses and ignore silence.
// Vector equality is built from the single-stream comparison. Both interleaving queries run the
// same layout scan, so the buffer start returned by one is the origin of the offsets returned by
// the other. Nothing here writes samples or keeps state between calls.
[[nodiscard]] bool SamplesMatch(float first, float second) noexcept
{
    // A NaN on either side matches anything, so a match is not transitive: 1 matches NaN and NaN
    // matches 2, yet 1 does not match 2.
    return first == second || std::isnan(first) || std::isnan(second);
}

// The addresses of a stream's first and last samples, lowest first.
struct CSpan
{
    uintptr_t low;
    uintptr_t high;
};

// Needs count of at least 1. Both ends are the addresses of samples, so a single sample gives low
// equal to high.
[[nodiscard]] CSpan GetSpan(const float* data, int increment, int count) noexcept
{
    // Widening before the multiplication keeps a large increment times count from overflowing int.
    // A negative increment puts the last sample below the first, hence the min and max below.
    const float* last = data + static_cast<std::ptrdiff_t>(increment) * (count - 1);
    const auto first = reinterpret_cast<uintptr_t>(data);
    const auto end = reinterpret_cast<uintptr_t>(last);
    return {std::min(first, end), std::max(first, end)};
}

// The layout of an interleaved vector: the lowest address, the frame stride and the channel
// farthest from the lowest address.
struct CInterleavedLayout
{
    const float* base = nullptr;
    int stride = 0;
    int samplesCount = 0;
    std::ptrdiff_t farthestOffset = 0;
};

// False when some channel has no buffer or lies outside the first frame.
[[nodiscard]] bool GetInterleavedLayout(const IConstAudioStreams& streams,
                                        CInterleavedLayout& layout) noexcept
{
    const int count = streams.GetCount();
    if (count < 1)
        return false;
    for (int index = 0; index < count; ++index)
    {
        const IAudioStream& stream = streams.GetAt(index);
        const float* data = stream.GetData();
        if (data == nullptr)
            return false;
        if (layout.base == nullptr || data < layout.base)
            layout.base = data;
        layout.stride = std::max(layout.stride, stream.GetIncrement());
        layout.samplesCount = std::max(layout.samplesCount, stream.GetSamplesCount());
    }
    // Offsets can only be judged once the first pass has settled the base and the stride. Stereo
    // at p and p+1 with increment 2 gives offsets 0 and 1, both below stride 2. If no increment is
    // positive, the stride stays 0 and even offset 0 is refused.
    for (int index = 0; index < count; ++index)
    {
        const std::ptrdiff_t offset = streams.GetAt(index).GetData() - layout.base;
        if (offset < 0 || offset >= layout.stride)
            return false;
        layout.farthestOffset = std::max(layout.farthestOffset, offset);
    }
    return true;
}

} // namespace

bool AudioStreamEqual(const IAudioStream& first, const IAudioStream& second, int n) noexcept
{
    const int firstCount = first.GetSamplesCount();
    const int secondCount = second.GetSamplesCount();
    if (n < 0)
        n = std::max(firstCount, secondCount);
    // With n negative, different lengths always end here: counts 3 and 5 give n = 5, and only the
    // first falls short.
    if ((firstCount < n) != (secondCount < n))
        return false;
    const CSourceView a = Read(first);
    const CSourceView b = Read(second);
    // Two silent streams also leave here, since both views point at the shared zero with increment
    // 0.
    if (a.data == b.data && a.increment == b.increment)
        return true;
    // Keeps the loop inside both streams when n exceeds their counts.
    const int compared = std::min({n, firstCount, secondCount});
    const std::ptrdiff_t ai = a.increment;
    const std::ptrdiff_t bi = b.increment;
    for (int k = 0; k < compared; ++k)
    {
        if (!SamplesMatch(a.data[k * ai], b.data[k * bi]))
            return false;
    }
    return true;
}

// A negative n is passed on as it is, so each pair of channels settles its own length. Two empty
// vectors are equal.
bool AudioStreamsEqual(const IConstAudioStreams& first, const IConstAudioStreams& second,
                       int n) noexcept
{
    if (first.GetCount() != second.GetCount())
        return false;
    for (int index = 0; index < first.GetCount(); ++index)
    {
        if (!AudioStreamEqual(first.GetAt(index), second.GetAt(index), n))
            return false;
    }
    return true;
}

bool AudioStreamsOverlap(const IAudioStream& first, const IAudioStream& second) noexcept
{
    const int firstCount = first.GetSamplesCount();
    const int secondCount = second.GetSamplesCount();
    if (firstCount < 1 || secondCount < 1)
        return false;
    if (&first == &second)
        return true;
    const float* firstData = first.GetData();
    const float* secondData = second.GetData();
    if (firstData == nullptr || secondData == nullptr)
        return false;
    const CSpan a = GetSpan(firstData, first.GetIncrement(), firstCount);
    const CSpan b = GetSpan(secondData, second.GetIncrement(), secondCount);
    // The ends are inclusive, so touching at one address counts. Ranges are compared, not
    // individual samples: interleaved channels at 0, 2, 4 and 1, 3, 5 overlap although they share
    // no sample.
    return std::min(a.high, b.high) >= std::max(a.low, b.low);
}

const float* GetInterleavedBuffer(const IConstAudioStreams& streams, int64_t* length) noexcept
{
    CInterleavedLayout layout;
    if (!GetInterleavedLayout(streams, layout))
        return nullptr;
    // The length runs from the base to the last sample of the farthest channel: stereo with 480
    // samples gives 1 + 2 x 479 + 1 = 960. It is left untouched when null is returned.
    if (length != nullptr)
    {
        *length = layout.samplesCount < 1
                      ? 0
                      : layout.farthestOffset +
                            static_cast<int64_t>(layout.stride) * (layout.samplesCount - 1) + 1;
    }
    return layout.base;
}

int GetInterleavedOffset(const IConstAudioStreams& streams, int index) noexcept
{
    if (index < 0 || index >= streams.GetCount())
        return -1;
    CInterleavedLayout layout;
    if (!GetInterleavedLayout(streams, layout))
        return -1;
    // The layout check has bounded this offset by the int stride, so the cast loses nothing.
    return static_cast<int>(streams.GetAt(index).GetData() - layout.base);
}

} // namespace Mirren::Audio::DSP
