// The round trip a sender's pause is worked out for: it follows a path that grew longer or
// shorter for good, within a second and a quarter, and nothing else the kernel's smoothed figure
// shows for a while (a burst's queue, a queue that keeps growing, a steady link's jitter, the
// full queue before a link slower than the stream).
#include "Mirren/Audio/IO/TCPIO/LinkRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using Clock = CLinkRoundTrip::Clock;

TEST(LinkRoundTripTest, FollowsOnlyARoundTripThatMovedForGood)
{
    struct CCheck
    {
        double atSeconds;
        double ms;
    };
    struct CCase
    {
        const char* name;
        double handshakeMs;
        // The kernel's smoothed round trip read at a block sent seconds after the handshake;
        // below 0: no block went then.
        double (*reading)(double seconds);
        // A Ping's round trip shorter than the handshake's, measured at the second given.
        double pingMs;
        double pingAtSeconds;
        std::vector<CCheck> checks;
        // From then on the sender leaves three blocks of four out (its link behind).
        double leftOutFromSeconds = -1.0;
    };
    const CCase kCases[] = {
        {"a steady link's jitter",
         160.0,
         [](double seconds) { return 150.0 + 40.0 * std::fabs(std::sin(seconds * 37.0)); },
         0.0,
         0.0,
         {{4.0, 160.0}}},
        // The kernel's figure takes a few round trips to the longer path.
        {"a path 250 ms longer each way",
         160.0,
         [](double seconds)
         { return seconds < 1.1 ? 160.0 : 160.0 + 500.0 * std::min((seconds - 1.1) / 0.3, 1.0); },
         0.0,
         0.0,
         {{1.9, 160.0}, {2.7, 660.0}, {4.0, 660.0}}},
        {"a burst's queue for half a second",
         160.0,
         [](double seconds) { return seconds >= 1.0 && seconds < 1.5 ? 660.0 : 160.0; },
         0.0,
         0.0,
         {{4.0, 160.0}}},
        {"a queue that keeps growing",
         160.0,
         [](double seconds) { return 160.0 + 200.0 * seconds; },
         0.0,
         0.0,
         {{4.0, 160.0}}},
        {"a rise of 40 ms",
         160.0,
         [](double seconds) { return seconds < 1.0 ? 160.0 : 200.0; },
         0.0,
         0.0,
         {{4.0, 160.0}}},
        {"a rise of 60 ms",
         160.0,
         [](double seconds) { return seconds < 1.0 ? 160.0 : 220.0; },
         0.0,
         0.0,
         {{4.0, 220.0}}},
        {"a rise under a quarter of a long round trip",
         660.0,
         [](double seconds) { return seconds < 1.0 ? 660.0 : 800.0; },
         0.0,
         0.0,
         {{4.0, 660.0}}},
        // Never below the least measured: a path that grew shorter waits for a Ping to show it.
        {"a shorter path, once a Ping measured it",
         660.0,
         [](double) { return 160.0; },
         162.0,
         2.5,
         {{2.4, 660.0}, {2.6, 162.0}, {4.0, 162.0}}},
        {"blocks more than a window apart",
         160.0,
         [](double seconds) { return std::fmod(seconds, 1.3) < 0.01 ? 660.0 : -1.0; },
         0.0,
         0.0,
         {{4.0, 160.0}}},
        {"no quarter of the window left without a block",
         160.0,
         [](double seconds)
         { return std::fmod(seconds, 1.0) >= 0.5 && std::fmod(seconds, 1.0) < 0.8 ? -1.0 : 660.0; },
         0.0,
         0.0,
         {{4.0, 160.0}}},
        {"nothing measured by the kernel",
         160.0,
         [](double) { return 0.0; },
         0.0,
         0.0,
         {{4.0, 160.0}}},
        {"no round trip at the handshake",
         0.0,
         [](double) { return 660.0; },
         0.0,
         0.0,
         {{0.5, 0.0}, {1.5, 660.0}}},
        // A link slower than the stream: its queue fills and stays full, then the sender falls
        // behind; the rise goes back, and none comes while blocks are left out.
        {"the queue before a link slower than the stream",
         160.0,
         [](double seconds) { return seconds < 1.1 ? 160.0 : 230.0; },
         0.0,
         0.0,
         {{2.5, 230.0}, {2.7, 160.0}, {5.0, 160.0}},
         2.6},
        {"a longer path whose link falls behind later",
         160.0,
         [](double seconds) { return seconds < 1.1 ? 160.0 : 660.0; },
         0.0,
         0.0,
         {{2.5, 660.0}, {5.0, 660.0}},
         4.6},
    };
    for (const CCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const Clock::time_point start{};
        CLinkRoundTrip roundTrip;
        // Before a connection: nothing.
        roundTrip.Take(300.0, start);
        roundTrip.Start(c.handshakeMs, start);
        EXPECT_DOUBLE_EQ(roundTrip.GetMs(), c.handshakeMs > 0.0 ? c.handshakeMs : 0.0);
        bool isPinged = false;
        size_t check = 0;
        // A block every 10 ms.
        for (int step = 1; check < c.checks.size(); ++step)
        {
            const double seconds = step * 0.01;
            if (c.pingMs > 0.0 && !isPinged && seconds >= c.pingAtSeconds)
            {
                roundTrip.TakeLeast(c.pingMs);
                isPinged = true;
            }
            const Clock::time_point at = start + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
            if (c.leftOutFromSeconds >= 0.0 && seconds >= c.leftOutFromSeconds && step % 4 != 0)
                roundTrip.Hold(at);
            else if (const double ms = c.reading(seconds); ms >= 0.0)
                roundTrip.Take(ms, at);
            if (seconds + 1e-9 >= c.checks[check].atSeconds)
            {
                EXPECT_DOUBLE_EQ(roundTrip.GetMs(), c.checks[check].ms)
                    << "at " << c.checks[check].atSeconds << " s";
                ++check;
            }
        }
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
