// The rule by which a sender leaves a probing congestion control on a path that grew longer.
#include "Mirren/Audio/IO/TCPIO/CongestionSwitch.h"

#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

bool CCongestionSwitch::IsDue(const std::string& congestionControl, double pathRoundTripMs,
                              double leastRoundTripMs) noexcept
{
    // Every version of BBR probes its round trip and sizes its window by the least of it.
    if (congestionControl.compare(0, 3, "bbr") != 0)
        return false;
    if (!(leastRoundTripMs > 0.0) || !std::isfinite(pathRoundTripMs))
        return false;
    return pathRoundTripMs > kLeastRoundTrips * leastRoundTripMs &&
           pathRoundTripMs - leastRoundTripMs > kLeastRiseMs;
}

} // namespace Mirren::Audio::IO::TCPIO
