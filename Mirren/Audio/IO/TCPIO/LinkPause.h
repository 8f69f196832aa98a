// How long a sender's TCP may hold its stream back now and then, told to the receiver so that its
// buffer plays through the pause instead of running dry.
#pragma once

#include <string>

namespace Mirren::Audio::IO::TCPIO
{

// A congestion control that probes the path's round trip (BBR) lowers its window to a few
// segments every ten seconds or so, for its hold time or a round trip, whichever is longer, after
// it waited for what was in flight to drain: meanwhile the sender's data goes out at a few
// segments a round trip, or not at all. A stream faster than that stops arriving for about
// ExpectPauseMs, and then arrives in a burst. Other congestion controls make no such pause.
class CLinkPause
{
public:
    // The segments a probing window holds, and the shortest time it holds them.
    static constexpr int kProbeSegments = 4;
    static constexpr double kProbeHoldMs = 200.0;
    // Round trips in which the stream sends nothing: the drain, whose last acknowledgements come
    // back a round trip after they were due, and the data's way to the receiver after the hold
    // (measured on a route 80 ms each way: the window stayed at four segments for 480 ms).
    static constexpr double kDrainRoundTrips = 2.0;
    // Pauses are told rounded up to steps of this length.
    static constexpr double kStepMs = 10.0;

    // The pause expected of a connection whose congestion control is named congestionControl,
    // sending segments of segmentBytes, with a round trip of roundTripMs, for a stream of
    // streamBytesPerSecond; 0 when it makes none (another congestion control, or a window of a
    // few segments that carries the whole stream: a short round trip, large segments). Rounded
    // up to steps of kStepMs; 0 for values that are not positive.
    [[nodiscard]] static double ExpectPauseMs(const std::string& congestionControl,
                                              int segmentBytes, double roundTripMs,
                                              double streamBytesPerSecond) noexcept;
};

} // namespace Mirren::Audio::IO::TCPIO
