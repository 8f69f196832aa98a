// The gateway port mapping against a pretend gateway on loopback, handed to the library through
// the discovery seam: the arguments of each call, the address shown, and the failures.
#include "Mirren/Audio/IO/TCPIO/UPnPPortMapping.h"

#include "tests/Mirren/Audio/IO/TCPIO/FakeUPnPGateway.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CFakeUPnPDiscovery;
using Testing::CFakeUPnPGateway;
using Testing::EGatewayKind;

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

TEST(UPnPPortMappingTest, ADeviceThatIsNoConnectedGatewayIsNotAskedToMap)
{
    // Each of these accepts whatever it is asked, so a mapping asked of it would look made: a
    // router with no Internet connection or behind another (its external address is private)
    // forwards nothing from the Internet, and a device that answers garbage or is no gateway
    // forwards nothing at all. A router that lost its connection still has the mapping made
    // before, so a deletion is still asked of it.
    const struct
    {
        const char* name;
        EGatewayKind kind;
        bool isDeletionAsked;
    } kCases[] = {
        {"disconnected", EGatewayKind::Disconnected, true},
        {"private external address", EGatewayKind::PrivateExternalAddress, true},
        {"garbage", EGatewayKind::Garbage, false},
        {"not a gateway", EGatewayKind::NotAGateway, false},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.name);
        CFakeUPnPGateway gateway;
        EXPECT_TRUE(gateway.IsListening());
        gateway.SetKind(testCase.kind);
        CFakeUPnPDiscovery discovery(&gateway);
        {
            CUPnPPortMapping mapping(9002, "VX Corvex", &discovery);
            EXPECT_FALSE(mapping.IsMapped());
            EXPECT_TRUE(mapping.GetExternalAddress().empty());
        }
        EXPECT_TRUE(gateway.GetMappingActions().empty());
        std::string address = "kept";
        EXPECT_FALSE(AddUPnPPortMapping(discovery, "9002", "9002", "TCP", "VX Corvex", &address));
        EXPECT_TRUE(gateway.GetMappingActions().empty());
        EXPECT_EQ(DeleteUPnPPortMapping(discovery, "9002", "9002", "TCP"),
                  testCase.isDeletionAsked);
        std::vector<std::string> asked;
        for (const auto& action : gateway.GetMappingActions())
            asked.push_back(action.name);
        EXPECT_EQ(asked, testCase.isDeletionAsked ? std::vector<std::string>{"DeletePortMapping"}
                                                  : std::vector<std::string>{});
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
