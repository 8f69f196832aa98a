// The receive filter's gateway mapping against a pretend gateway on loopback: the status it
// shows, the address, when mappings are deleted and made again, and the audio thread going on
// while a mapping attempt holds the worker.
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "tests/Mirren/Audio/IO/TCPIO/FakeUPnPGateway.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;

constexpr int kNetworkServerFilterUPnPBlock = 256;
constexpr double kDisabled = 0.0;
constexpr double kConnecting = 1.0;
constexpr double kSuccess = 2.0;
constexpr double kError = 3.0;

// A receive bench in the network scope whose servers are fakes (nothing binds every
// interface) and whose gateway searches find only the given discovery's gateway; leaseSeconds 0
// keeps the mapping's own lease.
class CUPnPBench
{
public:
    explicit CUPnPBench(CFakeUPnPDiscovery& discovery, int leaseSeconds = 0)
    {
        bench.filter.SetUPnPDiscovery(&discovery);
        bench.filter.SetUPnPLeaseSeconds(leaseSeconds);
        bench.Initialize(kNetworkServerFilterUPnPBlock);
        bench.driver.SetParam(kScopeParam, 2.0);
        bench.driver.SetParam(kReceiveParam, 1.0);
    }

    [[nodiscard]] bool WaitForStatus(double status)
    {
        return bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                  [&] { return bench.Output(kUPnPStatusOutput) == status; });
    }

    CReceiveBench bench{true};
};

void ExpectAction(const CGatewayAction& action, const char* name, const char* port)
{
    EXPECT_EQ(action.name, name);
    EXPECT_EQ(action.arguments.at("NewExternalPort"), port);
    EXPECT_EQ(action.arguments.at("NewProtocol"), "TCP");
    if (action.name != "AddPortMapping")
        return;
    EXPECT_EQ(action.arguments.at("NewInternalPort"), port);
    EXPECT_EQ(action.arguments.at("NewPortMappingDescription"), "VX Corvex");
    EXPECT_EQ(action.arguments.at("NewLeaseDuration"), "3600");
}

TEST(NetworkServerFilterUPnPTest, MapsWhileTheAudioGoesOnAndDeletesBeforeEachChange)
{
    CFakeUPnPGateway gateway;
    ASSERT_TRUE(gateway.IsListening());
    CFakeUPnPDiscovery discovery(&gateway);
    CUPnPBench rig(discovery);
    CReceiveBench& bench = rig.bench;
    bench.driver.Process(kNetworkServerFilterUPnPBlock);
    EXPECT_EQ(bench.Output(kUPnPStatusOutput), kDisabled);

    discovery.Hold();
    bench.driver.SetParam(kUPnPRedirectParam, 1.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                   [&] { return discovery.IsCallWaiting(); }));
    // The worker is held inside the search: blocks still come and go.
    for (int block = 0; block < 50; ++block)
        bench.driver.Process(kNetworkServerFilterUPnPBlock);
    EXPECT_EQ(bench.Output(kUPnPStatusOutput), kConnecting);
    EXPECT_EQ(bench.ExternalAddress(), "");
    discovery.Release();

    ASSERT_TRUE(rig.WaitForStatus(kSuccess));
    EXPECT_TRUE(bench.ProcessUntil(
        kNetworkServerFilterUPnPBlock,
        [&] { return bench.ExternalAddress() == CFakeUPnPGateway::kExternalAddress; }));
    auto actions = gateway.GetMappingActions();
    ASSERT_EQ(actions.size(), 1u);
    ExpectAction(actions[0], "AddPortMapping", "8080");

    // A new port: the old mapping goes first, then the new one is made.
    bench.driver.SetParam(kPortParam, 9090.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                   [&] { return gateway.GetMappingActions().size() == 3; }));
    ASSERT_TRUE(rig.WaitForStatus(kSuccess));
    actions = gateway.GetMappingActions();
    ExpectAction(actions[1], "DeletePortMapping", "8080");
    ExpectAction(actions[2], "AddPortMapping", "9090");

    // Off: deleted, "Disabled", no address.
    bench.driver.SetParam(kUPnPRedirectParam, 0.0);
    ASSERT_TRUE(rig.WaitForStatus(kDisabled));
    ASSERT_TRUE(gateway.WaitForMappingActions(4));
    ExpectAction(gateway.GetMappingActions()[3], "DeletePortMapping", "9090");
    EXPECT_EQ(bench.ExternalAddress(), "");
}

TEST(NetworkServerFilterUPnPTest, ReceiveOffAndTheFilterGoingAwayDeleteTheMapping)
{
    CFakeUPnPGateway gateway;
    ASSERT_TRUE(gateway.IsListening());
    CFakeUPnPDiscovery discovery(&gateway);
    {
        CUPnPBench rig(discovery);
        CReceiveBench& bench = rig.bench;
        bench.driver.SetParam(kUPnPRedirectParam, 1.0);
        ASSERT_TRUE(rig.WaitForStatus(kSuccess));

        bench.driver.SetParam(kReceiveParam, 0.0);
        ASSERT_TRUE(rig.WaitForStatus(kDisabled));
        ASSERT_TRUE(gateway.WaitForMappingActions(2));
        ExpectAction(gateway.GetMappingActions()[1], "DeletePortMapping", "8080");
        EXPECT_TRUE(bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                       [&] { return bench.ExternalAddress().empty(); }));

        // On again: mapped again, and held when the filter goes.
        bench.driver.SetParam(kReceiveParam, 1.0);
        ASSERT_TRUE(rig.WaitForStatus(kSuccess));
        ASSERT_TRUE(gateway.WaitForMappingActions(3));
        ExpectAction(gateway.GetMappingActions()[2], "AddPortMapping", "8080");
    }
    // The plug-in removed: its filter takes the mapping with it.
    ASSERT_TRUE(gateway.WaitForMappingActions(4));
    ExpectAction(gateway.GetMappingActions()[3], "DeletePortMapping", "8080");
}

