// The receive filter played from in-process pushes and from servers the test controls: when it
// starts playing, what it shows, its latency and MIDI thru.
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Core/RefCountString.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using Mirren::Testing::CEffectTestDriver;

constexpr int kNetworkServerFilterBlock = 256;

// A sender of the in-process scope: the sender's side of the port's buffer.
class CInProcessSender
{
public:
    CInProcessSender(int port, const char* name)
        : buffer(CLocalAppStreamRegistry::GetInstance().AcquireForSender(port))
    {
        if (buffer != nullptr)
            buffer->SetClientName(name);
    }
    ~CInProcessSender() { CLocalAppStreamRegistry::GetInstance().ReleaseSender(buffer); }

    // count samples of a ramp starting at first on both channels.
    void Push(int count, float first, const DSP::IConstMIDIEvents* midi = nullptr)
    {
        FillRamp(streams, 2, count, first);
        buffer->Push(&streams, count, midi);
    }

    CAudioMIDIStreamBuffer* const buffer;

private:
    DSP::CDynamicAudioStreams streams;
};

// A receive bench listening in process on port, with the sender attached first; returns once
// the filter plays from its buffer (the buffer's reset taken).
void StartInProcess(CReceiveBench& bench, int port, int fill = 0)
{
    bench.Initialize(kNetworkServerFilterBlock);
    bench.driver.SetParam(kPortParam, port);
    bench.driver.SetParam(kBufferParam, fill);
    bench.driver.SetParam(kReceiveParam, 1.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterBlock,
                                   [&] { return bench.ReceivingFrom() == "sender"; }));
    bench.driver.Process(kNetworkServerFilterBlock);
}

TEST(NetworkServerFilterTest, ListensOnEveryInterfaceOnlyInTheNetworkScope)
{
    const struct
    {
        int scope;
        const char* host;
    } kCases[] = {{0, "localhost"}, {1, "localhost"}, {2, "0.0.0.0"}};
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.scope);
        EXPECT_STREQ(DSP::Filters::CNetworkServerFilter::GetListenHost(testCase.scope),
                     testCase.host);
    }
    // The filter asks for exactly that host (the fake binds nothing).
    CReceiveBench bench(true);
    bench.Initialize(kNetworkServerFilterBlock);
    bench.driver.SetParam(kScopeParam, 2);
    bench.driver.SetParam(kReceiveParam, 1);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterBlock,
                                   [&] { return bench.GetRequestCount() == 1; }));
    EXPECT_EQ(bench.GetRequests()[0].host, "0.0.0.0");
    EXPECT_EQ(bench.GetRequests()[0].port, 8080);
}

TEST(NetworkServerFilterTest, WithoutSenderTheOutputsAreSilentAndNotConnected)
{
    CReceiveBench bench(false);
    bench.Initialize(kNetworkServerFilterBlock);
    bench.driver.SetParam(kPortParam, 47101);
    bench.driver.SetParam(kReceiveParam, 1.0);
    EXPECT_EQ(bench.Output(kNetworkLatencyOutput), -1.0);
    ASSERT_TRUE(
        bench.ProcessUntil(kNetworkServerFilterBlock,
                           [&] { return CLocalAppStreamRegistry::GetInstance().HasPort(47101); }));
    for (int block = 0; block < 5; ++block)
        bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.ReceivingFrom(), DSP::Filters::CNetworkServerFilter::kNotConnected);
    // The buffer is there, but no sender: no network delay to show (a dash).
    EXPECT_FALSE(bench.filter.IsSenderHeard());
    EXPECT_EQ(bench.Output(kNetworkLatencyOutput), -1.0);
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < kNetworkServerFilterBlock; ++sample)
            ASSERT_EQ(bench.driver.Output(channel, sample), 0.0f);
}

