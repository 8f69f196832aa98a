// The audio threads of the send and receive filters never wait for the other threads of the
// filters: a held filter lock, a host thread held while it reads the receiver's outputs, a worker
// held while it starts the server; a sender held for many blocks loses none of them; and buffers
// or servers let go while blocks run.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"
#include "tests/Mirren/Audio/IO/TCPIO/AudioThreadGate.h"
#include "tests/Mirren/Audio/IO/TCPIO/FakeAudioServer.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestAccess.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkFilterPairTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/ScriptedReceiver.h"

#include <gtest/gtest.h>

#include "Mirren/Core/Command.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using DSP::Filters::CNetworkClientFilter;
using DSP::Filters::CNetworkClientFilterTestAccess;

constexpr int kNetworkFiltersAudioThreadBlock = CLocalPair::kBlock;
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
            System::CCriticalSection& lock =
                CNetworkClientFilterTestAccess::GetLock(pair.sender.filter);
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

// The first channel of every Stream a scripted receiver got, in order.
std::vector<float> StreamedSamples(CScriptedReceiver& receiver)
{
    std::vector<float> samples;
    for (const CReceivedMessage& message : receiver.GetMessages())
        if (message.type == NetworkMessageType::Stream)
            samples.insert(samples.end(), message.firstChannel.begin(), message.firstChannel.end());
    return samples;
}

// The sender's thread held at the filter lock (as while the host reads its status, or as a
// loaded machine leaves it unscheduled) for far more short blocks than it usually lags by: once
// it runs again, every block goes out, in order, none twice.
TEST(NetworkFiltersAudioThreadTest, ShortBlocksQueuedWhileTheSenderIsHeldAllGoOutInOrder)
{
    constexpr int kShortBlock = 64;
    constexpr int kShortBlocksHeld = 200;
    CScriptedReceiver receiver(2, 2);
    ASSERT_GT(receiver.GetPort(), 0);
    CSendBench sender;
    sender.Initialize(kShortBlock);
    sender.driver.SetParam(kSendScopeParam, 1.0);
    sender.driver.SetParam(kSendPortParam, receiver.GetPort());
    sender.driver.SetParam(kSendParam, 1.0);
    ASSERT_TRUE(RunUntil([&] { sender.Process(kShortBlock); },
                         [&] { return !StreamedSamples(receiver).empty(); }));
    CGate gate;
    std::thread holder(
        [&]
        {
            System::CCriticalSection& lock = CNetworkClientFilterTestAccess::GetLock(sender.filter);
            lock.Lock();
            gate.ArriveAndWait();
            lock.Unlock();
        });
    ASSERT_TRUE(gate.WaitForArrival());
    for (int block = 0; block < kShortBlocksHeld; ++block)
        sender.Process(kShortBlock);
    const int64_t heldEnd = sender.position;
    gate.Open();
    holder.join();

    // The first sample streamed tells where the stream started; from there on every sample
    // follows the one before.
    const std::vector<float> first = StreamedSamples(receiver);
    int64_t start = 0;
    while (start < heldEnd && CSendBench::Signal(0, start) != first[0])
        ++start;
    ASSERT_LT(start, heldEnd);
    std::vector<float> streamed;
    ASSERT_TRUE(RunUntil([&] { sender.Process(kShortBlock); },
                         [&]
                         {
                             streamed = StreamedSamples(receiver);
                             return static_cast<int64_t>(streamed.size()) >= heldEnd - start;
                         }));
    for (size_t index = 0; index < streamed.size(); ++index)
        ASSERT_EQ(streamed[index], CSendBench::Signal(0, start + static_cast<int64_t>(index)))
            << "sample " << index << " of " << heldEnd - start << " held";
}

// How the thread that runs it is scheduled: its policy and nice value.
class CSchedulingProbe
{
public:
    void Run()
    {
        policy = sched_getscheduler(0);
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        done.Set();
    }

    int policy = -1;
    int nice = 0;
    System::CEvent done{false};
};

[[nodiscard]] std::pair<int, int> ReadSchedulingOn(System::CWorkerThreadsPool& pool)
{
    CSchedulingProbe probe;
    Core::TCommand<CSchedulingProbe> command(&probe, &CSchedulingProbe::Run);
    std::unique_ptr<System::IPoolWorkerTask> task(pool.AddTask(&command, false));
    if (task == nullptr)
        return {-1, 0};
    task->Trigger();
    EXPECT_TRUE(probe.done.Wait(10000));
    task.reset();
    return {probe.policy, probe.nice};
}

