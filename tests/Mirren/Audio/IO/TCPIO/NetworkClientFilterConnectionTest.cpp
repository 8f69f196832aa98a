// The send filter's connection through changes on either side: Send off, a new port, a new
// packet size, the host name outside the network scope, a host name that does not resolve, is
// missing or is corrected while an attempt waits, an interrupt that comes after its change was
// taken, and receive filters that stop, move or go away.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/DeferredCall.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Platform/Sockets/Socket.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/ScriptedReceiver.h"
#include "tests/Mirren/Audio/IO/TCPIO/StampedPeer.h"
#include "tests/Support/RealTimeLoopPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using DSP::Filters::CNetworkClientFilter;

constexpr int kNetworkClientFilterConnectionBlock = 256;

[[nodiscard]] size_t CountOf(CScriptedReceiver& receiver, NetworkMessageType type)
{
    size_t count = 0;
    for (const auto& message : receiver.GetMessages())
        count += message.type == type ? 1 : 0;
    return count;
}

// A sender streaming to receiver in scope "Local Machine".
void Connect(CSendBench& bench, CScriptedReceiver& receiver)
{
    bench.Initialize(kNetworkClientFilterConnectionBlock);
    bench.driver.SetParam(kSendScopeParam, 1.0);
    bench.driver.SetParam(kSendPortParam, receiver.GetPort());
    bench.driver.SetParam(kSendParam, 1.0);
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return CountOf(receiver, NetworkMessageType::Stream) >= 3; }));
}

// Blocks, with time for the sender between them, while nothing is expected to happen.
void IdleBlocks(CSendBench& bench, int count)
{
    for (int block = 0; block < count; ++block)
    {
        bench.Process(kNetworkClientFilterConnectionBlock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(NetworkClientFilterConnectionTest, SendOffTearsDownAtOnceAndNoAttemptFollows)
{
    CScriptedReceiver receiver(2, 2);
    CSendBench bench;
    Connect(bench, receiver);
    bench.driver.SetParam(kSendParam, 0.0);
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return bench.SendingTo() == CNetworkClientFilter::kNotConnected; }));
    // Blocks sent before the teardown may still be on their way: the count starts once the
    // receiver has seen the connection end.
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return receiver.GetEndedConnections() == 1; }));
    const size_t connects = CountOf(receiver, NetworkMessageType::Connect);
    const size_t streams = CountOf(receiver, NetworkMessageType::Stream);
    IdleBlocks(bench, 30);
    EXPECT_EQ(CountOf(receiver, NetworkMessageType::Connect), connects);
    EXPECT_EQ(CountOf(receiver, NetworkMessageType::Stream), streams);
    EXPECT_EQ(receiver.GetConnections(), 1);
    EXPECT_EQ(bench.SendingTo(), CNetworkClientFilter::kNotConnected);
}

TEST(NetworkClientFilterConnectionTest, ANewPortShowsNotConnectedThenConnectingAtTheNextBlock)
{
    CScriptedReceiver receiver(2, 2);
    CSendBench bench;
    Connect(bench, receiver);
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return bench.SendingTo() == CScriptedReceiver::kName; }));
    bench.driver.SetParam(kSendPortParam, FreePort());
    // Blocks with time between them for the sender to finish its run: every status it shows
    // between blocks is seen.
    std::vector<std::string> shown;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            bench.Process(kNetworkClientFilterConnectionBlock);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string status = bench.SendingTo();
            if (shown.empty() || shown.back() != status)
                shown.push_back(status);
        },
        [&] { return shown.back() == CNetworkClientFilter::kConnecting; }));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], CNetworkClientFilter::kNotConnected);
}

TEST(NetworkClientFilterConnectionTest, ANewPacketSizeRepeatsTheHandshakeAndSizesEveryStream)
{
    CScriptedReceiver receiver(2, 2);
    CSendBench bench;
    Connect(bench, receiver);
    bench.driver.SetParam(kSendPacketParam, 512.0);
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return CountOf(receiver, NetworkMessageType::Connect) >= 2; }));
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return CountOf(receiver, NetworkMessageType::Stream) >= 12; }));
    const auto messages = receiver.GetMessages();
    size_t secondConnect = 0;
    for (size_t index = 0; index < messages.size(); ++index)
        if (messages[index].type == NetworkMessageType::Connect)
            secondConnect = index;
    int streams = 0;
    for (size_t index = secondConnect; index < messages.size(); ++index)
    {
        if (messages[index].type != NetworkMessageType::Stream)
            continue;
        ++streams;
        EXPECT_EQ(messages[index].samples, 512);
    }
    EXPECT_GT(streams, 0);
}