TEST(NetworkServerFilterTest, AutomaticTargetIsTheLargerOfBlockAndLastPush)
{
    CInProcessSender sender(47102, "sender");
    ASSERT_NE(sender.buffer, nullptr);
    CReceiveBench bench(false);
    StartInProcess(bench, 47102);

    // 300 samples in pushes of 100: playing waits for the host block of 256.
    sender.Push(100, 1.0f);
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.driver.Output(0, 0), 0.0f);
    sender.Push(100, 101.0f);
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.driver.Output(0, 0), 0.0f);
    sender.Push(100, 201.0f);
    bench.driver.Process(kNetworkServerFilterBlock);
    // Only the newest 256 samples stay at the start.
    EXPECT_EQ(bench.driver.Output(0, 0), 45.0f);
    EXPECT_EQ(bench.driver.Output(1, kNetworkServerFilterBlock - 1), 300.0f + 1000.0f);

    // Pushes of 512 raise the target: steady blocks keep 512 in the buffer before each pull,
    // which reads as 100 %.
    CReceiveBench larger(false);
    CInProcessSender second(47103, "sender");
    StartInProcess(larger, 47103);
    second.Push(512, 0.0f);
    larger.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(larger.driver.Output(0, 0), 0.0f);
    EXPECT_EQ(larger.driver.Output(0, kNetworkServerFilterBlock - 1), 255.0f);
    for (int block = 0; block < 400; ++block)
    {
        if (block % 2 == 1)
            second.Push(512, 0.0f);
        larger.driver.Process(kNetworkServerFilterBlock);
    }
    // Before each pull the fill is 512 or 256 of the target 512: 75 % on average.
    EXPECT_NEAR(larger.Output(kBufferLevelOutput), 75.0, 3.0);
    EXPECT_EQ(larger.Output(kDropOutsOutput), 0.0);
}

TEST(NetworkServerFilterTest, DropoutsAndOverflowsClearTheBlockAndAreCountedUntilReset)
{
    CInProcessSender sender(47104, "sender");
    ASSERT_NE(sender.buffer, nullptr);
    CReceiveBench bench(false);
    StartInProcess(bench, 47104, kNetworkServerFilterBlock);
    sender.Push(kNetworkServerFilterBlock, 1.0f);
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.driver.Output(0, 0), 1.0f);

    // Nothing pushed: an underflow.
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.driver.Output(0, 0), 0.0f);
    EXPECT_EQ(bench.Output(kDropOutsOutput), 1.0);

    // Playing again, then a burst beyond twice the target: an overflow.
    sender.Push(kNetworkServerFilterBlock, 1.0f);
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.driver.Output(0, 5), 6.0f);
    sender.Push(3 * kNetworkServerFilterBlock, 1.0f);
    bench.driver.Process(kNetworkServerFilterBlock);
    for (int sample = 0; sample < kNetworkServerFilterBlock; ++sample)
        ASSERT_EQ(bench.driver.Output(1, sample), 0.0f);
    EXPECT_EQ(bench.Output(kDropOutsOutput), 2.0);

    // The trigger clears the count at any new value, 0 included.
    for (const double value : {0.3, 0.0})
    {
        SCOPED_TRACE(value);
        sender.Push(kNetworkServerFilterBlock, 1.0f);
        bench.driver.Process(kNetworkServerFilterBlock);
        bench.driver.Process(kNetworkServerFilterBlock);
        EXPECT_GT(bench.Output(kDropOutsOutput), 0.0);
        bench.driver.SetParam(kDropoutsResetParam, value);
        bench.driver.Process(kNetworkServerFilterBlock);
        EXPECT_EQ(bench.Output(kDropOutsOutput), 0.0);
    }
}

TEST(NetworkServerFilterTest, ShowsTheSendersNicknameWhileConnected)
{
    CReceiveBench bench(false);
    {
        CInProcessSender sender(47105, "sender");
        StartInProcess(bench, 47105);
        sender.buffer->SetClientName("alice");
        EXPECT_EQ(bench.ReceivingFrom(), "alice");
    }
    EXPECT_EQ(bench.ReceivingFrom(), DSP::Filters::CNetworkServerFilter::kNotConnected);
}

