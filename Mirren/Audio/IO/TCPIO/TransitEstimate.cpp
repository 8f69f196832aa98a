// Half the receiver's round trip, shortened by the sender's only as far as the transport allows.
#include "Mirren/Audio/IO/TCPIO/TransitEstimate.h"

#include <algorithm>

namespace Mirren::Audio::IO::TCPIO
{

double CTransitEstimate::GetTransitMs() const noexcept
{
    if (ownMs < 0.0)
        return -1.0;
    const double roundTrip = peerMs >= 0.0 ? std::min(ownMs, std::max(peerMs, transportMs)) : ownMs;
    return roundTrip * 0.5;
}

} // namespace Mirren::Audio::IO::TCPIO