// The sender's thread carries the audio on its way to the receiver as the receiver's server
// thread does, so it runs at the audio pool's level: on a machine busy with ordinary threads a
// sender at the ordinary level went unscheduled long enough to empty the receiver's buffer.
// Where the system refuses that level both end at the same nearest one.
TEST(NetworkFiltersAudioThreadTest, TheSendersThreadRunsAtTheAudioPoolsLevel)
{
    CSendBench sender;
    sender.Initialize(kNetworkFiltersAudioThreadBlock);
    System::CWorkerThreadsPool audioPool(1, System::kAudioPoolPriority);
    EXPECT_EQ(ReadSchedulingOn(CNetworkClientFilterTestAccess::GetPool(sender.filter)),
              ReadSchedulingOn(audioPool));
}

// A fake server that holds one thread at the gate: the first call to Enable, or any call to
// GetActiveStreamBuffer from the thread named as held.
class CHeldServer final : public CFakeAudioServer
{
public:
    CHeldServer(int port, CGate& gate, bool isEnableHeld)
        : CFakeAudioServer(port), gate(gate), isEnableHeld(isEnableHeld)
    {
    }

    [[nodiscard]] CAudioMIDIStreamBuffer* GetActiveStreamBuffer() override
    {
        if (std::this_thread::get_id() == heldReader.load())
            gate.ArriveAndWait();
        return CFakeAudioServer::GetActiveStreamBuffer();
    }
    void Enable() override
    {
        if (isEnableHeld)
            gate.ArriveAndWait();
        CFakeAudioServer::Enable();
    }

    std::atomic<std::thread::id> heldReader{};

private:
    CGate& gate;
    const bool isEnableHeld;
};