TEST(NetworkServerFilterTest, LatencyDelaysAndClockOffsetFollowTheServer)
{
    CReceiveBench bench(true);
    bench.Initialize(kNetworkServerFilterBlock);
    bench.driver.SetParam(kReceiveParam, 1.0);
    bench.driver.SetParam(kScopeParam, 1.0);
    bench.driver.SetParam(kBufferParam, 1024.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterBlock,
                                   [&]
                                   {
                                       CFakeAudioServer* fake = bench.GetLastFake();
                                       return fake != nullptr && fake->isEnabled.load();
                                   }));
    CFakeAudioServer& server = *bench.GetLastFake();
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.Output(kNetworkLatencyOutput), -1.0);

    // A sender plays, so that the buffer has a latency of its own.
    server.buffer.SetConnected(true);
    DSP::CDynamicAudioStreams streams;
    FillRamp(streams, 2, 1024, 0.0f);
    server.buffer.Push(&streams, 1024, nullptr);
    server.networkDelayMs.store(5.0);
    server.clientDelayMs.store(3.0);
    server.externalDelayMs.store(10.0);
    server.clockOffsetMs.store(-2.5);
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.Output(kNetworkLatencyOutput), 5.0);
    EXPECT_TRUE(bench.filter.IsSenderHeard());
    const double expected = server.buffer.ComputeLatency(8.0);
    EXPECT_GT(expected, 0.0);
    const auto& view = bench.filter.GetServerLatency();
    EXPECT_TRUE(view.IsReceiving());
    EXPECT_DOUBLE_EQ(view.GetLatency(), expected);
    EXPECT_DOUBLE_EQ(view.GetExternalDelay(), 480.0);
    EXPECT_DOUBLE_EQ(bench.filter.GetClockOffsetSamples(), -120.0);

    const struct
    {
        bool isCompensated;
        bool isSynced;
        bool reportsLatency;
    } kCases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.isCompensated * 2 + testCase.isSynced);
        bench.driver.SetParam(kLatencyCompParam, testCase.isCompensated ? 1.0 : 0.0);
        server.isSynced.store(testCase.isSynced);
        server.buffer.Push(&streams, kNetworkServerFilterBlock, nullptr);
        bench.driver.Process(kNetworkServerFilterBlock);
        EXPECT_EQ(view.IsSynced(), testCase.isSynced);
        EXPECT_EQ(bench.filter.GetLatency(),
                  testCase.reportsLatency ? static_cast<int32_t>(std::lround(expected)) : 0);
    }

    // The sender goes while the server keeps what it last measured: the network's delay is not
    // shown (a dash), and the stream's latency, which the host may have been told, stays.
    server.buffer.SetConnected(false);
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_FALSE(bench.filter.IsSenderHeard());
    EXPECT_EQ(bench.Output(kNetworkLatencyOutput), -1.0);
    EXPECT_DOUBLE_EQ(view.GetLatency(), expected);

    bench.driver.SetParam(kReceiveParam, 0.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterBlock, [&] { return !view.IsReceiving(); }));
}

TEST(NetworkServerFilterTest, BlocksWithoutAServerLeaveNoLatencyBehind)
{
    CReceiveBench bench(true);
    bench.Initialize(kNetworkServerFilterBlock);
    bench.driver.SetParam(kLatencyCompParam, 1.0);
    bench.driver.SetParam(kScopeParam, 1.0);
    bench.driver.SetParam(kBufferParam, static_cast<double>(kNetworkServerFilterBlock));
    const auto& view = bench.filter.GetServerLatency();
    for (int block = 0; block < 3; ++block)
        bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_EQ(bench.filter.GetLatency(), 0);
    EXPECT_EQ(bench.Output(kNetworkLatencyOutput), -1.0);
    EXPECT_EQ(bench.driver.Output(1, kNetworkServerFilterBlock - 1), 0.0f);

    bench.driver.SetParam(kReceiveParam, 1.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterBlock,
                                   [&]
                                   {
                                       CFakeAudioServer* fake = bench.GetLastFake();
                                       return fake != nullptr && fake->isEnabled.load();
                                   }));
    CFakeAudioServer& server = *bench.GetLastFake();
    bench.driver.Process(kNetworkServerFilterBlock);
    DSP::CDynamicAudioStreams streams;
    FillRamp(streams, 2, 2 * kNetworkServerFilterBlock, 1.0f);
    server.buffer.Push(&streams, 2 * kNetworkServerFilterBlock, nullptr);
    bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_NE(bench.driver.Output(0, 0), 0.0f);
    const double latency = view.GetLatency();
    EXPECT_GT(latency, 0.0);
    EXPECT_EQ(bench.filter.GetLatency(), static_cast<int32_t>(std::lround(latency)));

    // The server goes: its latency goes with it, as a plain zero, and stays gone.
    bench.driver.SetParam(kReceiveParam, 0.0);
    ASSERT_TRUE(
        bench.ProcessUntil(kNetworkServerFilterBlock, [&] { return view.GetLatency() == 0.0; }));
    for (int block = 0; block < 3; ++block)
        bench.driver.Process(kNetworkServerFilterBlock);
    EXPECT_FALSE(std::signbit(view.GetLatency()));
    EXPECT_EQ(view.GetLatency(), 0.0);
    EXPECT_EQ(bench.filter.GetLatency(), 0);
    EXPECT_EQ(bench.driver.Output(0, 0), 0.0f);
}

