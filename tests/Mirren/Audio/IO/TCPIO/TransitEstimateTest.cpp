// The transit of a block from the round trips of a connection: the receiver's own, shortened by
// the sender's word only down to what the transport measured.
#include "Mirren/Audio/IO/TCPIO/TransitEstimate.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

TEST(TransitEstimateTest, TheSendersWordShortensOnlyDownToThePath)
{
    const struct
    {
        const char* name;
        double own;
        double peer;
        double transport;
        double transit;
    } kCases[] = {
        {"nothing measured by the receiver", -1.0, 160.0, 160.0, -1.0},
        {"the receiver's alone", 160.0, -1.0, -1.0, 80.0},
        {"an honest sender, 80 ms each way", 161.0, 160.2, 160.1, 80.1},
        {"a sender that held its Ping 300 ms on loopback", 300.1, 0.1, 0.05, 0.05},
        {"a sender that says 0 across 80 ms each way", 160.0, 0.0, 160.0, 80.0},
        {"a sender that says 0 where the transport tells nothing", 160.0, 0.0, -1.0, 0.0},
        {"a sender that says more than the receiver measured", 160.0, 900.0, 160.0, 80.0},
        {"a relay holding 20 ms each way before the receiver", 40.5, 40.2, 0.02, 20.1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CTransitEstimate estimate;
        estimate.SetOwnRoundTrip(c.own);
        estimate.SetPeerRoundTrip(c.peer);
        estimate.SetTransportRoundTrip(c.transport);
        EXPECT_DOUBLE_EQ(estimate.GetTransitMs(), c.transit);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
