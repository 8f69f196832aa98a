// The round trip a sender's link has now, which the pause of its TCP's probe follows: a path that
// grows longer for good (a route change) makes every later probe's pause longer, though the least
// round trip of the connection stays what it was.
#pragma once

#include <array>
#include <chrono>

namespace Mirren::Audio::IO::TCPIO
{

// Starts at the round trip measured at the handshake and moves to the kernel's smoothed figure
// once the readings of the last kWindowSeconds lie within kLeastMoveMs of each other and their
// least beyond the figure by more than kLeastMoveMs and kLeastMoveShare of it, up or down; never
// below the least round trip measured. A stretch shorter than the window (a burst's queue, a
// probe), a round trip that still grows (a queue that fills) and the jitter of a steady link move
// nothing. A window counts only when every quarter of it brought a reading, and none holds a block
// the sender left out: the round trip of a link slower than the stream is its queue's, which a
// rise shortly before the link fell behind was too. Used by the sender's thread only.
class CLinkRoundTrip
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kWindowSeconds = 1.0;
    static constexpr double kLeastMoveMs = 50.0;
    static constexpr double kLeastMoveShare = 0.25;
    // A rise less than this long before a block left out goes back.
    static constexpr double kQueueRiseSeconds = 2.0;

    // A connection measured at now with roundTripMs at its handshake (0 or less: none).
    void Start(double roundTripMs, Clock::time_point now) noexcept;
    // A shorter least round trip measured since (a Ping's): the figure never falls below it.
    void TakeLeast(double roundTripMs) noexcept;
    // The kernel's smoothed round trip read at now; values that are not positive are ignored.
    void Take(double smoothedMs, Clock::time_point now) noexcept;
    // A block the sender left out at now (its link behind): the readings so far count for
    // nothing, and a rise within kQueueRiseSeconds before goes back to the figure before it.
    void Hold(Clock::time_point now) noexcept;
    // The round trip the link has now, in ms (0 before any).
    [[nodiscard]] double GetMs() const noexcept { return currentMs; }

private:
    static constexpr int kSlices = 4;

    void ClearSlices() noexcept;

    double currentMs = 0.0;
    double leastMs = 0.0;
    // The least and the most reading of each quarter of the window, the newest at slice; below 0:
    // none.
    std::array<double, kSlices> sliceLeast{};
    std::array<double, kSlices> sliceMost{};
    int slice = 0;
    Clock::time_point sliceStart{};
    bool isStarted = false;
    // The figure before the last rise and when it rose; below 0: no rise to go back from.
    double beforeRiseMs = -1.0;
    Clock::time_point risenAt{};
};

} // namespace Mirren::Audio::IO::TCPIO