TEST(NetworkFiltersAudioThreadTest, ReceiveBlocksRunWhileAnotherThreadIsHeldInsideTheServer)
{
    const struct
    {
        const char* name;
        bool isEnableHeld;
    } kCases[] = {
        {"the host reading the outputs", false},
        {"the control command enabling the server", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CGate gate;
        std::atomic<CHeldServer*> made{nullptr};
        CReceiveBench bench(true);
        bench.filter.SetServerFactory(
            [&](int, const std::string&, int port, double) -> std::unique_ptr<AudioServerInterface>
            {
                auto server = std::make_unique<CHeldServer>(port, gate, c.isEnableHeld);
                made.store(server.get());
                return server;
            });
        bench.Initialize(kNetworkFiltersAudioThreadBlock);
        bench.driver.SetParam(kReceiveParam, 1.0);
        std::thread reader;
        if (!c.isEnableHeld)
        {
            ASSERT_TRUE(bench.ProcessUntil(
                kNetworkFiltersAudioThreadBlock,
                [&] { return made.load() != nullptr && made.load()->isEnabled.load(); }));
            reader = std::thread(
                [&]
                {
                    made.load()->heldReader.store(std::this_thread::get_id());
                    static_cast<void>(bench.ReceivingFrom());
                });
        }
        // The blocks run on a thread of their own, as the host's audio thread: until the other
        // thread is held (the blocks make the control command run), then while it is held, each
        // block fed one block of the stream, which it plays at once (the target is one block).
        std::atomic<bool> isAbandoned{false};
        auto blocks = std::async(std::launch::async,
                                 [&]
                                 {
                                     while (!gate.IsArrived() && !isAbandoned.load())
                                         bench.driver.Process(kNetworkFiltersAudioThreadBlock);
                                     float last = -1.0f;
                                     if (isAbandoned.load())
                                         return last;
                                     for (int block = 0; block < kHeldBlocks; ++block)
                                     {
                                         DSP::CDynamicAudioStreams streams;
                                         FillRamp(streams, 2, kNetworkFiltersAudioThreadBlock,
                                                  100.0f * block);
                                         made.load()->buffer.Push(
                                             &streams, kNetworkFiltersAudioThreadBlock, nullptr);
                                         bench.driver.Process(kNetworkFiltersAudioThreadBlock);
                                         last = bench.driver.Output(0, 0);
                                     }
                                     return last;
                                 });
        const bool isArrived = gate.WaitForArrival();
        isAbandoned.store(!isArrived);
        EXPECT_TRUE(isArrived);
        EXPECT_TRUE(isArrived && FinishesWhileHeld(blocks));
        gate.Open();
        if (reader.joinable())
            reader.join();
        const float last = blocks.get();
        // Playing once the server is enabled; not before.
        if (isArrived)
        {
            EXPECT_EQ(last, c.isEnableHeld ? 0.0f : 100.0f * (kHeldBlocks - 1));
        }
    }
}

TEST(NetworkFiltersAudioThreadTest, AResetFlushesTheReceiveBufferAtTheNextBlock)
{
    CReceiveBench bench(true);
    bench.Initialize(kNetworkFiltersAudioThreadBlock);
    bench.driver.SetParam(kReceiveParam, 1.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkFiltersAudioThreadBlock,
                                   [&]
                                   {
                                       CFakeAudioServer* fake = bench.GetLastFake();
                                       return fake != nullptr && fake->isEnabled.load();
                                   }));
    // The block that takes the buffer's reset, which drops whatever was pushed before it.
    bench.driver.Process(kNetworkFiltersAudioThreadBlock);
    CAudioMIDIStreamBuffer& buffer = bench.GetLastFake()->buffer;
    DSP::CDynamicAudioStreams streams;
    FillRamp(streams, 2, kNetworkFiltersAudioThreadBlock, 1.0f);
    buffer.Push(&streams, kNetworkFiltersAudioThreadBlock, nullptr);
    bench.driver.Process(kNetworkFiltersAudioThreadBlock);
    ASSERT_EQ(bench.driver.Output(0, 0), 1.0f);
    buffer.Push(&streams, kNetworkFiltersAudioThreadBlock, nullptr);

    bench.filter.Reset();
    bench.driver.Process(kNetworkFiltersAudioThreadBlock);
    EXPECT_EQ(bench.driver.Output(0, 0), 0.0f);
    EXPECT_FALSE(buffer.IsPlaying());
    EXPECT_EQ(buffer.GetFill(), 0);
    FillRamp(streams, 2, kNetworkFiltersAudioThreadBlock, 2.0f);
    buffer.Push(&streams, kNetworkFiltersAudioThreadBlock, nullptr);
    bench.driver.Process(kNetworkFiltersAudioThreadBlock);
    EXPECT_EQ(bench.driver.Output(0, 0), 2.0f);
}

TEST(NetworkFiltersAudioThreadTest, BuffersAndServersLetGoWhileBlocksRunAreNeverUsedAfterwards)
{
    // No receiver: every time Send goes off the registry deletes the port's buffer, which the
    // sender's audio thread was pushing into.
    CSendBench sender;
    sender.Initialize(kNetworkFiltersAudioThreadBlock);
    sender.driver.SetParam(kSendPortParam, 47302);
    // A receiver whose server is destroyed every time Receive goes off, while it pulls.
    CReceiveBench receiver(false);
    receiver.Initialize(kNetworkFiltersAudioThreadBlock);
    receiver.driver.SetParam(kPortParam, 47303);
    for (int block = 0; block < 400; ++block)
    {
        const bool isOn = block / 10 % 2 == 0;
        if (block % 10 == 0)
        {
            sender.driver.SetParam(kSendParam, isOn ? 1.0 : 0.0);
            receiver.driver.SetParam(kReceiveParam, isOn ? 1.0 : 0.0);
        }
        sender.Process(kNetworkFiltersAudioThreadBlock);
        receiver.driver.Process(kNetworkFiltersAudioThreadBlock);
    }
    sender.driver.SetParam(kSendParam, 0.0);
    receiver.driver.SetParam(kReceiveParam, 0.0);
    EXPECT_TRUE(RunUntil(
        [&]
        {
            sender.Process(kNetworkFiltersAudioThreadBlock);
            receiver.driver.Process(kNetworkFiltersAudioThreadBlock);
        },
        [&]
        {
            return !CLocalAppStreamRegistry::GetInstance().HasPort(47302) &&
                   !CLocalAppStreamRegistry::GetInstance().HasPort(47303);
        }));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