// DRIFT reads signed whole parts per million; a drift that rounds to nothing reads a plain "0",
// never "-0" or "+0".
TEST(NetworkServerFilterTest, DriftReadsSignedWholeNumbersWithAPlainZero)
{
    DSP::Filters::CNetworkServerFilter filter(2, "VX Corvex");
    const DataModel::Objects::IParamValueToText* const converter =
        filter.GetOutputParamsInfo().GetAt(kDriftOutput).GetValueToText();
    ASSERT_NE(converter, nullptr);
    const std::unique_ptr<const DataModel::Objects::IParamValueToText> clone(converter->Clone());
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{-0.0, "0"}, {0.0, "0"},   {0.4, "0"},        {-0.4, "0"},
                 {3.0, "+3"}, {-3.0, "-3"}, {1000.0, "+1000"}, {-1000.0, "-1000"}};
    for (const auto& c : cases)
        for (const DataModel::Objects::IParamValueToText* text : {converter, clone.get()})
        {
            SCOPED_TRACE(c.value);
            char* written = nullptr;
            text->ValueToText(c.value, &written);
            EXPECT_STREQ(written, c.text);
            delete[] written;
        }
}

// Sets the "Nickname" text for the next block of driver.
void SetNickname(CEffectTestDriver& driver, const std::string& text)
{
    DSP::CFilterProperties& next = driver.GetVariations().GetNextSet();
    auto* item = Core::MTRefCountString::Create(text.c_str());
    next.GetStringsValues().SetAt(0, item);
    item->Release();
    next.GetDirty(DSP::kInputKindStrings).GetAt(0).SetDirty();
}

// While "Receive" is off no control command takes the changes, and the worker's state keeps
// only a few replaced texts: further nickname changes are held by the audio side. They go
// with later blocks that bring no change of their own, so that the server the command starts
// at last carries the newest nickname.
TEST(NetworkServerFilterTest, HeldNicknameChangesReachTheServerWithLaterBlocks)
{
    for (int changes : {1, 5, 6, 9})
    {
        SCOPED_TRACE(changes);
        CReceiveBench bench(true);
        bench.Initialize(kNetworkServerFilterBlock);
        bench.driver.SetParam(kScopeParam, 1.0);
        for (int change = 0; change < changes; ++change)
        {
            SetNickname(bench.driver, "peer " + std::to_string(change));
            bench.driver.Process(kNetworkServerFilterBlock);
        }
        bench.driver.SetParam(kReceiveParam, 1.0);
        const std::string last = "peer " + std::to_string(changes - 1);
        const auto carriesLast = [&]
        {
            CFakeAudioServer* fake = bench.GetLastFake();
            return fake != nullptr && fake->isEnabled.load() &&
                   std::string(fake->buffer.GetServerName().c_str()) == last;
        };
        EXPECT_TRUE(bench.ProcessUntil(kNetworkServerFilterBlock, carriesLast));
    }
}

