// How long a sender's TCP may hold its stream back now and then, told to the receiver so that its
// buffer plays through the pause instead of running dry.
#pragma once

#include <string>

namespace Mirren::Audio::IO::TCPIO
{

// A congestion control that probes the path's round trip (BBR) lowers its window to a few
// segments every ten seconds or so, for its hold time or a round trip, whichever is longer, after
// it waited a round trip for what was in flight to drain: for that long the sender's data goes out
// at a few segments a round trip. A stream faster than that stops arriving for about
// ExpectPauseMs, and then arrives in a burst. Other congestion controls make no such pause.
class CLinkPause
{
public:
    // The segments a probing window holds, and the shortest time it holds them.
    static constexpr int kProbeSegments = 4;
    static constexpr double kProbeHoldMs = 200.0;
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
