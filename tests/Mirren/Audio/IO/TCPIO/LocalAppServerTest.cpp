// The receive filter's in-process server: the receiver's side of the registry, played only once
// enabled, with no network terms.
#include "Mirren/Audio/IO/TCPIO/LocalAppServer.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// The sender takes the port first, so the server has to find the sender's buffer at Start; the
// pointer comparisons show it is one shared object. The registry is declared before the servers
// because they hold its address and so must be destroyed before it.
TEST(LocalAppServerTest, MeetsTheSenderAndReleasesItsSideWhenDestroyed)
{
    CLocalAppStreamRegistry registry;
    CAudioMIDIStreamBuffer* sender = registry.AcquireForSender(7400);
    auto server = std::make_unique<CLocalAppServer>(7400, &registry);
    EXPECT_EQ(server->GetStreamBuffer(), nullptr);
    ASSERT_TRUE(server->Start());
    EXPECT_TRUE(server->Start());
    EXPECT_EQ(server->GetStreamBuffer(), sender);
    // Start alone does not make the buffer the active one: that stays null until Enable, so
    // channels and name can be set in between.
    EXPECT_EQ(server->GetActiveStreamBuffer(), nullptr);
    server->GetStreamBuffer()->Configure(2, 1024);
    server->GetStreamBuffer()->SetServerName("Main");
    server->Enable();
    EXPECT_EQ(server->GetActiveStreamBuffer(), sender);
    EXPECT_TRUE(sender->IsConnected());

    // A second receiver on the port is refused and takes nothing from the first.
    CLocalAppServer second(7400, &registry);
    EXPECT_FALSE(second.Start());
    EXPECT_EQ(second.GetStreamBuffer(), nullptr);

    EXPECT_EQ(server->GetDriftFactor(), 1.0);
    // Both drift calls are accepted without effect: after 1.01 is asked for, the factor still
    // reads 1.0.
    server->SetDriftFactor(1.01);
    server->SetDriftCompensation(true);
    EXPECT_EQ(server->GetDriftFactor(), 1.0);
    EXPECT_EQ(server->GetNetworkDelay(), 0.0);
    EXPECT_EQ(server->GetClientDelay(), 0.0);
    EXPECT_EQ(server->GetExternalDelay(), 0.0);
    EXPECT_EQ(server->GetClockOffset(), 0.0);
    EXPECT_FALSE(server->IsSynced());

    server.reset();
    EXPECT_TRUE(registry.HasPort(7400));
    // The sender's side keeps the buffer alive, so its pointer may still be read here, but not
    // after ReleaseSender below.
    EXPECT_STREQ(sender->GetServerName().c_str(), "[NOT CONNECTED]");
    EXPECT_FALSE(sender->IsConnected());
    registry.ReleaseSender(sender);
    EXPECT_FALSE(registry.HasPort(7400));
}

TEST(LocalAppServerTest, ReceiverFirstThenTheLastSideDeletes)
{
    CLocalAppStreamRegistry registry;
    {
        CLocalAppServer server(7500, &registry);
        ASSERT_TRUE(server.Start());
        CAudioMIDIStreamBuffer* sender = registry.AcquireForSender(7500);
        EXPECT_EQ(sender, server.GetStreamBuffer());
        // The server still holds the receiver's side, so the port outlives the sender and goes
        // when the server is destroyed at the end of the scope.
        registry.ReleaseSender(sender);
        EXPECT_TRUE(registry.HasPort(7500));
    }
    EXPECT_FALSE(registry.HasPort(7500));
    // A server never started releases nothing.
    CLocalAppServer idle(7600, &registry);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
