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
    // What waits unsent at the rate the peer takes the stream: a block written now waits that
    // long before it leaves, on top of the path's own delay and queue. Only once the oldest of it
    // has waited as long: frames written together after this side was held up wait unsent a
    // moment on a link that takes them all.
    if (figures.unsentBytes > 0 && figures.receiverLatencyMs > 0.0)
    {
        const int64_t unsentWait = backlog.GetExpectedWait(figures.unsentBytes);
        const double roomMs = std::max(figures.receiverLatencyMs - figures.roundTripMs / 2.0 -
                                           figures.linkPauseMs,
                                       0.0);
        const int64_t unsentAllowed = toCounts(figures.linkPauseMs + kUnsentShare * roomMs);
        if (unsentWait >= 0 && unsentWait > unsentAllowed &&
            backlog.GetAge(figures.unsentBytes, now) > unsentAllowed)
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
