// The gateway port mapping against a pretend gateway on loopback, handed to the library through
// the discovery seam: the arguments of each call, the address shown, and the failures.
#include "Mirren/Audio/IO/TCPIO/UPnPPortMapping.h"

#include "tests/Mirren/Audio/IO/TCPIO/FakeUPnPGateway.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CFakeUPnPDiscovery;
using Testing::CFakeUPnPGateway;
using Testing::EGatewayKind;

TEST(UPnPPortMappingTest, MapsBothPortsForTCPWithAnHourLeaseAndDeletesOnDestruction)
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
        EXPECT_EQ(arguments.at("NewLeaseDuration"), "3600");
        EXPECT_TRUE(gateway.HoldsMapping("8123"));
        // The internal client is this machine's address as the gateway sees it.
        EXPECT_EQ(arguments.at("NewInternalClient"), "127.0.0.1");
    }
    const auto actions = gateway.GetMappingActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].name, "DeletePortMapping");
    EXPECT_EQ(actions[1].arguments.at("NewExternalPort"), "8123");
    EXPECT_EQ(actions[1].arguments.at("NewProtocol"), "TCP");
    EXPECT_EQ(discovery.GetCalls(), 2);
    EXPECT_FALSE(gateway.HoldsMapping("8123"));
}

// Only a connected gateway that then shows the mapping counts: a device that is no gateway, a
// router with no Internet connection and one that answers the mapping with garbage (which the
// library reads as accepted) all leave the mapping unmade, with no address shown.
TEST(UPnPPortMappingTest, OnlyAMappingTheConnectedGatewayShowsCountsAsMade)
{
    const struct
    {
        const char* name;
        EGatewayKind kind;
        bool isMapped;
    } kCases[] = {
        {"not a gateway", EGatewayKind::NotAGateway, false},
        {"not connected", EGatewayKind::Disconnected, false},
        {"garbage to the mapping", EGatewayKind::GarbageMapping, false},
        {"connected", EGatewayKind::Connected, true},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.name);
        CFakeUPnPGateway gateway;
        ASSERT_TRUE(gateway.IsListening());
        gateway.SetKind(testCase.kind);
        CFakeUPnPDiscovery discovery(&gateway);
        CUPnPPortMapping mapping(9003, "VX Corvex", &discovery);
        EXPECT_EQ(mapping.IsMapped(), testCase.isMapped);
        EXPECT_EQ(mapping.GetExternalAddress(),
                  testCase.isMapped ? CFakeUPnPGateway::kExternalAddress : "");
        EXPECT_EQ(gateway.HoldsMapping("9003"), testCase.isMapped);
    }
}

TEST(UPnPPortMappingTest, TheLeaseIsRenewedAtItsHalfAndTheMappingDeletedAtTheEnd)
{
    CFakeUPnPGateway gateway;
    ASSERT_TRUE(gateway.IsListening());
    CFakeUPnPDiscovery discovery(&gateway);
    {
        CUPnPPortMapping mapping(9004, "VX Corvex", &discovery, 120);
        ASSERT_TRUE(mapping.IsMapped());
        const auto renewal = mapping.GetRenewalTime();
        const auto now = std::chrono::steady_clock::now();
        EXPECT_GT(renewal, now + std::chrono::seconds(55));
        EXPECT_LE(renewal, now + std::chrono::seconds(60));
        EXPECT_FALSE(mapping.RenewIfDue(renewal - std::chrono::milliseconds(1)));
        EXPECT_EQ(gateway.GetMappingActions().size(), 1u);
        EXPECT_TRUE(mapping.RenewIfDue(renewal));
        EXPECT_TRUE(mapping.IsMapped());
        EXPECT_GT(mapping.GetRenewalTime(), renewal + std::chrono::seconds(59));
        // A renewal the gateway refuses shows as unmapped and is tried again half a lease on.
        gateway.SetRefusing(true);
        EXPECT_TRUE(mapping.RenewIfDue(mapping.GetRenewalTime()));
        EXPECT_FALSE(mapping.IsMapped());
        EXPECT_TRUE(mapping.GetExternalAddress().empty());
        gateway.SetRefusing(false);
        EXPECT_TRUE(mapping.RenewIfDue(mapping.GetRenewalTime()));
        EXPECT_TRUE(mapping.IsMapped());
    }
    std::vector<std::string> asked;
    for (const auto& action : gateway.GetMappingActions())
        asked.push_back(action.name + " " + action.arguments.at("NewExternalPort") + " " +
                        (action.arguments.count("NewLeaseDuration") != 0
                             ? action.arguments.at("NewLeaseDuration")
                             : "-"));
    EXPECT_EQ(asked, (std::vector<std::string>{"AddPortMapping 9004 120", "AddPortMapping 9004 120",
                                                "AddPortMapping 9004 120", "AddPortMapping 9004 120",
                                                "DeletePortMapping 9004 -"}));
    EXPECT_FALSE(gateway.HoldsMapping("9004"));
}

TEST(UPnPPortMappingTest, AGatewayKeepingOnlyPermanentMappingsGetsOne)
{
    CFakeUPnPGateway gateway;
    ASSERT_TRUE(gateway.IsListening());
    gateway.SetPermanentOnly(true);
    CFakeUPnPDiscovery discovery(&gateway);
    CUPnPPortMapping mapping(9005, "VX Corvex", &discovery);
    EXPECT_TRUE(mapping.IsMapped());
    const auto actions = gateway.GetMappingActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].arguments.at("NewLeaseDuration"), "3600");
    EXPECT_EQ(actions[1].arguments.at("NewLeaseDuration"), "0");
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
