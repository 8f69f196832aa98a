// A live connection's Pings: one out at a time, a period apart, each reply telling the round trip
// of the Ping it answers; a reply nobody awaits tells nothing.
#include "Mirren/Audio/IO/TCPIO/RoundTripPings.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using Clock = CRoundTripPings::Clock;

TEST(RoundTripPingsTest, OnePingAtATimeAPeriodApartEachTellingItsRoundTrip)
{
    const Clock::time_point start{};
    CRoundTripPings pings;
    EXPECT_FALSE(pings.IsDue(start + 10s)) << "no connection";
    pings.Start(start);
    EXPECT_FALSE(pings.IsDue(start + 999ms));
    ASSERT_TRUE(pings.IsDue(start + 1s));
    pings.Sent(start + 1500ms);
    EXPECT_FALSE(pings.IsDue(start + 5s)) << "its reply is still awaited";
    const std::optional<double> roundTrip = pings.Answered(start + 1660ms);
    ASSERT_TRUE(roundTrip.has_value());
    EXPECT_DOUBLE_EQ(*roundTrip, 160.0);
    // The next a period after the last was sent, not after its reply.
    EXPECT_FALSE(pings.IsDue(start + 2499ms));
    EXPECT_TRUE(pings.IsDue(start + 2500ms));
}

TEST(RoundTripPingsTest, AReplyNobodyAwaitsTellsNothing)
{
    const Clock::time_point start{};
    CRoundTripPings pings;
    pings.Start(start);
    EXPECT_FALSE(pings.Answered(start + 100ms).has_value()) << "no Ping out";
    pings.Sent(start + 1s);
    pings.Clear();
    EXPECT_FALSE(pings.Answered(start + 1100ms).has_value()) << "its connection is gone";
    EXPECT_FALSE(pings.IsDue(start + 10s));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
