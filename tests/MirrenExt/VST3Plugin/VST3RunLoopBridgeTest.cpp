// The GUI thread's registrations handed to a host's run loop: each one a handler of the host's
// loop while registered, inert after, and all of them gone when the thread is taken back.
#include "MirrenExt/VST3Plugin/VST3RunLoopBridge.h"

#include "Platform/HostRunLoop.h"

#include "tests/MirrenExt/VST3Plugin/RecordingHostRunLoop.h"
#include "tests/Platform/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

// Checks CVST3RunLoopBridge from both ends: a recording host lists the handlers it was given, and
// this probe notes the calls that come back through the bridge. The tests register the probe, fire
// the host by hand and compare the two records, so the calls come at moments the test chooses. The
// last test goes through the Platform functions instead, with the bridge attached as the thread's
// host loop. When throws is set the probe records the call first and fails after, which tells a
// swallowed exception from a call that never came.
class CRunLoopBridgeProbe : public Platform::IEventHandler, public Platform::ITimerHandler
{
public:
    void OnDescriptorReadable(int descriptor) override
    {
        readable.push_back(descriptor);
        if (throws)
            throw std::runtime_error("handler failed");
    }
    void OnTimer() override
    {
        ++timerCalls;
        if (throws)
            throw std::runtime_error("handler failed");
    }
    std::vector<int> readable;
    int timerCalls = 0;
    bool throws = false;
};

} // namespace

TEST(VST3RunLoopBridgeTest, RegistrationsForwardUntilUnregisteredThenStayInert)
{
    CRecordingHostRunLoop host;
    CVST3RunLoopBridge bridge(host);
    CRunLoopBridgeProbe probe;
    ASSERT_TRUE(bridge.RegisterEventHandler(&probe, 7));
    // One probe under two descriptors makes two handlers at the host; firing 9 must come back as a
    // single 9, with nothing for 7.
    ASSERT_TRUE(bridge.RegisterEventHandler(&probe, 9));
    ASSERT_TRUE(bridge.RegisterTimer(&probe, 16));
    ASSERT_EQ(host.events.size(), 2u);
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers[0].second, 16u);
    host.FireDescriptor(9);
    host.FireTimers();
    EXPECT_EQ(probe.readable, std::vector<int>{9});
    EXPECT_EQ(probe.timerCalls, 1);

    // A host that still holds a handler after the unregistration may call it: nothing happens.
    Steinberg::Linux::IEventHandler* const keptEvent = host.events[0].first;
    Steinberg::Linux::ITimerHandler* const keptTimer = host.timers[0].first;
    // The test's own references keep both objects alive once the unregistration has emptied the
    // host's lists; without them the late calls below could reach freed objects.
    keptEvent->addRef();
    keptTimer->addRef();
    // One call takes back both descriptors, 7 and 9, since the handler is the key. The repeated
    // call further down therefore finds nothing and answers false.
    EXPECT_TRUE(bridge.UnregisterEventHandler(&probe));
    EXPECT_TRUE(bridge.UnregisterTimer(&probe));
    EXPECT_FALSE(bridge.UnregisterEventHandler(&probe));
    EXPECT_FALSE(bridge.UnregisterTimer(&probe));
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(host.timers.empty());
    keptEvent->onFDIsSet(7);
    keptTimer->onTimer();
    EXPECT_EQ(probe.readable, std::vector<int>{9});
    EXPECT_EQ(probe.timerCalls, 1);
    // A count of 0 shows that the test held the last reference: neither the bridge nor the host
    // kept one.
    EXPECT_EQ(keptEvent->release(), 0u);
    EXPECT_EQ(keptTimer->release(), 0u);
    EXPECT_EQ(bridge.GetRegistrationCount(), 0u);
}

