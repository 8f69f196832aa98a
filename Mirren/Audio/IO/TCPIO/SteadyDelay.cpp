// When a measured delay becomes the one shown.
#include "Mirren/Audio/IO/TCPIO/SteadyDelay.h"

#include <algorithm>
#include <cstdlib>

namespace Mirren::Audio::IO::TCPIO
{

void CSteadyDelay::Clear() noexcept
{
    shownSamples = -1;
    awaySamples = 0.0;
    awaySide = 0;
    keptCount = 0;
    nextKept = 0;
}

int64_t CSteadyDelay::Take(int64_t measuredSamples, int blockLength, double sampleRate) noexcept
{
    if (blockLength < 1 || !(sampleRate > 0.0) || measuredSamples < 0)
        return shownSamples;
    if (shownSamples < 0)
    {
        shownSamples = measuredSamples;
        return shownSamples;
    }
    const int64_t difference = measuredSamples - shownSamples;
    const int side = difference > 0 ? 1 : -1;
    // Within a block, or away on the other side than the move in the making: measurements that
    // swing around the shown delay say that the delay heard has not moved.
    if (std::llabs(difference) <= blockLength || side != awaySide)
    {
        awaySamples = 0.0;
        keptCount = 0;
        awaySide = 0;
        if (std::llabs(difference) <= blockLength)
            return shownSamples;
        awaySide = side;
    }
    awaySamples += blockLength;
    Keep(measuredSamples);
    if (awaySamples < kHoldSeconds * sampleRate)
        return shownSamples;
    // Every kept measurement lies more than a block away on this side: so does their middle.
    shownSamples = MiddleOfKept();
    awaySamples = 0.0;
    keptCount = 0;
    awaySide = 0;
    return shownSamples;
}

void CSteadyDelay::Keep(int64_t measuredSamples) noexcept
{
    kept[nextKept] = measuredSamples;
    nextKept = (nextKept + 1) % kKeptMeasures;
    keptCount = std::min(keptCount + 1, kKeptMeasures);
}

int64_t CSteadyDelay::MiddleOfKept() const noexcept
{
    // The kept ones are the newest keptCount in the ring; their order does not matter here.
    int64_t sorted[kKeptMeasures];
    const int first = (nextKept - keptCount + kKeptMeasures) % kKeptMeasures;
    for (int index = 0; index < keptCount; ++index)
        sorted[index] = kept[(first + index) % kKeptMeasures];
    int64_t* const middle = sorted + keptCount / 2;
    std::nth_element(sorted, middle, sorted + keptCount);
    return *middle;
}

} // namespace Mirren::Audio::IO::TCPIO
