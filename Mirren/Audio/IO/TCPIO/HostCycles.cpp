// Which of a host's two instances runs first, learned from the cycles it ran on time.
#include "Mirren/Audio/IO/TCPIO/HostCycles.h"

#include <algorithm>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// In a cycle run on time, the other instance's call lies within this many blocks of the nearer
// pull: the instances' own work, which the host's block must leave room for.
constexpr double kNearerBlocks = 0.25;
// ... and the farther pull at least this many blocks away: a cycle the host did not squeeze.
constexpr double kFartherBlocks = 0.5;

} // namespace

void CHostCycles::TakePull(int64_t callCount) noexcept
{
    pullTimes[pullCount % kKeptPulls] = callCount;
    ++pullCount;
}

void CHostCycles::Learn(int64_t callCount, double blockCounts) noexcept
{
    if (callCount == lastLearnedCall || !(blockCounts > 0.0))
        return;
    int64_t before = 0;
    int64_t firstAfter = 0;
    int64_t after = 0;
    if (!FindCycle(callCount, before, firstAfter, after))
        return;
    lastLearnedCall = callCount;
    const auto sinceBefore = static_cast<double>(callCount - before);
    const auto untilAfter = static_cast<double>(firstAfter - callCount);
    if (std::min(sinceBefore, untilAfter) > kNearerBlocks * blockCounts ||
        std::max(sinceBefore, untilAfter) < kFartherBlocks * blockCounts)
        return;
    const int side = untilAfter < sinceBefore ? 1 : -1;
    vote = std::clamp(vote + side, -kMaxVotes, kMaxVotes);
}

void CHostCycles::ForgetOrder() noexcept
{
    vote = 0;
    lastLearnedCall = -1;
}

int64_t CHostCycles::CountBlocksSince(int64_t callCount) const noexcept
{
    int64_t before = 0;
    int64_t firstAfter = 0;
    int64_t after = 0;
    if (vote == 0 || !FindCycle(callCount, before, firstAfter, after))
        return -1;
    // Run first, the sender's call belongs to the cycle of the first pull after it.
    return vote > 0 ? after - 1 : after;
}

bool CHostCycles::FindCycle(int64_t callCount, int64_t& before, int64_t& firstAfter,
                            int64_t& after) const noexcept
{
    after = 0;
    int64_t index = pullCount - 1;
    const int64_t oldest = std::max<int64_t>(pullCount - kKeptPulls, 0);
    while (index >= oldest && pullTimes[index % kKeptPulls] > callCount)
    {
        ++after;
        --index;
    }
    if (index < oldest || after == 0)
        return false;
    before = pullTimes[index % kKeptPulls];
    firstAfter = pullTimes[(index + 1) % kKeptPulls];
    return true;
}

} // namespace Mirren::Audio::IO::TCPIO