TEST(VST3RunLoopBridgeTest, RefusedRegistrationsLeaveNothingWithTheHost)
{
    struct CBridgeRefusalCase
    {
        const char* name;
        bool isTimer;
        bool hasHandler;
        int value;
        bool hostRefuses;
    };
    // In four rows the host is set to refuse nothing, so the null handler, the descriptor -1 or
    // the period 0 alone must make the call fail. The other two rows have valid arguments and fail
    // only through the host.
    const CBridgeRefusalCase cases[] = {
        {"null event handler", false, false, 3, false},
        {"negative descriptor", false, true, -1, false},
        {"host refuses descriptor", false, true, 3, true},
        {"null timer handler", true, false, 10, false},
        {"period of 0", true, true, 0, false},
        {"host refuses timer", true, true, 10, true},
    };
    for (const CBridgeRefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingHostRunLoop host;
        host.refusesRegistrations = c.hostRefuses;
        CRunLoopBridgeProbe probe;
        {
            CVST3RunLoopBridge bridge(host);
            const bool registered =
                c.isTimer ? bridge.RegisterTimer(c.hasHandler ? &probe : nullptr,
                                                 static_cast<std::uint64_t>(c.value))
                          : bridge.RegisterEventHandler(c.hasHandler ? &probe : nullptr, c.value);
            EXPECT_FALSE(registered);
            EXPECT_EQ(bridge.GetRegistrationCount(), 0u);
        }
        EXPECT_TRUE(host.events.empty());
        EXPECT_TRUE(host.timers.empty());
        // Read after the inner scope has ended the bridge, so a reference kept by a failed
        // registration would show as more than 1.
        EXPECT_EQ(host.refs, 1);
    }
}

TEST(VST3RunLoopBridgeTest, FailingHandlersDoNotReachTheHost)
{
    CRecordingHostRunLoop host;
    CVST3RunLoopBridge bridge(host);
    CRunLoopBridgeProbe probe;
    probe.throws = true;
    ASSERT_TRUE(bridge.RegisterEventHandler(&probe, 3));
    ASSERT_TRUE(bridge.RegisterTimer(&probe, 5));
    EXPECT_NO_THROW(host.FireDescriptor(3));
    EXPECT_NO_THROW(host.FireTimers());
    EXPECT_EQ(probe.readable, std::vector<int>{3});
    EXPECT_EQ(probe.timerCalls, 1);
}

TEST(VST3RunLoopBridgeTest, GoingAwayTakesEveryRegistrationBackAndLeavesOthers)
{
    CRecordingHostRunLoop host;
    CRunLoopBridgeProbe probe;
    // Another registrant of the same loop (the main-thread invoker's timer) keeps its timer.
    CVST3RunLoopBridge other(host);
    ASSERT_TRUE(other.RegisterTimer(&probe, 20));
    {
        CVST3RunLoopBridge bridge(host);
        // One reference for the host itself and one for each of the two bridges; it falls to 2
        // when the inner bridge ends.
        EXPECT_EQ(host.refs, 3);
        ASSERT_TRUE(bridge.RegisterEventHandler(&probe, 4));
        ASSERT_TRUE(bridge.RegisterTimer(&probe, 10));
        EXPECT_EQ(bridge.GetRegistrationCount(), 2u);
    }
    EXPECT_TRUE(host.events.empty());
    ASSERT_EQ(host.timers.size(), 1u);
    // The period tells the timers apart: 10 went with the inner bridge and 20 stayed. Both belong
    // to the same probe, so a bridge must take back its own registrations and not all those of a
    // handler.
    EXPECT_EQ(host.timers[0].second, 20u);
    EXPECT_EQ(host.refs, 2);
}

class VST3RunLoopBridgeThreadTest : public Platform::Testing::CWindowTest
{
};

TEST_F(VST3RunLoopBridgeThreadTest, AHandedOverThreadRegistersWithTheHostAndTakesAllBack)
{
    CRecordingHostRunLoop host;
    CVST3RunLoopBridge bridge(host);
    ASSERT_TRUE(Platform::AttachHostRunLoop(&bridge));
    // The thread's wake-up descriptor at least.
    EXPECT_FALSE(host.events.empty());
    CRunLoopBridgeProbe probe;
    // Attaching may already have registered timers of the thread, so the probe's timer is counted
    // from here and not from 0.
    const std::size_t before = host.timers.size();
    ASSERT_TRUE(Platform::GetRunLoop().RegisterTimer(&probe, 25));
    ASSERT_EQ(host.timers.size(), before + 1);
    host.FireTimers();
    EXPECT_EQ(probe.timerCalls, 1);
    Platform::DetachHostRunLoop();
    EXPECT_EQ(bridge.GetRegistrationCount(), 0u);
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(host.timers.empty());
    // Detaching took the timer from the host but not from the thread's own loop, which still knows
    // the probe and so answers true.
    EXPECT_TRUE(Platform::GetRunLoop().UnregisterTimer(&probe));
}

} // namespace MirrenExt::VST3Plugin::Testing
