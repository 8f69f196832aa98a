// The period of a sender's renewed connects, from the round trip it last measured.
#include "Mirren/Audio/IO/TCPIO/ConnectRenewal.h"

#include <algorithm>
#include <chrono>

namespace Mirren::Audio::IO::TCPIO
{

Platform::Sockets::Timeout CConnectRenewal::GetPeriod(double roundTripMs) noexcept
{
    if (!(roundTripMs > 0.0) || roundTripMs > kMostRenewedRoundTripMs)
        return Platform::Sockets::Timeout::zero();
    return std::chrono::duration_cast<Platform::Sockets::Timeout>(
        std::chrono::duration<double, std::milli>(
            std::max(kRoundTripShare * roundTripMs, kLeastRenewalMs)));
}

} // namespace Mirren::Audio::IO::TCPIO
