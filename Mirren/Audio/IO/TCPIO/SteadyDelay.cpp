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
    settlingCount = 0;
    isNewStretch = false;
    isShownForNow = false;
}

int64_t CSteadyDelay::Take(int64_t measuredSamples, int blockLength, double sampleRate,
                           bool isSawing) noexcept
{
    if (blockLength < 1 || !(sampleRate > 0.0) || measuredSamples < 0)
        return shownSamples;
    const bool isSettling = settlingCount < kSettlingMeasures;
    Keep(measuredSamples);
    const int64_t middle = MiddleOfKept();
    if (shownSamples < 0)
    {
        // A measurement that saws across blocks of another length shows its first middle once
        // enough of them stand behind it: one alone may lie anywhere on the saw, and a first
        // delay shown a block off would take a move, and a restart of the host, to mend.
        if (!isSawing || keptCount >= kFirstShownMeasures)
            shownSamples = middle;
        return shownSamples;
    }
    // Later at the start of a new stretch (a re-start after a drop-out that plays later): shown
    // at once, so that nothing plays later than the delay shown. Measurements that do not saw
    // show it from the first: while fewer than kFirstLaterMeasures stand, the lower middle of
    // them is shown when it lies later, and the delay shown before comes back when it no longer
    // does (the first strayed). For good once more than half of the kept measurements, and at
    // least kFirstLaterMeasures, stand that much later. Within a stretch the delay heard does
    // not move (the buffer plays on): a measurement that strays is held as any.
    if (isNewStretch)
    {
        const int64_t before = isShownForNow ? shownBefore : shownSamples;
        const int64_t lowerMiddle = LowerMiddleOfKept();
        const bool isEnough = keptCount >= kFirstLaterMeasures;
        if (lowerMiddle - before > blockLength * 3 / 4 && (isEnough || !isSawing))
        {
            shownBefore = before;
            shownSamples = lowerMiddle;
            awaySamples = 0.0;
            awaySide = 0;
            isNewStretch = !isEnough;
            isShownForNow = !isEnough;
            return shownSamples;
        }
        shownSamples = before;
        isShownForNow = false;
        if (middle - shownSamples > blockLength * 3 / 4)
            return shownSamples;
    }
    // While the stretch's schedules settle, a later measurement is the sender's schedule found
    // earlier: the delay heard, which the figure must not fall behind. Three of the newest four
    // stand later before it is shown.
    if (isSettling && !isSawing)
    {
        const int64_t newest = LowerMiddleOfKept(kFirstLaterMeasures);
        if (newest - shownSamples > blockLength * 3 / 4)
        {
            shownSamples = newest;
            awaySamples = 0.0;
            awaySide = 0;
            return shownSamples;
        }
    }
    const int64_t difference = middle - shownSamples;
    const int side = difference > 0 ? 1 : -1;
    // Within three quarters of a block, or away on the other side than the move in the making: a
    // middle that swings around the shown delay says that the delay heard has not moved. Less
    // than a block, so that a re-start a whole block later is followed and the delay shown stays
    // within a block of the one heard; a quarter of a block (two steps of the measurement's grid)
    // less, so that the measurement's own error (its grid, late wake-ups on a busy machine) moves
    // nothing.
    if (std::llabs(difference) <= blockLength * 3 / 4)
    {
        awaySamples = 0.0;
        awaySide = 0;
        return shownSamples;
    }
    if (side != awaySide)
    {
        awaySamples = 0.0;
        awaySide = side;
    }
    awaySamples += blockLength;
    if (awaySamples < kHoldSeconds * sampleRate)
        return shownSamples;
    shownSamples = middle;
    awaySamples = 0.0;
    awaySide = 0;
    return shownSamples;
}

int64_t CSteadyDelay::Wait(int blockLength, double sampleRate) noexcept
{
    if (blockLength < 1 || !(sampleRate > 0.0) || awaySide == 0 || shownSamples < 0)
        return shownSamples;
    awaySamples += blockLength;
    if (awaySamples < kHoldSeconds * sampleRate)
        return shownSamples;
    shownSamples = MiddleOfKept();
    awaySamples = 0.0;
    awaySide = 0;
    return shownSamples;
}

void CSteadyDelay::ForgetMeasures() noexcept
{
    keptCount = 0;
    nextKept = 0;
    settlingCount = 0;
    isNewStretch = true;
}

void CSteadyDelay::Keep(int64_t measuredSamples) noexcept
{
    // A stretch is new until its measurements fill the kept ones.
    if (keptCount + 1 >= kKeptMeasures)
        isNewStretch = false;
    kept[nextKept] = measuredSamples;
    nextKept = (nextKept + 1) % kKeptMeasures;
    keptCount = std::min(keptCount + 1, kKeptMeasures);
    settlingCount = std::min(settlingCount + 1, kSettlingMeasures);
}

void CSteadyDelay::CopyKept(int64_t (&copy)[kKeptMeasures], int newestCount) const noexcept
{
    // The kept ones are the newest keptCount in the ring; their order does not matter here.
    const int count = std::min(newestCount, keptCount);
    const int first = (nextKept - count + kKeptMeasures) % kKeptMeasures;
    for (int index = 0; index < count; ++index)
        copy[index] = kept[(first + index) % kKeptMeasures];
}

int64_t CSteadyDelay::LowerMiddleOfKept(int newestCount) const noexcept
{
    const int count = std::min(newestCount, keptCount);
    int64_t sorted[kKeptMeasures];
    CopyKept(sorted, count);
    int64_t* const lower = sorted + (count - 1) / 2;
    std::nth_element(sorted, lower, sorted + count);
    return *lower;
}

int64_t CSteadyDelay::MiddleOfKept() const noexcept
{
    int64_t sorted[kKeptMeasures];
    CopyKept(sorted);
    int64_t* const upper = sorted + keptCount / 2;
    std::nth_element(sorted, upper, sorted + keptCount);
    if (keptCount % 2 != 0)
        return *upper;
    // An even count: halfway between the two in the middle, so that measurements that swing
    // evenly between two values have the value between them as their middle.
    const int64_t lower = *std::max_element(sorted, upper);
    return lower + (*upper - lower) / 2;
}

} // namespace Mirren::Audio::IO::TCPIO