TEST(NetworkServerFilterTest, MIDIThruGoesWithTheReceivedEventsToTheContextsOrTheMixersTarget)
{
    CInProcessSender sender(47106, "sender");
    ASSERT_NE(sender.buffer, nullptr);
    CReceiveBench bench(false);
    StartInProcess(bench, 47106, kNetworkServerFilterBlock);
    bench.driver.SetParam(kMIDIThruParam, 1.0);

    MIDI::CBufferMIDITarget contextTarget(16);
    MIDI::CBufferMIDITarget mixerTarget(16);
    MIDI::CBufferMIDITarget localEvents(4);
    MIDI::CMIDIEvent local;
    local.SetMessage(3, 0x90, 60, 100);
    local.SetTime(10.0);
    localEvents.ReceiveEvent(local);
    localEvents.Seek(-1.0);
    MIDI::CBufferMIDITarget sentEvents(4);
    MIDI::CMIDIEvent sent;
    sent.SetMessage(3, 0x90, 64, 90);
    sent.SetTime(5.0);
    sentEvents.ReceiveEvent(sent);
    sentEvents.Seek(-1.0);

    bench.driver.GetContext().midiInput = &localEvents.GetEvents();
    bench.driver.GetContext().midiOutput = &contextTarget;
    const struct
    {
        bool isMixerTarget;
        MIDI::CBufferMIDITarget* expected;
        MIDI::CBufferMIDITarget* other;
    } kCases[] = {{false, &contextTarget, &mixerTarget}, {true, &mixerTarget, &contextTarget}};
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.isMixerTarget);
        bench.filter.SetMIDIThruTarget(testCase.isMixerTarget, &mixerTarget);
        contextTarget.Clear();
        mixerTarget.Clear();
        sender.Push(kNetworkServerFilterBlock, 0.0f, &sentEvents.GetEvents());
        bench.driver.Process(kNetworkServerFilterBlock);
        testCase.expected->Seek(-1.0);
        ASSERT_EQ(testCase.expected->GetCount(), 2);
        // Sorted by time: the received event, then the local one.
        EXPECT_EQ(testCase.expected->GetEventAt(0).GetTime(), 5.0);
        EXPECT_EQ(testCase.expected->GetEventAt(1).GetTime(), 10.0);
        EXPECT_EQ(testCase.other->GetCount(), 0);
        EXPECT_EQ(bench.Output(kMIDIActivityOutput), 1.0);
    }
    bench.filter.SetMIDIThruTarget(false, nullptr);
    bench.driver.GetContext().midiInput = nullptr;
    bench.driver.GetContext().midiOutput = nullptr;
}

// The thru buffer is filled on the audio thread: a block whose events pass its room (4096
// events, the host's longest block when that is more) loses the rest rather than allocate.
TEST(NetworkServerFilterTest, MIDIThruCarriesAtMostItsRoomPerBlock)
{
    constexpr int kRoom = 4096;
    CInProcessSender sender(47107, "sender");
    ASSERT_NE(sender.buffer, nullptr);
    CReceiveBench bench(false);
    StartInProcess(bench, 47107, kNetworkServerFilterBlock);
    bench.driver.SetParam(kMIDIThruParam, 1.0);

    MIDI::CBufferMIDITarget localEvents(kRoom + 1000);
    for (int index = 0; index < kRoom + 1000; ++index)
    {
        MIDI::CMIDIEvent event;
        event.SetMessage(3, 0x90, static_cast<uint8_t>(index % 128), 100);
        event.SetTime(static_cast<double>(index % kNetworkServerFilterBlock));
        localEvents.ReceiveEvent(event);
    }
    localEvents.Seek(-1.0);
    MIDI::CBufferMIDITarget target(2 * kRoom);
    bench.driver.GetContext().midiInput = &localEvents.GetEvents();
    bench.driver.GetContext().midiOutput = &target;
    for (int block = 0; block < 2; ++block)
    {
        SCOPED_TRACE(block);
        target.Clear();
        sender.Push(kNetworkServerFilterBlock, 0.0f);
        bench.driver.Process(kNetworkServerFilterBlock);
        EXPECT_EQ(target.GetCount(), kRoom);
    }
    bench.driver.GetContext().midiInput = nullptr;
    bench.driver.GetContext().midiOutput = nullptr;
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
