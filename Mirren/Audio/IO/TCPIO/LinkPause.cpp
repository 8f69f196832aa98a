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
    // A window of a few segments that carries the whole stream makes no pause of it.
    const double carriedBytesPerSecond = kProbeSegments * segmentBytes * 1000.0 / roundTripMs;
    const double shortfall = 1.0 - carriedBytesPerSecond / streamBytesPerSecond;
    if (shortfall <= 0.0)
        return 0.0;
    // Nothing new goes out while what was in flight drains, and the stream resumes a round trip
    // after the hold: two round trips without data (what the last acknowledgements take to come
    // back included); during the hold what the window carries shortens the pause in proportion.
    const double pauseMs =
        kDrainRoundTrips * roundTripMs + std::max(kProbeHoldMs, roundTripMs) * shortfall;
    return std::ceil(pauseMs / kStepMs) * kStepMs;
}

} // namespace Mirren::Audio::IO::TCPIO