// A crashed host's mapping must run out: it is made with a finite lease, which the worker renews
// while blocks come, and Receive going off deletes it.
TEST(NetworkServerFilterUPnPTest, TheLeaseIsRenewedWhileBlocksComeAndTheMappingDeletedAtStop)
{
    CFakeUPnPGateway gateway;
    ASSERT_TRUE(gateway.IsListening());
    CFakeUPnPDiscovery discovery(&gateway);
    // A lease of 1 s: renewed every half second.
    CUPnPBench rig(discovery, 1);
    CReceiveBench& bench = rig.bench;
    bench.driver.SetParam(kUPnPRedirectParam, 1.0);
    ASSERT_TRUE(rig.WaitForStatus(kSuccess));
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                   [&] { return gateway.GetMappingActions().size() >= 3; }));
    EXPECT_EQ(bench.Output(kUPnPStatusOutput), kSuccess);
    for (const CGatewayAction& action : gateway.GetMappingActions())
    {
        EXPECT_EQ(action.name, "AddPortMapping");
        EXPECT_EQ(action.arguments.at("NewLeaseDuration"), "1");
    }
    EXPECT_TRUE(gateway.HoldsMapping("8080"));

    bench.driver.SetParam(kReceiveParam, 0.0);
    ASSERT_TRUE(rig.WaitForStatus(kDisabled));
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                   [&] { return !gateway.HoldsMapping("8080"); }));
    EXPECT_EQ(gateway.GetMappingActions().back().name, "DeletePortMapping");
}

TEST(NetworkServerFilterUPnPTest, FailuresShowErrorAndAreRetriedOnlyWhenTheWishOrPortChanges)
{
    CFakeUPnPGateway gateway;
    gateway.SetRefusing(true);
    CFakeUPnPDiscovery refusing(&gateway);
    CFakeUPnPDiscovery nobody(nullptr);
    for (CFakeUPnPDiscovery* discovery : {&refusing, &nobody})
    {
        SCOPED_TRACE(discovery == &nobody ? "no gateway" : "refused");
        CUPnPBench rig(*discovery);
        CReceiveBench& bench = rig.bench;
        bench.driver.SetParam(kUPnPRedirectParam, 1.0);
        ASSERT_TRUE(rig.WaitForStatus(kError));
        EXPECT_EQ(bench.ExternalAddress(), "");
        EXPECT_EQ(discovery->GetCalls(), 1);

        // Other changes run the control command again without a new attempt.
        bench.driver.SetParam(kBufferParam, 512.0);
        bench.driver.SetParam(kResamplingParam, 1.0);
        ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                       [&] { return bench.GetRequestCount() == 2; }));
        EXPECT_EQ(bench.Output(kUPnPStatusOutput), kError);
        EXPECT_EQ(discovery->GetCalls(), 1);

        // A new port is a new attempt.
        bench.driver.SetParam(kPortParam, 9091.0);
        ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                       [&] { return discovery->GetCalls() == 2; }));
        EXPECT_TRUE(rig.WaitForStatus(kError));
    }
    // Nothing was mapped, so nothing was deleted.
    for (const CGatewayAction& action : gateway.GetMappingActions())
        EXPECT_EQ(action.name, "AddPortMapping");
}

TEST(NetworkServerFilterUPnPTest, OnlyTheNetworkScopeWithReceiveOnIsMapped)
{
    CFakeUPnPGateway gateway;
    CFakeUPnPDiscovery discovery(&gateway);
    const struct
    {
        double scope;
        double receive;
    } kCases[] = {{0.0, 1.0}, {1.0, 1.0}, {2.0, 0.0}};
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.scope * 10 + testCase.receive);
        CUPnPBench rig(discovery);
        rig.bench.driver.SetParam(kScopeParam, testCase.scope);
        rig.bench.driver.SetParam(kReceiveParam, testCase.receive);
        rig.bench.driver.SetParam(kUPnPRedirectParam, 1.0);
        // The run that applies these values also makes the server when Receive is on.
        if (testCase.receive > 0.5)
        {
            ASSERT_TRUE(rig.bench.ProcessUntil(kNetworkServerFilterUPnPBlock,
                                               [&] { return rig.bench.GetRequestCount() == 1; }));
        }
        for (int block = 0; block < 10; ++block)
            rig.bench.driver.Process(kNetworkServerFilterUPnPBlock);
        EXPECT_EQ(rig.bench.Output(kUPnPStatusOutput), kDisabled);
    }
    EXPECT_EQ(discovery.GetCalls(), 0);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