TEST(NetworkClientFilterConnectionTest, TheHostNameCountsOnlyInTheNetworkScope)
{
    CScriptedReceiver receiver(2, 2);
    CSendBench bench;
    // Another loopback address, where nobody listens on the port.
    SetString(bench.driver, kHostnameString, "127.0.0.2");
    Connect(bench, receiver);
    EXPECT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return bench.SendingTo() == CScriptedReceiver::kName; }));

    // In the network scope the name is used.
    const int connections = receiver.GetConnections();
    bench.driver.SetParam(kSendScopeParam, 2.0);
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return bench.SendingTo() == CNetworkClientFilter::kConnecting; }));
    IdleBlocks(bench, 5);
    EXPECT_EQ(receiver.GetConnections(), connections);

    SetString(bench.driver, kHostnameString, "localhost");
    EXPECT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return bench.SendingTo() == CScriptedReceiver::kName; }));
}

TEST(NetworkClientFilterConnectionTest, ReceiveFiltersThatStopMoveOrGoAwayAreFoundAgain)
{
    const int port = FreePort();
    auto receiver = std::make_unique<CReceiveBench>(false);
    const auto startReceiver = [&](int receivePort)
    {
        receiver->Initialize(kNetworkClientFilterConnectionBlock);
        receiver->driver.SetParam(kScopeParam, 1.0);
        receiver->driver.SetParam(kPortParam, receivePort);
        receiver->driver.SetParam(kReceiveParam, 1.0);
    };
    startReceiver(port);
    CSendBench sender;
    sender.Initialize(kNetworkClientFilterConnectionBlock);
    sender.driver.SetParam(kSendScopeParam, 1.0);
    sender.driver.SetParam(kSendPortParam, port);
    sender.driver.SetParam(kSendParam, 1.0);
    const auto block = [&]
    {
        sender.Process(kNetworkClientFilterConnectionBlock);
        if (receiver != nullptr)
            receiver->driver.Process(kNetworkClientFilterConnectionBlock);
    };
    const auto expectConnected = [&] { return sender.SendingTo() == "anonymous"; };
    const auto expectConnecting = [&]
    { return sender.SendingTo() == CNetworkClientFilter::kConnecting; };
    ASSERT_TRUE(RunUntil(block, expectConnected));

    // Receive off, then on again.
    receiver->driver.SetParam(kReceiveParam, 0.0);
    ASSERT_TRUE(RunUntil(block, expectConnecting));
    receiver->driver.SetParam(kReceiveParam, 1.0);
    ASSERT_TRUE(RunUntil(block, expectConnected));

    // The receiver moves; the sender follows.
    const int moved = FreePort();
    receiver->driver.SetParam(kPortParam, moved);
    ASSERT_TRUE(RunUntil(block, expectConnecting));
    sender.driver.SetParam(kSendPortParam, moved);
    ASSERT_TRUE(RunUntil(block, expectConnected));

    // The receiver is destroyed, and another one takes its place.
    receiver.reset();
    ASSERT_TRUE(RunUntil(block, expectConnecting));
    receiver = std::make_unique<CReceiveBench>(false);
    startReceiver(moved);
    EXPECT_TRUE(RunUntil(block, expectConnected));
}

