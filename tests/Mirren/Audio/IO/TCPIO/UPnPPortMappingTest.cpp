// The gateway port mapping against a pretend gateway on loopback, handed to the library through
// the discovery seam: the arguments of each call, the address shown, and the failures.
#include "Mirren/Audio/IO/TCPIO/UPnPPortMapping.h"

#include "tests/Mirren/Audio/IO/TCPIO/FakeUPnPGateway.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CFakeUPnPDiscovery;
using Testing::CFakeUPnPGateway;

TEST(UPnPPortMappingTest, MapsBothPortsForTCPWithoutExpiryAndDeletesOnDestruction)
{
    CFakeUPnPGateway gateway;
    ASSERT_TRUE(gateway.IsListening());
    CFakeUPnPDiscovery discovery(&gateway);
    {
        CUPnPPortMapping mapping(8123, "VX Corvex", &discovery);
        EXPECT_TRUE(mapping.IsMapped());
        EXPECT_EQ(mapping.GetExternalAddress(), CFakeUPnPGateway::kExternalAddress);
        const auto actions = gateway.GetMappingActions();
        ASSERT_EQ(actions.size(), 1u);
        const auto& arguments = actions[0].arguments;
        EXPECT_EQ(actions[0].name, "AddPortMapping");
        EXPECT_EQ(arguments.at("NewExternalPort"), "8123");
        EXPECT_EQ(arguments.at("NewInternalPort"), "8123");
        EXPECT_EQ(arguments.at("NewProtocol"), "TCP");
        EXPECT_EQ(arguments.at("NewPortMappingDescription"), "VX Corvex");
        EXPECT_EQ(arguments.at("NewLeaseDuration"), "0");
        // The internal client is this machine's address as the gateway sees it.
        EXPECT_EQ(arguments.at("NewInternalClient"), "127.0.0.1");
    }
    const auto actions = gateway.GetMappingActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].name, "DeletePortMapping");
    EXPECT_EQ(actions[1].arguments.at("NewExternalPort"), "8123");
    EXPECT_EQ(actions[1].arguments.at("NewProtocol"), "TCP");
    EXPECT_EQ(discovery.GetCalls(), 2);
}

TEST(UPnPPortMappingTest, FailuresLeaveNoMappingNoAddressAndNothingToDelete)
{
    CFakeUPnPGateway gateway;
    gateway.SetRefusing(true);
    CFakeUPnPDiscovery refusing(&gateway);
    CFakeUPnPDiscovery nobody(nullptr);
    const struct
    {
        const char* name;
        IUPnPDiscovery* discovery;
    } kCases[] = {{"refused", &refusing}, {"no gateway", &nobody}};
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.name);
        {
            CUPnPPortMapping mapping(9000, "VX Corvex", testCase.discovery);
            EXPECT_FALSE(mapping.IsMapped());
            EXPECT_TRUE(mapping.GetExternalAddress().empty());
        }
    }
    // Only the refused add reached the gateway; nothing was deleted.
    const auto actions = gateway.GetMappingActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name, "AddPortMapping");
    EXPECT_EQ(refusing.GetCalls(), 1);
    EXPECT_EQ(nobody.GetCalls(), 1);
}

TEST(UPnPPortMappingTest, AGatewayThatDoesNotAnswerIsNoGateway)
{
    // A description address where nobody listens: the device list names a gateway that cannot
    // be read.
    class CDeadDiscovery : public IUPnPDiscovery
    {
    public:
        UPNPDev* Discover() override
        {
            return MakeUPnPDeviceList("http://127.0.0.1:1/rootDesc.xml");
        }
    } dead;
    std::string address = "kept";
    EXPECT_FALSE(AddUPnPPortMapping(dead, "9001", "9001", "TCP", "VX Corvex", &address));
    EXPECT_FALSE(DeleteUPnPPortMapping(dead, "9001", "9001", "TCP"));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
