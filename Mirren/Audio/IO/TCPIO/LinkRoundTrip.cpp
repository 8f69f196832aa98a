// When the round trip a sender's pause is worked out for moves to the link's new one.
#include "Mirren/Audio/IO/TCPIO/LinkRoundTrip.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

using SliceLength = std::chrono::duration<double>;

// NaN, infinity, zero and negative figures all count as no reading, so none of them reaches the
// minimum or the window.
[[nodiscard]] bool IsReading(double ms) noexcept
{
    return std::isfinite(ms) && ms > 0.0;
}

} // namespace

void CLinkRoundTrip::Start(double roundTripMs, Clock::time_point now) noexcept
{
    // An unusable handshake figure leaves 0 here, which the first usable TakeLeast replaces.
    currentMs = IsReading(roundTripMs) ? roundTripMs : 0.0;
    leastMs = currentMs;
    sliceStart = now;
    isStarted = true;
    beforeRiseMs = -1.0;
    ClearSlices();
}

void CLinkRoundTrip::TakeLeast(double roundTripMs) noexcept
{
    if (!IsReading(roundTripMs))
        return;
    leastMs = leastMs > 0.0 ? std::min(leastMs, roundTripMs) : roundTripMs;
    // A figure already in use is not lowered here; only a later window in Take can bring it down
    // to the new least.
    if (currentMs <= 0.0)
        currentMs = leastMs;
}

void CLinkRoundTrip::ClearSlices() noexcept
{
    sliceLeast.fill(-1.0);
    sliceMost.fill(-1.0);
    slice = 0;
}

// Sorts each reading into one of four quarter-second slices and moves the figure only when all
// four are filled and agree.
void CLinkRoundTrip::Take(double smoothedMs, Clock::time_point now) noexcept
{
    if (!isStarted || !IsReading(smoothedMs))
        return;
    const SliceLength sliceLength{kWindowSeconds / kSlices};
    if (now - sliceStart >= sliceLength * kSlices)
    {
        // Readings a whole window apart (no block went meanwhile): none of the older counts.
        ClearSlices();
        sliceStart = now;
    }
    // After 0.6 s this steps twice: the skipped slice stays empty, which blocks a move until the
    // ring is filled again.
    while (now - sliceStart >= sliceLength)
    {
        slice = (slice + 1) % kSlices;
        sliceLeast[static_cast<size_t>(slice)] = -1.0;
        sliceMost[static_cast<size_t>(slice)] = -1.0;
        sliceStart += std::chrono::duration_cast<Clock::duration>(sliceLength);
    }
    // An empty slice holds -1, which would win any minimum, so the first reading replaces it.
    double& least = sliceLeast[static_cast<size_t>(slice)];
    least = least < 0.0 ? smoothedMs : std::min(least, smoothedMs);
    double& most = sliceMost[static_cast<size_t>(slice)];
    most = std::max(most, smoothedMs);
    if (std::any_of(sliceLeast.begin(), sliceLeast.end(), [](double value) { return value < 0.0; }))
        return;
    const double readLeast = *std::min_element(sliceLeast.begin(), sliceLeast.end());
    if (*std::max_element(sliceMost.begin(), sliceMost.end()) - readLeast > kLeastMoveMs)
        return;
    const double windowLeast = std::max(readLeast, leastMs);
    // From 40 ms the least must pass 90 ms, as 50 exceeds a quarter of 40; from 300 ms it must
    // differ by more than 75.
    if (std::fabs(windowLeast - currentMs) > std::max(kLeastMoveMs, kLeastMoveShare * currentMs))
    {
        // Only the latest rise can be undone by Hold; a fall clears the way back.
        beforeRiseMs = windowLeast > currentMs ? currentMs : -1.0;
        risenAt = now;
        currentMs = windowLeast;
    }
}

void CLinkRoundTrip::Hold(Clock::time_point now) noexcept
{
    if (!isStarted)
        return;
    ClearSlices();
    sliceStart = now;
    if (beforeRiseMs >= 0.0 && now - risenAt < std::chrono::duration<double>{kQueueRiseSeconds})
        currentMs = beforeRiseMs;
    // Cleared even when the rise was too old to undo, so that a second Hold cannot bring an
    // outdated figure back.
    beforeRiseMs = -1.0;
}

} // namespace Mirren::Audio::IO::TCPIO
