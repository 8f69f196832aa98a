// Filters that are switched off cost the host no thread and no wake-up: a send filter starts its
// sender's thread only once "Send" is on and, once off again, no block wakes it; a receive filter
// registers its control command on the background pool only once "Receive" is on.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestAccess.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using DSP::Filters::CNetworkClientFilter;
using DSP::Filters::CNetworkClientFilterTestAccess;

constexpr int kNetworkFiltersIdleBlock = 64;
constexpr int kIdleBlocks = 200;
// A port nothing in these tests listens on; the senders here only need to be refused.
constexpr int kUnusedPort = 1;

// The thread id of the pool's worker, read by a probe task that it runs.
class CThreadIdProbe
{
public:
    void Run()
    {
        threadId = static_cast<long>(syscall(SYS_gettid));
        done.Set();
    }

    long threadId = -1;
    System::CEvent done{false};
};

[[nodiscard]] long ReadWorkerThreadId(System::CWorkerThreadsPool& pool)
{
    CThreadIdProbe probe;
    Core::TCommand<CThreadIdProbe> command(&probe, &CThreadIdProbe::Run);
    std::unique_ptr<System::IPoolWorkerTask> task(pool.AddTask(&command, false));
    if (task == nullptr)
        return -1;
    task->Trigger();
    EXPECT_TRUE(probe.done.Wait(10000));
    return probe.threadId;
}

// How many times the thread has gone to sleep of its own accord: each wake-up of a pool worker
// ends with one; -1 when the kernel does not say.
[[nodiscard]] long ReadVoluntarySwitches(long threadId)
{
    std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
    std::string key;
    while (status >> key)
    {
        if (key == "voluntary_ctxt_switches:")
        {
            long count = -1;
            status >> count;
            return count;
        }
    }
    return -1;
}

TEST(NetworkFiltersIdleTest, TheSendersThreadStartsOnlyWhenSendIsOn)
{
    std::array<CSendBench, 3> senders;
    for (CSendBench& sender : senders)
    {
        sender.Initialize(kNetworkFiltersIdleBlock);
        sender.driver.SetParam(kSendScopeParam, 1.0);
        sender.driver.SetParam(kSendPortParam, kUnusedPort);
        for (int block = 0; block < kIdleBlocks; ++block)
            sender.Process(kNetworkFiltersIdleBlock);
        EXPECT_EQ(CNetworkClientFilterTestAccess::GetPool(sender.filter).GetWorkerCount(), 0);
    }
    CSendBench& switchedOn = senders[1];
    switchedOn.driver.SetParam(kSendParam, 1.0);
    EXPECT_TRUE(RunUntil([&] { switchedOn.Process(kNetworkFiltersIdleBlock); }, [&]
                         { return switchedOn.SendingTo() == CNetworkClientFilter::kConnecting; }));
    EXPECT_EQ(CNetworkClientFilterTestAccess::GetPool(switchedOn.filter).GetWorkerCount(), 1);
    EXPECT_EQ(CNetworkClientFilterTestAccess::GetPool(senders[0].filter).GetWorkerCount(), 0);
    EXPECT_EQ(CNetworkClientFilterTestAccess::GetPool(senders[2].filter).GetWorkerCount(), 0);
}

// "Send" set before the set-up, as a loaded state sets it, starts the sender with the set-up.
TEST(NetworkFiltersIdleTest, SendOnBeforeANewSetUpStartsTheSenderWithIt)
{
    CSendBench sender;
    sender.Initialize(kNetworkFiltersIdleBlock);
    sender.driver.SetParam(kSendScopeParam, 1.0);
    sender.driver.SetParam(kSendPortParam, kUnusedPort);
    sender.driver.SetParam(kSendParam, 1.0);
    ASSERT_TRUE(RunUntil([&] { sender.Process(kNetworkFiltersIdleBlock); },
                         [&] { return sender.SendingTo() == CNetworkClientFilter::kConnecting; }));
    sender.Initialize(kNetworkFiltersIdleBlock * 2);
    EXPECT_EQ(CNetworkClientFilterTestAccess::GetPool(sender.filter).GetWorkerCount(), 1);
    EXPECT_TRUE(RunUntil([&] { sender.Process(kNetworkFiltersIdleBlock * 2); },
                         [&] { return sender.SendingTo() == CNetworkClientFilter::kConnecting; }));
}

