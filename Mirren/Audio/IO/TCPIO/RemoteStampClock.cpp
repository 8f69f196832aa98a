// The least difference between a remote sender's stamps and their arrival here, drifting slowly.
#include "Mirren/Audio/IO/TCPIO/RemoteStampClock.h"

#include <algorithm>
#include <limits>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// A peer's stamps may lie anywhere in 64 bits: the differences between them saturate rather
// than wrap.
int64_t Sum(int64_t a, int64_t b) noexcept
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

int64_t Difference(int64_t a, int64_t b) noexcept
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return difference;
}

} // namespace

bool CRemoteStampClock::Place(int64_t senderCount, int64_t arrivalCount, int64_t transitCounts,
                              int64_t& placedCount, int64_t audioCounts,
                              int64_t tailCounts) noexcept
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(arrivalCount, senderCount, &difference))
        return false;
    if (!hasLeast || difference < least)
    {
        least = difference;
        leastAt = arrivalCount;
        hasLeast = true;
    }
    else
    {
        // The least lets go of its past at the drift allowance, never past what arrives now.
        const double elapsed =
            std::max(static_cast<double>(arrivalCount) - static_cast<double>(leastAt), 0.0);
        const double allowed = static_cast<double>(least) + elapsed * kDriftAllowance;
        if (allowed >= static_cast<double>(difference))
        {
            least = difference;
            leastAt = arrivalCount;
        }
        else if (const auto letGo = static_cast<int64_t>(allowed); letGo > least)
        {
            least = letGo;
            leastAt = arrivalCount;
        }
    }
    // What the sender's stamps moved on by beyond the block's audio: the blocks it left out
    // before it (unknown, and taken as none, where the block's length is).
    const int64_t end = Sum(senderCount, std::max<int64_t>(tailCounts, 0));
    const int64_t leftOut = hasLastEnd && audioCounts >= 0
                                ? Difference(Difference(end, lastEnd), audioCounts)
                                : 0;
    lastEnd = end;
    hasLastEnd = true;
    LearnLink(difference, arrivalCount, audioCounts, leftOut);
    // A peer's stamps far apart may carry the sum past what 64 bits hold: such a stamp places
    // nothing.
    int64_t placed = 0;
    return !__builtin_add_overflow(senderCount, least, &placed) &&
           !__builtin_sub_overflow(placed, std::max<int64_t>(transitCounts, 0), &placedCount);
}

void CRemoteStampClock::LearnLink(int64_t difference, int64_t arrivalCount,
                                  int64_t audioCounts, int64_t leftOutCounts) noexcept
{
    const int64_t before = playout;
    const int64_t risenBefore = risen;
    // Never quicker than the least, and lowered at once by a quicker block.
    playout = std::max(std::min(playout, difference), least);
    const int64_t number = arrivalCount / kSpanCounts;
    const int slot = static_cast<int>(((number % (kSteadySpans + 1)) + kSteadySpans + 1) %
                                      (kSteadySpans + 1));
    if (!hasSpan[slot] || spanNumber[slot] != number)
    {
        // The span before this one has ended: the ones before it are judged once.
        hasSpan[slot] = true;
        spanNumber[slot] = number;
        spanLeast[slot] = difference;
        spanAudio[slot] = audioCounts;
        spanLeftOut[slot] = leftOutCounts;
        int64_t lowest = 0;
        int64_t highest = 0;
        int64_t audio = 0;
        // Summed, the jitter of the stamps between the blocks cancels: what is left is what the
        // sender left out.
        int64_t leftOut = 0;
        int steady = 0;
        for (int back = 1; back <= kSteadySpans; ++back)
        {
            const int other = static_cast<int>(((number - back) % (kSteadySpans + 1) +
                                                kSteadySpans + 1) %
                                               (kSteadySpans + 1));
            if (!hasSpan[other] || spanNumber[other] != number - back)
                break;
            lowest = steady == 0 ? spanLeast[other] : std::min(lowest, spanLeast[other]);
            highest = steady == 0 ? spanLeast[other] : std::max(highest, spanLeast[other]);
            audio = audio < 0 || spanAudio[other] < 0 ? -1 : Sum(audio, spanAudio[other]);
            leftOut = Sum(leftOut, spanLeftOut[other]);
            ++steady;
        }
        const bool isFullRate =
            audio < 0 || static_cast<double>(audio) >= kSteadyAudio * kSteadySpans * kSpanCounts;
        if (steady == kSteadySpans && Difference(highest, lowest) <= kSteadyCounts &&
            Difference(lowest, playout) >= kLeastRiseCounts && isFullRate &&
            leftOut <= kLeftOutCounts)
        {
            risen = Sum(risen, Difference(lowest, playout));
            playout = lowest;
        }
    }
    else
    {
        spanLeast[slot] = std::min(spanLeast[slot], difference);
        spanAudio[slot] =
            spanAudio[slot] < 0 || audioCounts < 0 ? -1 : Sum(spanAudio[slot], audioCounts);
        spanLeftOut[slot] = Sum(spanLeftOut[slot], leftOutCounts);
    }
    playout = std::min(playout, difference);
    lateCounts = Difference(difference, playout);
    // A reference that fell makes every block before this one that much later than it was
    // judged (a burst that drains a queue: each block quicker than the last).
    const int64_t expected = Sum(before, Difference(risen, risenBefore));
    if (hasPlayout && playout < expected)
        fallen = Sum(fallen, Difference(expected, playout));
    hasPlayout = true;
}

int64_t CRemoteStampClock::TakeFall() noexcept
{
    const int64_t fall = fallen;
    fallen = 0;
    return fall;
}

int64_t CRemoteStampClock::TakeRise() noexcept
{
    const int64_t rise = risen;
    risen = 0;
    return rise;
}

} // namespace Mirren::Audio::IO::TCPIO
