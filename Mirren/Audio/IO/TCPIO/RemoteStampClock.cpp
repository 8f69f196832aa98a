// The least difference between a remote sender's stamps and their arrival here, drifting slowly.
#include "Mirren/Audio/IO/TCPIO/RemoteStampClock.h"

#include <algorithm>

namespace Mirren::Audio::IO::TCPIO
{

bool CRemoteStampClock::Place(int64_t senderCount, int64_t arrivalCount, int64_t transitCounts,
                              int64_t& placedCount) noexcept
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
        else if (const auto risen = static_cast<int64_t>(allowed); risen > least)
        {
            least = risen;
            leastAt = arrivalCount;
        }
    }
    // A peer's stamps far apart may carry the sum past what 64 bits hold: such a stamp places
    // nothing.
    int64_t placed = 0;
    return !__builtin_add_overflow(senderCount, least, &placed) &&
           !__builtin_sub_overflow(placed, std::max<int64_t>(transitCounts, 0), &placedCount);
}

} // namespace Mirren::Audio::IO::TCPIO