// Switched off, the sender keeps its thread, but blocks no longer wake it: a sender woken with
// every block cost the host one wake-up per bus and block.
TEST(NetworkFiltersIdleTest, ASenderSwitchedOffIsNotWokenByBlocks)
{
    CSendBench sender;
    sender.Initialize(kNetworkFiltersIdleBlock);
    sender.driver.SetParam(kSendScopeParam, 1.0);
    sender.driver.SetParam(kSendPortParam, kUnusedPort);
    sender.driver.SetParam(kSendParam, 1.0);
    ASSERT_TRUE(RunUntil([&] { sender.Process(kNetworkFiltersIdleBlock); },
                         [&] { return sender.SendingTo() == CNetworkClientFilter::kConnecting; }));
    sender.driver.SetParam(kSendParam, 0.0);
    ASSERT_TRUE(RunUntil([&] { sender.Process(kNetworkFiltersIdleBlock); }, [&]
                         { return sender.SendingTo() == CNetworkClientFilter::kNotConnected; }));
    const long threadId =
        ReadWorkerThreadId(CNetworkClientFilterTestAccess::GetPool(sender.filter));
    ASSERT_GT(threadId, 0);
    const long before = ReadVoluntarySwitches(threadId);
    ASSERT_GE(before, 0);
    for (int block = 0; block < kIdleBlocks; ++block)
        sender.Process(kNetworkFiltersIdleBlock);
    // At most the sleep that follows the probe's run, if the thread had not reached it yet.
    EXPECT_LE(ReadVoluntarySwitches(threadId) - before, 1);
    EXPECT_EQ(sender.SendingTo(), CNetworkClientFilter::kNotConnected);
}

// Switched off with nothing left to hand over, a sender tells its chain that a block would change
// nothing, so that the chain can leave it uncalled; any input handed over ends that until a block
// has looked at it, and "Send" on ends it for good.
TEST(NetworkFiltersIdleTest, ASenderSwitchedOffPassesThroughUntilAnInputArrives)
{
    CSendBench sender;
    sender.Initialize(kNetworkFiltersIdleBlock);
    sender.driver.SetParam(kSendScopeParam, 1.0);
    sender.driver.SetParam(kSendPortParam, kUnusedPort);
    EXPECT_FALSE(sender.filter.IsPassingThrough()) << "before any block";
    sender.Process(kNetworkFiltersIdleBlock);
    EXPECT_TRUE(sender.filter.IsPassingThrough()) << "switched off";

    DSP::CFilterProperties inputs;
    inputs.InitializeFrom(sender.filter);
    inputs.GetParamsValues().SetAt(kSendParam, 1.0);
    inputs.GetDirty(DSP::kInputKindParams).GetAt(kSendParam).SetDirty();
    sender.filter.UpdateInputs(inputs);
    EXPECT_FALSE(sender.filter.IsPassingThrough()) << "\"Send\" handed over";
    sender.Process(kNetworkFiltersIdleBlock);
    EXPECT_FALSE(sender.filter.IsPassingThrough()) << "sending";

    // The sender's worker may be copying when the change comes: a later block hands it over.
    sender.driver.SetParam(kSendParam, 0.0);
    EXPECT_TRUE(RunUntil([&] { sender.Process(kNetworkFiltersIdleBlock); },
                         [&] { return sender.filter.IsPassingThrough(); }))
        << "switched off again";
    (void)sender.driver.ProcessSilence(kNetworkFiltersIdleBlock);
    EXPECT_FALSE(sender.filter.IsPassingThrough()) << "a silent block";
}

TEST(NetworkFiltersIdleTest, TheReceiversControlIsRegisteredOnlyWhenReceiveIsOn)
{
    System::CWorkerThreadsPool* const background =
        System::CWorkerThreadsPool::GetBackgroundInstance();
    const int tasksBefore = background->GetTaskCount();
    std::array<std::unique_ptr<CReceiveBench>, 3> receivers;
    for (auto& receiver : receivers)
    {
        receiver = std::make_unique<CReceiveBench>(true);
        receiver->Initialize(kNetworkFiltersIdleBlock);
        for (int block = 0; block < kIdleBlocks; ++block)
            receiver->driver.Process(kNetworkFiltersIdleBlock);
    }
    EXPECT_EQ(background->GetTaskCount(), tasksBefore);
    EXPECT_EQ(receivers[1]->GetRequestCount(), 0u);
    receivers[1]->driver.SetParam(kReceiveParam, 1.0);
    EXPECT_TRUE(receivers[1]->ProcessUntil(kNetworkFiltersIdleBlock,
                                           [&] { return receivers[1]->GetRequestCount() == 1; }));
    EXPECT_EQ(background->GetTaskCount(), tasksBefore + 1);
    // Switched off again, the server goes and the registration stays until the next set-up.
    CReceiveBench& switchedOn = *receivers[1];
    EXPECT_TRUE(
        switchedOn.ProcessUntil(kNetworkFiltersIdleBlock, [&]
                                { return switchedOn.filter.GetServerLatency().IsReceiving(); }));
    switchedOn.driver.SetParam(kReceiveParam, 0.0);
    EXPECT_TRUE(
        switchedOn.ProcessUntil(kNetworkFiltersIdleBlock, [&]
                                { return !switchedOn.filter.GetServerLatency().IsReceiving(); }));
    EXPECT_EQ(background->GetTaskCount(), tasksBefore + 1);
    switchedOn.Initialize(kNetworkFiltersIdleBlock * 2);
    EXPECT_EQ(background->GetTaskCount(), tasksBefore);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