// A receiver serves one sender at a time: a second one is taken into its waiting connections
// and never answered, or refused at once beyond them. Each locked-out sender says so, and the
// first of them is served once the receiver is free.
TEST(NetworkClientFilterConnectionTest, ASenderLockedOutByAnotherShowsTheReceiverBusy)
{
    ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, CSendBench::kRate);
    server.GetStreamBuffer()->Configure(2, 8192);
    server.GetStreamBuffer()->SetServerName("receiver");
    ASSERT_TRUE(server.Start());
    server.Enable();
    auto streaming = std::make_unique<CSendBench>();
    streaming->Initialize(kNetworkClientFilterConnectionBlock);
    streaming->driver.SetParam(kSendScopeParam, 1.0);
    streaming->driver.SetParam(kSendPortParam, server.GetListeningPort());
    streaming->driver.SetParam(kSendParam, 1.0);
    ASSERT_TRUE(RunUntil([&] { streaming->Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return streaming->SendingTo() == "receiver"; }));

    // Beyond the waiting connections some are refused at once; all show the same.
    std::vector<std::unique_ptr<CSendBench>> lockedOut;
    for (int index = 0; index < CLightTCPServer::kMaxPendingConnections + 2; ++index)
    {
        auto bench = std::make_unique<CSendBench>();
        bench->Initialize(kNetworkClientFilterConnectionBlock);
        bench->driver.SetParam(kSendScopeParam, 1.0);
        bench->driver.SetParam(kSendPortParam, server.GetListeningPort());
        bench->driver.SetParam(kSendParam, 1.0);
        lockedOut.push_back(std::move(bench));
    }
    const auto step = [&]
    {
        if (streaming != nullptr)
            streaming->Process(kNetworkClientFilterConnectionBlock);
        for (auto& bench : lockedOut)
            bench->Process(kNetworkClientFilterConnectionBlock);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    ASSERT_TRUE(RunUntil(step,
                         [&]
                         {
                             for (auto& bench : lockedOut)
                                 if (bench->SendingTo() != CNetworkClientFilter::kReceiverBusy)
                                     return false;
                             return true;
                         }));
    EXPECT_GT(server.GetRefusedConnections(), 0);
    EXPECT_EQ(streaming->SendingTo(), "receiver");

    // The streaming sender goes away: one of the others is served and shows the receiver.
    streaming.reset();
    ASSERT_TRUE(RunUntil(step,
                         [&]
                         {
                             for (auto& bench : lockedOut)
                                 if (bench->SendingTo() == "receiver")
                                     return true;
                             return false;
                         }));
}

// A name with an empty label cannot be put into a query: the resolver refuses it without asking a
// name server, so the test stays on this machine.
constexpr const char* kUnresolvableHost = "no..such..host";

// In the network scope a host name that does not resolve says so, and keeps saying so through
// the attempts that follow, with the route's fault state; a name that resolves then connects. No
// host name at all says that instead, and nothing is tried; Send off shows the route off.
TEST(NetworkClientFilterConnectionTest, AHostThatIsNotFoundOrMissingSaysSo)
{
    using DSP::Filters::RouteState;
    ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, CSendBench::kRate);
    server.GetStreamBuffer()->Configure(2, 8192);
    server.GetStreamBuffer()->SetServerName("receiver");
    ASSERT_TRUE(server.Start());
    server.Enable();
    CSendBench bench;
    bench.Initialize(kNetworkClientFilterConnectionBlock);
    bench.driver.SetParam(kSendScopeParam, 2.0);
    bench.driver.SetParam(kSendPortParam, server.GetListeningPort());
    SetString(bench.driver, kHostnameString, kUnresolvableHost);
    bench.driver.SetParam(kSendParam, 1.0);
    const auto block = [&] { bench.Process(kNetworkClientFilterConnectionBlock); };
    const auto shows = [&](const char* text)
    { return [&bench, text] { return bench.SendingTo() == text; }; };

    ASSERT_TRUE(RunUntil(block, shows(CNetworkClientFilter::kHostNotFound)));
    EXPECT_EQ(bench.filter.GetRouteState(), RouteState::Fault);
    // Every further attempt asks again and finds nothing: the text does not fall back to
    // connecting in between.
    for (int index = 0; index < 20; ++index)
    {
        block();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(bench.SendingTo(), CNetworkClientFilter::kHostNotFound) << "block " << index;
    }

    SetString(bench.driver, kHostnameString, "127.0.0.1");
    ASSERT_TRUE(RunUntil(block, shows("receiver")));
    EXPECT_EQ(bench.filter.GetRouteState(), RouteState::Connected);

    SetString(bench.driver, kHostnameString, "");
    ASSERT_TRUE(RunUntil(block, shows(CNetworkClientFilter::kNoHost)));
    EXPECT_EQ(bench.filter.GetRouteState(), RouteState::Fault);
    IdleBlocks(bench, 5);
    EXPECT_EQ(bench.SendingTo(), CNetworkClientFilter::kNoHost);

    bench.driver.SetParam(kSendParam, 0.0);
    ASSERT_TRUE(RunUntil(block, shows(CNetworkClientFilter::kNotConnected)));
    EXPECT_EQ(bench.filter.GetRouteState(), RouteState::Off);
}

