// The sender's rule for leaving a block out, read from its connection's backlog.
#include "Mirren/Audio/IO/TCPIO/LinkBehind.h"

#include <algorithm>
#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

constexpr double kMsPerSecond = 1000.0;

} // namespace

bool IsLinkBehind(const CStreamBacklog& backlog, const CLinkFigures& figures, int64_t now) noexcept
{
    const int64_t owed = figures.owedBytes;
    if (owed <= 0)
        return false;
    const auto toCounts = [&](double ms)
    {
        return static_cast<int64_t>(ms / kMsPerSecond *
                                    static_cast<double>(backlog.GetCountsPerSecond()));
    };
    // What a block may be held back by on this side: a round trip and the pause the link is
    // expected to make, and the send queue's length.
    const int64_t allowed = toCounts(figures.roundTripMs + figures.linkPauseMs + figures.queueMs);
    // A pause the link is expected to make lowers the rate the peer acknowledges at for a while,
    // though the link is not slow: until the oldest byte owed has waited longer than a round trip
    // and that pause, the rate says nothing of the link.
    const int64_t age = backlog.GetAge(owed, now);
    if (figures.linkPauseMs > 0.0 && age <= toCounts(figures.roundTripMs + figures.linkPauseMs))
        return false;
    // What waits unsent within the room the segments in flight leave empty goes, packed full, in
    // the segments the peer's next acknowledgements free: a window that counts segments carries
    // it in the round trip the stream's half-empty ones take now. A congestion window a few
    // segments short of a longer path's round trip (CUBIC's, when the path's growth ended its
    // slow start) holds a stream of blocks a little longer than a segment back that way though
    // the link takes it all; leaving blocks out there kept the segments half empty and the window
    // short, and every stretch left out came back a round trip later as one in which the peer
    // acknowledged nothing and the window stayed full, for seconds. Only what lies beyond waits
    // on the link.
    const int64_t inFlight = std::max<int64_t>(owed - figures.unsentBytes, 0);
    const int64_t packedRoom =
        std::max<int64_t>(figures.segmentsInFlight * figures.segmentBytes - inFlight, 0);
    const int64_t waiting = figures.unsentBytes - packedRoom;
    // What waits at the rate the peer takes the stream: a block written now waits that long
    // before it leaves, on top of the path's own delay and queue. Only once the oldest of it has
    // waited as long: frames written together after this side was held up wait unsent a moment on
    // a link that takes them all.
    if (waiting > 0 && figures.receiverLatencyMs > 0.0)
    {
        const int64_t unsentWait = backlog.GetExpectedWait(waiting);
        const double roomMs = std::max(figures.receiverLatencyMs - figures.roundTripMs / 2.0 -
                                           figures.linkPauseMs,
                                       0.0);
        const int64_t unsentAllowed = toCounts(figures.linkPauseMs + kUnsentShare * roomMs);
        if (unsentWait >= 0 && unsentWait > unsentAllowed &&
            backlog.GetAge(waiting, now) > unsentAllowed)
            return true;
    }
    const int64_t expected = backlog.GetExpectedWait(owed);
    // The link's rate is not known yet, or still growing (a slow start): only bytes owed for
    // longer than that tell that it has fallen behind.
    if (expected < 0)
        return age > allowed;
    // The block's wait in the queue since the host played it, and its wait on the link.
    return expected == INT64_MAX || toCounts(figures.queuedMs) + expected > allowed;
}

} // namespace Mirren::Audio::IO::TCPIO
