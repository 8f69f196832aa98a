// The send and receive filters paired in one process, in process (scope "Application") and over
// TCP on loopback ("Local Machine"), each filter's block a watched span of the real-time watch
// (the test driver marks them): run under the watch (the test command does so in strict mode),
// blocks that stream, that switch sending and receiving off and on again, and that reconnect
// may not allocate, free, wait, sleep or do I/O.
#include "tests/Support/RealTimeWatchTestSupport.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkFilterPairTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;

constexpr int kSteadyBlocks = 200;

struct SScopeCase
{
    const char* name;
    int scope;
    int port;
};

// Whether the receiver plays what the sender sends: in process the same block, sample for
// sample; over TCP some sound once each side shows the other (the buffer delays it).
bool IsStreaming(CLocalPair& pair, int scope)
{
    if (scope == 0)
        return pair.IsLastBlockPassed();
    if (!pair.AreBothSidesShown())
        return false;
    for (int sample = 0; sample < CLocalPair::kBlock; ++sample)
        if (pair.receiver.driver.Output(0, sample) != 0.0f)
            return true;
    return false;
}

// Streams, turns sending off and on, then receiving off and on, streaming again after each.
void RunScenario(CLocalPair& pair, int scope)
{
    const auto block = [&] { pair.Block(); };
    const auto streaming = [&] { return IsStreaming(pair, scope); };
    ASSERT_TRUE(RunUntil(block, streaming));
    for (int count = 0; count < kSteadyBlocks; ++count)
        pair.Block();
    // Unpaced blocks can run the TCP buffer dry on a loaded machine: streaming resumes.
    EXPECT_TRUE(RunUntil(block, streaming));

    pair.sender.driver.SetParam(kSendParam, 0.0);
    pair.Block();
    pair.sender.driver.SetParam(kSendParam, 1.0);
    EXPECT_TRUE(RunUntil(block, streaming));

    pair.receiver.driver.SetParam(kReceiveParam, 0.0);
    pair.Block();
    pair.receiver.driver.SetParam(kReceiveParam, 1.0);
    EXPECT_TRUE(RunUntil(block, streaming));
}

TEST(NetworkFiltersWatchedTest, PairedBlocksStayRealTimeSafeInEveryLocalScope)
{
    if (!Mirren::Testing::IsRealTimeWatchLoaded())
        GTEST_SKIP() << "the real-time watch is not loaded (the test command preloads it)";
    const SScopeCase kCases[] = {
        {"in process", 0, 47331},
        // A port free right now: a fixed one could be held by another test's connection.
        {"local machine", 1, Testing::FreePort()},
    };
    for (const SScopeCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const uint64_t before = Corvex::RTWatch::GetViolationCount();
        {
            CLocalPair pair(c.port, c.scope);
            RunScenario(pair, c.scope);
        }
        EXPECT_EQ(Corvex::RTWatch::GetViolationCount() - before, 0u);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
