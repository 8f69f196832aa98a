// A sender's renewed connects: a new handshake once a round trip and a quarter has passed without
// an answer, never sooner than 200 ms, and none without a round trip or over one too long for a
// renewed connect to live through.
#include "Mirren/Audio/IO/TCPIO/ConnectRenewal.h"

#include <gtest/gtest.h>

#include <limits>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using Platform::Sockets::Timeout;

TEST(ConnectRenewalTest, ARoundTripAndAQuarterAtLeast200MsWithinTheLongestRenewedRoundTrip)
{
    const struct
    {
        double roundTripMs;
        Timeout period;
    } kCases[] = {
        // A first connect, or a figure that is none: TCP's own resends.
        {0.0, Timeout::zero()},
        {-1.0, Timeout::zero()},
        {std::numeric_limits<double>::quiet_NaN(), Timeout::zero()},
        // A short link: the least period, not a handshake every few milliseconds.
        {0.3, 200ms},
        {20.0, 200ms},
        // 80 ms each way: found within 200 ms of its return, where two round trips took 320.
        {160.0, 200ms},
        {400.0, 500ms},
        {1000.0, 1250ms},
        // Longer than a renewed connect's socket lives (1.9 s) could answer: TCP's own resends.
        {1000.5, Timeout::zero()},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.roundTripMs);
        EXPECT_EQ(CConnectRenewal::GetPeriod(testCase.roundTripMs), testCase.period);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
