// The pause a probing congestion control makes in a stream it cannot carry with a few segments.
#include "Mirren/Audio/IO/TCPIO/LinkPause.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

double CLinkPause::ExpectPauseMs(const std::string& congestionControl, int segmentBytes,
                                 double roundTripMs, double streamBytesPerSecond) noexcept
{
    // Every version of BBR probes its round trip so.
    if (congestionControl.compare(0, 3, "bbr") != 0)
        return 0.0;
    if (!(segmentBytes > 0 && roundTripMs > 0.0 && streamBytesPerSecond > 0.0) ||
        !std::isfinite(roundTripMs) || !std::isfinite(streamBytesPerSecond))
        return 0.0;
    // A round trip to drain what was in flight, then the hold; what the probing window still
    // carries meanwhile shortens the pause in proportion.
    const double probeMs = roundTripMs + std::max(kProbeHoldMs, roundTripMs);
    const double carriedBytesPerSecond = kProbeSegments * segmentBytes * 1000.0 / roundTripMs;
    const double shortfall = std::max(1.0 - carriedBytesPerSecond / streamBytesPerSecond, 0.0);
    const double pauseMs = probeMs * shortfall;
    return pauseMs > 0.0 ? std::ceil(pauseMs / kStepMs) * kStepMs : 0.0;
}

} // namespace Mirren::Audio::IO::TCPIO
