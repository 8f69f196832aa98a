// The pause a sender's TCP is expected to make: only a congestion control that probes its round
// trip makes one, and only in a stream that a few segments a round trip cannot carry.
#include "Mirren/Audio/IO/TCPIO/LinkPause.h"

#include <gtest/gtest.h>

#include <limits>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

TEST(LinkPauseTest, OnlyAProbingControlPausesAStreamItsWindowCannotCarry)
{
    // A two-channel stream of plain floats at 48 kHz.
    constexpr double kStream = 2 * 4 * 48000.0;
    const struct
    {
        const char* name;
        const char* control;
        int segment;
        double roundTripMs;
        double stream;
        double pauseMs;
    } kCases[] = {
        // 80 ms each way: two round trips without data, and a hold of 200 ms of which 4
        // segments a round trip carry 9 %.
        {"bbr, 80 ms each way", "bbr", 1448, 160.0, kStream, 510.0},
        // 150 ms each way: the hold is the round trip.
        {"bbr, 150 ms each way", "bbr", 1448, 300.0, kStream, 890.0},
        {"bbr, 10 ms each way", "bbr", 1448, 20.0, kStream, 90.0},
        {"a later bbr", "bbr2", 1448, 160.0, kStream, 510.0},
        {"bbr on loopback", "bbr", 65483, 0.05, kStream, 0.0},
        {"bbr on a local network", "bbr", 1448, 1.0, kStream, 0.0},
        {"cubic", "cubic", 1448, 300.0, kStream, 0.0},
        {"reno", "reno", 1448, 300.0, kStream, 0.0},
        {"no control named", "", 1448, 300.0, kStream, 0.0},
        {"no round trip", "bbr", 1448, 0.0, kStream, 0.0},
        {"no segment size", "bbr", 0, 160.0, kStream, 0.0},
        {"no stream", "bbr", 1448, 160.0, 0.0, 0.0},
        {"an endless round trip", "bbr", 1448, std::numeric_limits<double>::infinity(), kStream,
         0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(CLinkPause::ExpectPauseMs(c.control, c.segment, c.roundTripMs, c.stream),
                         c.pauseMs);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
