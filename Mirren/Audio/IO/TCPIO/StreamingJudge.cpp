// The judge's slots: each holds the time the audio that came in one twentieth of the window
// covers; a slot reused for a later twentieth starts again from nothing.
#include "Mirren/Audio/IO/TCPIO/StreamingJudge.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

void CStreamingJudge::Clear() noexcept
{
    seconds.fill(0.0);
    slotNumbers.fill(0);
    firstAudio.reset();
}

int64_t CStreamingJudge::SlotOf(Clock::time_point time) noexcept
{
    return static_cast<int64_t>(time.time_since_epoch() / kSlotLength);
}

void CStreamingJudge::Note(Clock::time_point now, double blockSeconds) noexcept
{
    if (!(blockSeconds > 0.0) || !std::isfinite(blockSeconds))
        return;
    const auto length = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::min(blockSeconds, 1.0)));
    if (!firstAudio)
    {
        seconds.fill(0.0);
        firstAudio = now;
        // The stream has lasted from where its first block's audio began.
        coveredUntil = now - std::min(length, kLongestReach);
        streamStart = coveredUntil;
    }
    const Clock::time_point from = std::max(coveredUntil, now - kLongestReach);
    const Clock::time_point until = std::min(now, from + length);
    if (until <= from)
        return;
    coveredUntil = until;
    const int64_t number = SlotOf(now);
    const auto index = static_cast<size_t>(((number % kSlots) + kSlots) % kSlots);
    if (slotNumbers[index] != number)
    {
        slotNumbers[index] = number;
        seconds[index] = 0.0;
    }
    seconds[index] += std::chrono::duration<double>(until - from).count();
}

bool CStreamingJudge::IsStreaming(Clock::time_point now) const noexcept
{
    if (!firstAudio || now - *firstAudio < kLeastSpan)
        return false;
    const int64_t newest = SlotOf(now);
    double delivered = 0.0;
    for (size_t index = 0; index < seconds.size(); ++index)
        if (slotNumbers[index] > newest - kSlots && slotNumbers[index] <= newest)
            delivered += seconds[index];
    const double lasted =
        std::chrono::duration<double>(std::min<Clock::duration>(now - streamStart, kWindow)).count();
    return delivered >= kLeastShare * lasted;
}

} // namespace Mirren::Audio::IO::TCPIO
