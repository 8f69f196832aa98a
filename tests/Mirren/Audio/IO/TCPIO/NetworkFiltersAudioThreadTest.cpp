// The audio threads of the send and receive filters never wait for the other threads of the
// filters: a held filter lock.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

#include "tests/Mirren/Audio/IO/TCPIO/AudioThreadGate.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkFilterPairTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace Mirren::Audio::DSP::Filters
{

// Hands the send filter's lock to a test, which holds it on a thread of its own.
class CNetworkClientFilterTestAccess
{
public:
    [[nodiscard]] static System::CCriticalSection& GetLock(CNetworkClientFilter& filter)
    {
        return filter.filterLock;
    }
};

} // namespace Mirren::Audio::DSP::Filters

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using DSP::Filters::CNetworkClientFilter;
using DSP::Filters::CNetworkClientFilterTestAccess;

constexpr int kBlock = CLocalPair::kBlock;
constexpr int kHeldBlocks = 20;

TEST(NetworkFiltersAudioThreadTest, InProcessBlocksPassWhileTheSendFiltersLockIsHeld)
{
    CLocalPair pair(47301);
    ASSERT_TRUE(RunUntil([&] { pair.Block(); }, [&] { return pair.IsLastBlockPassed(); }));
    // The lock the sender and the host's output reads share, held as when either of them
    // allocates or waits for the buffer's name.
    CGate gate;
    std::thread holder(
        [&]
        {
            System::CCriticalSection& lock = CNetworkClientFilterTestAccess::GetLock(pair.sender.filter);
            lock.Lock();
            gate.ArriveAndWait();
            lock.Unlock();
        });
    ASSERT_TRUE(gate.WaitForArrival());
    auto blocks = std::async(std::launch::async,
                             [&]
                             {
                                 int passed = 0;
                                 for (int block = 0; block < kHeldBlocks; ++block)
                                 {
                                     pair.Block();
                                     passed += pair.IsLastBlockPassed() ? 1 : 0;
                                 }
                                 return passed;
                             });
    EXPECT_TRUE(FinishesWhileHeld(blocks));
    gate.Open();
    holder.join();
    EXPECT_EQ(blocks.get(), kHeldBlocks);
    EXPECT_EQ(pair.receiver.Output(kDropOutsOutput), 0.0);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