// A host name corrected while an attempt waits on the wrong one (here a host that takes the
// connection and never answers, which holds the handshake for its read timeouts; a name server
// that is slow to say a name is unknown holds it the same way) is reached at once: the change
// ends the attempt instead of waiting it out.
TEST(NetworkClientFilterConnectionTest, ACorrectedHostIsReachedWithoutWaitingOutTheAttemptBefore)
{
    ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, CSendBench::kRate);
    server.GetStreamBuffer()->Configure(2, 8192);
    server.GetStreamBuffer()->SetServerName("receiver");
    ASSERT_TRUE(server.Start());
    server.Enable();
    const int port = server.GetListeningPort();
    // The same port on another loopback address: connections are taken by the system and never
    // accepted, so the handshake waits for a reply that never comes.
    int silent = Platform::Sockets::CreateListeningSocket(
        "127.0.0.2", port, 0, Platform::Sockets::SetDefaultSocketOptions);
    ASSERT_NE(silent, Platform::Sockets::kInvalidSocket);
    CSendBench bench;
    bench.Initialize(kNetworkClientFilterConnectionBlock);
    bench.driver.SetParam(kSendScopeParam, 2.0);
    bench.driver.SetParam(kSendPortParam, port);
    SetString(bench.driver, kHostnameString, "127.0.0.2");
    bench.driver.SetParam(kSendParam, 1.0);
    const auto block = [&] { bench.Process(kNetworkClientFilterConnectionBlock); };
    ASSERT_TRUE(RunUntil(block,
                         [&] { return bench.SendingTo() == CNetworkClientFilter::kConnecting; }));
    // Well inside the attempt's wait for the reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    SetString(bench.driver, kHostnameString, "127.0.0.1");
    const auto corrected = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunUntil(block, [&] { return bench.SendingTo() == "receiver"; }));
    // The stale attempt alone would have held the sender for over 3 s more (two reads of 2 s).
    EXPECT_LT(std::chrono::steady_clock::now() - corrected, std::chrono::seconds(2));
    Platform::Sockets::CloseSocket(silent);
}

// Holds the process's deferred thread in a run of its own until released, as a busy machine
// keeps that thread (below the audio pool's level) from running while the sender runs; made
// after the filters whose calls it is to hold back, so that those run before its next run.
class CDeferredThreadHold
{
public:
    void Hold()
    {
        isHeld.store(true);
        call.Request();
        ASSERT_TRUE(started.Wait(kWaitMs));
    }
    // Lets the held run end, and returns once the calls asked for meanwhile have run.
    void Release()
    {
        isHeld.store(false);
        release.Set();
        call.Request();
        ASSERT_TRUE(ranAgain.Wait(kWaitMs));
    }

private:
    static constexpr int kWaitMs = 10000;

    void Run()
    {
        if (runs.fetch_add(1) > 0)
        {
            ranAgain.Set();
            return;
        }
        started.Set();
        if (isHeld.load())
            static_cast<void>(release.Wait(kWaitMs));
    }

    std::atomic<bool> isHeld{false};
    std::atomic<int> runs{0};
    System::CEvent started{false};
    System::CEvent release{false};
    System::CEvent ranAgain{false};
    Core::TCommand<CDeferredThreadHold> command{this, &CDeferredThreadHold::Run};
    System::CDeferredCall call{command};
};

