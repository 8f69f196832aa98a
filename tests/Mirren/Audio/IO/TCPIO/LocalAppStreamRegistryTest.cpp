// Senders and receivers of one process meeting on a port, in either order, leaving in either
// order, and racing each other.
#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// Plays the same meeting twice with the roles swapped: whichever side asks first makes the buffer,
// and the other gets that same pointer. IsConnected turns true only once both sides are held, so
// it is checked before and after the second acquire.
TEST(LocalAppStreamRegistryTest, EitherSideMayComeFirst)
{
    for (const bool isSenderFirst : {true, false})
    {
        SCOPED_TRACE(isSenderFirst ? "sender first" : "receiver first");
        CLocalAppStreamRegistry registry;
        CAudioMIDIStreamBuffer* first =
            isSenderFirst ? registry.AcquireForSender(7000) : registry.AcquireForReceiver(7000);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetPort(), 7000);
        EXPECT_EQ(first->GetChannelCount(), 0);
        EXPECT_FALSE(first->IsConnected());
        CAudioMIDIStreamBuffer* second =
            isSenderFirst ? registry.AcquireForReceiver(7000) : registry.AcquireForSender(7000);
        EXPECT_EQ(second, first);
        EXPECT_TRUE(first->IsConnected());
        // Another port is another meeting.
        CAudioMIDIStreamBuffer* other = registry.AcquireForSender(7001);
        EXPECT_NE(other, first);
        registry.ReleaseSender(other);
        // The release order stays the same in both rounds, so the side that came first leaves
        // first in one and last in the other; the pointer is dead after the second release.
        registry.ReleaseSender(first);
        registry.ReleaseReceiver(first);
        EXPECT_FALSE(registry.HasPort(7000));
        EXPECT_FALSE(registry.HasPort(7001));
    }
}

TEST(LocalAppStreamRegistryTest, SecondSenderGetsNothingAndTheFirstKeepsItsBuffer)
{
    CLocalAppStreamRegistry registry;
    CAudioMIDIStreamBuffer* receiver = registry.AcquireForReceiver(7100);
    CAudioMIDIStreamBuffer* sender = registry.AcquireForSender(7100);
    ASSERT_EQ(sender, receiver);
    sender->SetClientName("Vocals");
    // Both sides are taken now, so either kind of acquire returns null, and the checks that follow
    // show the refusals left the connection and the client name alone.
    EXPECT_EQ(registry.AcquireForSender(7100), nullptr);
    EXPECT_EQ(registry.AcquireForReceiver(7100), nullptr);
    EXPECT_TRUE(sender->IsConnected());
    EXPECT_STREQ(sender->GetClientName().c_str(), "Vocals");
    // A release of a side that was never acquired changes nothing.
    CAudioMIDIStreamBuffer stranger(7100);
    // The stranger carries port 7100 too but is not the registry's buffer: a release that matched
    // by port number alone would drop the real sender here.
    registry.ReleaseSender(&stranger);
    registry.ReleaseSender(nullptr);
    EXPECT_TRUE(sender->IsConnected());
    registry.ReleaseSender(sender);
    registry.ReleaseReceiver(receiver);
}

TEST(LocalAppStreamRegistryTest, ASideThatLeavesShowsNotConnectedAndTheLastDeletes)
{
    CLocalAppStreamRegistry registry;
    CAudioMIDIStreamBuffer* buffer = registry.AcquireForReceiver(7200);
    ASSERT_EQ(registry.AcquireForSender(7200), buffer);
    buffer->SetClientName("Keys");
    buffer->SetServerName("Main");

    // Leaving resets only the name of the side that left; the sender's side still holds the
    // buffer, so its pointer stays valid.
    registry.ReleaseReceiver(buffer);
    EXPECT_TRUE(registry.HasPort(7200));
    EXPECT_STREQ(buffer->GetServerName().c_str(), "[NOT CONNECTED]");
    EXPECT_STREQ(buffer->GetClientName().c_str(), "Keys");
    EXPECT_FALSE(buffer->IsConnected());
    // The sender keeps pushing into the buffer it still holds.
    buffer->Push(nullptr, 64, nullptr);
    // The receiver's side is already free, so this repeated release must not count as the sender
    // leaving, which would delete the buffer still in use.
    registry.ReleaseReceiver(buffer);
    EXPECT_TRUE(registry.HasPort(7200));

    // A receiver coming back finds the same buffer.
    ASSERT_EQ(registry.AcquireForReceiver(7200), buffer);
    EXPECT_TRUE(buffer->IsConnected());
    registry.ReleaseSender(buffer);
    EXPECT_STREQ(buffer->GetClientName().c_str(), "[NOT CONNECTED]");
    EXPECT_FALSE(buffer->IsConnected());
    registry.ReleaseReceiver(buffer);
    EXPECT_FALSE(registry.HasPort(7200));
}

TEST(LocalAppStreamRegistryTest, TheProcessRegistryIsOne)
{
    EXPECT_EQ(&CLocalAppStreamRegistry::GetInstance(), &CLocalAppStreamRegistry::GetInstance());
}

TEST(LocalAppStreamRegistryTest, ConcurrentAcquiresAndReleases)
{
    constexpr int kPorts = 4;
    constexpr int kRounds = 500;
    CLocalAppStreamRegistry registry;
    std::atomic<int> wrongPorts{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
    {
        // The thread number is captured by value because the loop changes it while the threads
        // run; the rest is shared by reference and outlives them through the joins below.
        threads.emplace_back(
            [&, thread]
            {
                const bool isSender = thread % 2 == 0;
                for (int round = 0; round < kRounds; ++round)
                {
                    // Each thread walks the four ports from its own start: thread 3 in round 5
                    // takes 7300 + 8 % 4 = 7300. Senders are threads 0 and 2, two ports apart in
                    // the same round, so they compete for a port only when one runs ahead.
                    const int port = 7300 + (round + thread) % kPorts;
                    CAudioMIDIStreamBuffer* buffer = isSender ? registry.AcquireForSender(port)
                                                              : registry.AcquireForReceiver(port);
                    // Null means the other thread of the same kind holds this side just now: there
                    // is nothing to release, and the round is skipped.
                    if (buffer == nullptr)
                        continue;
                    if (isSender)
                    {
                        buffer->SetClientName("racer");
                        buffer->Push(nullptr, 32, nullptr);
                    }
                    else
                    {
                        buffer->Configure(2, 256);
                        buffer->SetServerName("host");
                    }
                    // The port is read before the release, since the release may delete the
                    // buffer.
                    if (buffer->GetPort() != port)
                        wrongPorts.fetch_add(1);
                    isSender ? registry.ReleaseSender(buffer) : registry.ReleaseReceiver(buffer);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongPorts.load(), 0);
    // Each successful acquire was paired with a release, so a port left here would mean a side was
    // lost in a race.
    for (int port = 7300; port < 7300 + kPorts; ++port)
        EXPECT_FALSE(registry.HasPort(port)) << port;
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