// "Send" switched on again while the deferred thread is held up: the interrupt asked for the
// change runs only once the sender, which took the change at once, is waiting for the new
// connection's handshake. That attempt is for the route wanted now, and goes on: the stream
// follows on that connection, not on one made after a wait for a change already taken (which a
// host switching "Send" on for less than that wait would never hear).
TEST(NetworkClientFilterConnectionTest, AnInterruptForAChangeAlreadyTakenLeavesItsAttempt)
{
    // Each Connect is answered late: the attempt is still waiting when the interrupt runs.
    CScriptedReceiver receiver(2, 2, ReceiverFault::ConnectAnsweredLate);
    CSendBench bench;
    Connect(bench, receiver);
    const auto block = [&] { bench.Process(kNetworkClientFilterConnectionBlock); };
    bench.driver.SetParam(kSendParam, 0.0);
    ASSERT_TRUE(RunUntil(block, [&] { return receiver.GetEndedConnections() == 1; }));
    const size_t firstStreams = CountOf(receiver, NetworkMessageType::Stream);

    CDeferredThreadHold hold;
    hold.Hold();
    bench.driver.SetParam(kSendParam, 1.0);
    ASSERT_TRUE(RunUntil(block, [&] { return receiver.GetConnections() == 2; }));
    hold.Release();
    ASSERT_TRUE(RunUntil(block, [&]
                         { return CountOf(receiver, NetworkMessageType::Stream) > firstStreams; }));
    const std::vector<CReceivedMessage> messages = receiver.GetMessages();
    const auto stream = std::find_if(messages.begin(), messages.end(),
                                     [](const CReceivedMessage& message) {
                                         return message.type == NetworkMessageType::Stream &&
                                                message.connection > 1;
                                     });
    ASSERT_NE(stream, messages.end());
    EXPECT_EQ(stream->connection, 2);
    EXPECT_EQ(receiver.GetConnections(), 2);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// A receiver on this machine sees at the handshake that the send filter reads its clock, so it
// takes the filter's stamps.
TEST(NetworkClientFilterConnectionTest, AReceiverOnThisMachineSharesTheSendersClock)
{
    ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, CSendBench::kRate);
    CAudioMIDIStreamBuffer& buffer = *server.GetStreamBuffer();
    buffer.Configure(2, 8192);
    buffer.SetServerName("receiver");
    ASSERT_TRUE(server.Start());
    server.Enable();
    CSendBench bench;
    bench.Initialize(kNetworkClientFilterConnectionBlock);
    bench.driver.SetParam(kSendScopeParam, 1.0);
    bench.driver.SetParam(kSendPortParam, server.GetListeningPort());
    bench.driver.SetParam(kSendParam, 1.0);
    EXPECT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterConnectionBlock); },
                         [&] { return server.IsSenderClockShared(); }));
}

constexpr int kCallSenderBlock = 512;
constexpr int kCallReceiverBlock = 256;
// The ramp the sender plays: sample i carries i / kCallRampSteps, exact in a float.
constexpr double kCallRampSteps = 1 << 20;

struct CCallRun
{
    double latency = -1.0;
    // The middle of the lags heard over the run's last half second, -1 without.
    double heardLag = -1.0;
    // The most the paced loop ran behind its clock, in seconds.
    double mostBehindSeconds = 0.0;
};

// A send filter on blocks of 512 whose host's call began callEarlierSamples before the filter ran
// (the host's other plug-ins, or the filters before it, took that long) streams to a receiver on
// blocks of 256, paced in real time for 1.5 s at a host audio thread's priority where one is
// granted. The lag heard at a pull is how long before that pull's host call the sender's host
// began the call for the sample the pull plays first.
CCallRun RunWithCallsBegun(int callEarlierSamples)
{
    const Corvex::Testing::CRealTimeLoopPriority priority;
    CCallRun run;
    CStampedReceiver receiver(CSendBench::kRate, 8192, 2048, kCallReceiverBlock);
    EXPECT_TRUE(receiver.isStarted);
    CSendBench bench;
    bench.driver.SetInputSignal(
        [&bench](int channel, int sample)
        {
            return channel == 0 ? static_cast<float>((bench.position + sample) / kCallRampSteps)
                                : 0.0f;
        });
    bench.Initialize(kCallSenderBlock);
    bench.driver.SetParam(kSendScopeParam, 1.0);
    bench.driver.SetParam(kSendPortParam, receiver.server.GetListeningPort());
    bench.driver.SetParam(kSendParam, 1.0);
    const auto now = [] { return System::GetSystemPerformanceCounter().GetCount(); };
    const auto earlier = static_cast<int64_t>(callEarlierSamples / CSendBench::kRate *
                                              System::kPerformanceCountsPerSecond);
    std::vector<int64_t> callsBegun;
    const auto send = [&]
    {
        callsBegun.push_back(now() - earlier);
        bench.driver.GetContext().callCount = callsBegun.back();
        bench.Process(kCallSenderBlock);
    };
    EXPECT_TRUE(RunUntil(send, [&] { return receiver.server.IsSenderClockShared(); }));
    std::vector<std::pair<int64_t, double>> heard;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [](double value)
    {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(value));
    };
    int64_t sent = 0;
    int64_t pulled = 0;
    while (pulled * kCallReceiverBlock < static_cast<int64_t>(1.5 * CSendBench::kRate))
    {
        const double sendAt = static_cast<double>(sent * kCallSenderBlock) / CSendBench::kRate;
        const double pullAt = static_cast<double>(pulled * kCallReceiverBlock) / CSendBench::kRate;
        const auto due = start + seconds(std::min(sendAt, pullAt));
        std::this_thread::sleep_until(due);
        run.mostBehindSeconds = std::max(
            run.mostBehindSeconds,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - due).count());
        if (sendAt <= pullAt)
        {
            send();
            ++sent;
            continue;
        }
        const int64_t pullBegun = now();
        const bool isPlayed = receiver.Pull(-1, pullBegun);
        ++pulled;
        const double index = receiver.SampleAt(0) * kCallRampSteps;
        const auto block = static_cast<size_t>(index / kCallSenderBlock);
        if (!isPlayed || index <= 0.0 || block >= callsBegun.size())
            continue;
        const double begun = static_cast<double>(callsBegun[block]) +
                             (index - static_cast<double>(block) * kCallSenderBlock) /
                                 CSendBench::kRate * System::kPerformanceCountsPerSecond;
        heard.emplace_back(pullBegun, (static_cast<double>(pullBegun) - begun) /
                                          System::kPerformanceCountsPerSecond * CSendBench::kRate);
    }
    run.latency = receiver.Latency();
    const int64_t judgedFrom = now() - System::kPerformanceCountsPerSecond / 2;
    std::vector<double> lags;
    for (const auto& [at, lag] : heard)
    {
        if (at >= judgedFrom)
            lags.push_back(lag);
    }
    if (!lags.empty())
    {
        std::nth_element(lags.begin(), lags.begin() + static_cast<std::ptrdiff_t>(lags.size() / 2),
                         lags.end());
        run.heardLag = lags[lags.size() / 2];
    }
    return run;
}

// The send filter stamps its block with when the host's call began, as the block's context says,
// not with when the filter itself runs: the work done before it in the same call is part of the
// delay heard. A receiver that took the filter's own time would read 1536 samples short. The
// receiver measures on the clock, so blocks its loop ran late, then back to back, move what it
// reads by their lateness: a run whose loop fell behind by more than three quarters of the
// receiver's block (a busy machine that did not grant the priority) says so and is not judged,
// and a run that fell behind by less is judged within a block and that lateness.
TEST(NetworkClientFilterConnectionTest, TheStampIsWhenTheHostsCallBegan)
{
    for (const int callEarlier : {0, 1536})
    {
        SCOPED_TRACE(callEarlier);
        const CCallRun run = RunWithCallsBegun(callEarlier);
        ASSERT_GE(run.heardLag, 0.0);
        if (run.mostBehindSeconds > 0.75 * kCallReceiverBlock / CSendBench::kRate)
        {
            std::printf("call begun %d samples earlier: the loop ran up to %.1f ms behind its "
                        "clock: the latency read (%.0f against a lag heard of %.0f) is not "
                        "judged\n",
                        callEarlier, run.mostBehindSeconds * 1000.0, run.latency, run.heardLag);
            continue;
        }
        // A pull the loop made late hears the sample that much later than its call was due;
        // the reading knows nothing of that.
        EXPECT_NEAR(run.latency, run.heardLag,
                    kCallReceiverBlock + run.mostBehindSeconds * CSendBench::kRate);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
