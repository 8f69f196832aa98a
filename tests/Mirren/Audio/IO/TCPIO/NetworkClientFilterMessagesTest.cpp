// The send filter against scripted receivers on loopback: the messages each receiver version
// gets, the entries sent only once or on change, the receiver's channel count, the handshake's
// failures and what a reset sends.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/ScriptedReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using DSP::Filters::CNetworkClientFilter;

constexpr int kNetworkClientFilterMessagesBlock = 256;

void StartTCP(CSendBench& bench, int port, int blockSize = kNetworkClientFilterMessagesBlock)
{
    bench.Initialize(blockSize);
    bench.driver.SetParam(kSendScopeParam, 1.0);
    bench.driver.SetParam(kSendPortParam, port);
    bench.driver.SetParam(kSendParam, 1.0);
}

[[nodiscard]] std::vector<CReceivedMessage> Streams(const std::vector<CReceivedMessage>& messages)
{
    std::vector<CReceivedMessage> streams;
    for (const CReceivedMessage& message : messages)
        if (message.type == NetworkMessageType::Stream)
            streams.push_back(message);
    return streams;
}

[[nodiscard]] bool Has(const CReceivedMessage& message, const char* entry)
{
    return message.entries.count(entry) > 0;
}

[[nodiscard]] int CountWith(const std::vector<CReceivedMessage>& messages, const char* entry)
{
    int count = 0;
    for (const CReceivedMessage& message : messages)
        count += Has(message, entry) ? 1 : 0;
    return count;
}

TEST(NetworkClientFilterMessagesTest, EachReceiverVersionGetsItsMessages)
{
    constexpr int kLongBlock = 4096;
    for (const int version : {0, 1, 2})
    {
        SCOPED_TRACE(version);
        CScriptedReceiver receiver(version, 2);
        ASSERT_GT(receiver.GetPort(), 0);
        // Silence under "None": the case where WavPack is still used from version 1 on.
        CSendBench bench(true);
        StartTCP(bench, receiver.GetPort(), kLongBlock);
        int64_t streamed = 0;
        ASSERT_TRUE(RunUntil([&] { bench.Process(kLongBlock); },
                             [&]
                             {
                                 streamed = 0;
                                 for (const auto& stream : Streams(receiver.GetMessages()))
                                     streamed += stream.samples;
                                 return streamed >= 5 * 48000;
                             }));
        const auto messages = receiver.GetMessages();
        bool hasPing = false;
        for (const auto& message : messages)
            hasPing = hasPing || message.type == NetworkMessageType::Ping;
        EXPECT_EQ(hasPing, version >= 2);
        const auto streams = Streams(messages);
        EXPECT_EQ(CountWith(streams, "wpsAudio"), version == 0 ? 0 : int(streams.size()));
        EXPECT_EQ(CountWith(streams, "midi"), version == 0 ? int(streams.size()) : 0);
        // Only the first Stream of the connection carries the queued audio; the round trip goes
        // with it, and again only when a later Ping (version 2 on) measured a shorter one.
        EXPECT_TRUE(Has(streams.front(), "dly"));
        EXPECT_TRUE(Has(streams.front(), "cdly"));
        EXPECT_EQ(CountWith(streams, "cdly"), 1);
        if (version < 2)
        {
            EXPECT_EQ(CountWith(streams, "dly"), 1);
        }
        double lastDelayMs = streams.front().delayMs;
        for (size_t index = 1; index < streams.size(); ++index)
        {
            if (!Has(streams[index], "dly"))
                continue;
            EXPECT_LT(streams[index].delayMs, lastDelayMs);
            lastDelayMs = streams[index].delayMs;
        }
        // Version 0 is asked for its name after every 2 s of audio, counted from the start.
        int64_t sinceName = 0;
        int names = 0;
        for (const auto& stream : streams)
        {
            sinceName += stream.samples;
            if (!Has(stream, "sendName"))
                continue;
            ++names;
            EXPECT_GE(sinceName, 2 * 48000);
            EXPECT_LT(sinceName, 2 * 48000 + 4 * kLongBlock);
            sinceName = 0;
        }
        if (version == 0)
            EXPECT_GE(names, 2);
        else
            EXPECT_EQ(names, 0);
    }
}

// A round trip measured at the handshake while the receiver was held up (its Connect answered
// late) does not stand for the connection: the Ping that follows measures it again, and the
// receiver is told the shorter one on the same connection (with the first Stream already where
// the Ping's reply came first).
TEST(NetworkClientFilterMessagesTest, ARoundTripHeldUpAtTheHandshakeIsMeasuredAgain)
{
    CScriptedReceiver receiver(2, 2, ReceiverFault::ConnectAnsweredLate);
    ASSERT_GT(receiver.GetPort(), 0);
    CSendBench bench;
    StartTCP(bench, receiver.GetPort());
    const double heldUpMs =
        std::chrono::duration<double, std::milli>(CScriptedReceiver::kLatePingReply).count();
    std::vector<CReceivedMessage> delays;
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&]
                         {
                             delays.clear();
                             for (const auto& stream : Streams(receiver.GetMessages()))
                                 if (Has(stream, "dly"))
                                     delays.push_back(stream);
                             return !delays.empty() && delays.back().delayMs < heldUpMs / 2;
                         }))
        << "no shorter round trip was sent";
    EXPECT_EQ(receiver.GetConnections(), 1);
}

// The stream starts with the Connect's reply: its first block is taken while the Ping's reply is
// still on its way (here held up by the receiver), a round trip sooner than after it, and the
// round trip told is the Connect's, which the Ping held up does not lengthen.
TEST(NetworkClientFilterMessagesTest, TheStreamStartsWithoutWaitingForThePingsReply)
{
    CScriptedReceiver receiver(2, 2, ReceiverFault::FirstPingAnsweredLate);
    ASSERT_GT(receiver.GetPort(), 0);
    CSendBench bench;
    StartTCP(bench, receiver.GetPort());
    const double heldUpMs =
        std::chrono::duration<double, std::milli>(CScriptedReceiver::kLatePingReply).count();
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return Streams(receiver.GetMessages()).size() >= 3; }));
    const auto messages = receiver.GetMessages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].type, NetworkMessageType::Connect);
    EXPECT_EQ(messages[1].type, NetworkMessageType::Ping);
    const auto streams = Streams(messages);
    // Read once the Ping was answered: its block began before that, while the reply was held up.
    EXPECT_GE(streams.front().ageMs, 0.75 * heldUpMs);
    ASSERT_TRUE(Has(streams.front(), "dly"));
    for (const auto& stream : streams)
    {
        if (Has(stream, "dly"))
        {
            EXPECT_LT(stream.delayMs, heldUpMs / 2);
        }
    }
    EXPECT_EQ(bench.SendingTo(), CScriptedReceiver::kName);
}

TEST(NetworkClientFilterMessagesTest, TimingEntriesGoOnceAfterEachChange)
{
    CScriptedReceiver receiver(2, 2);
    CSendBench bench;
    CTestTransport transport;
    StartTCP(bench, receiver.GetPort());
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return Streams(receiver.GetMessages()).size() >= 5; }));
    const size_t before = Streams(receiver.GetMessages()).size();
    // Nothing changed since the first Stream.
    for (const char* entry : {"xdly", "synced", "clko"})
        EXPECT_EQ(CountWith(Streams(receiver.GetMessages()), entry), 0) << entry;

    bench.filter.SetExternalDelay(480.0);
    bench.filter.SetSynced(true);
    bench.driver.GetContext().transport = &transport;
    bench.driver.SetParam(kSendClockParam, 1.0);
    const auto sinceChange = [&]
    {
        auto streams = Streams(receiver.GetMessages());
        streams.erase(streams.begin(), streams.begin() + static_cast<std::ptrdiff_t>(before));
        return streams;
    };
    // The blocks run faster than real time: what was sent before the change may still be on its
    // way (many Streams where the receiver reads slowly, a sanitizer's), so the entries are waited
    // for, then ten Streams more, which must not carry them again.
    const auto carriesAll = [&]
    {
        const auto streams = sinceChange();
        return CountWith(streams, "xdly") > 0 && CountWith(streams, "synced") > 0 &&
               CountWith(streams, "clko") > 0;
    };
    const auto step = [&] { bench.Process(kNetworkClientFilterMessagesBlock); };
    EXPECT_TRUE(RunUntil(step, carriesAll));
    const size_t carried = Streams(receiver.GetMessages()).size();
    ASSERT_TRUE(
        RunUntil(step, [&] { return Streams(receiver.GetMessages()).size() >= carried + 10; }));
    const auto streams = sinceChange();
    for (const char* entry : {"xdly", "synced", "clko"})
        EXPECT_EQ(CountWith(streams, entry), 1) << entry;
    // The clock rides along as MIDI.
    EXPECT_GT(CountWith(streams, "midi"), 0);
    bench.driver.GetContext().transport = nullptr;
}

TEST(NetworkClientFilterMessagesTest, AOneChannelReceiverGetsOneChannel)
{
    CScriptedReceiver receiver(2, 1);
    CSendBench bench;
    StartTCP(bench, receiver.GetPort());
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return Streams(receiver.GetMessages()).size() >= 3; }));
    for (const auto& stream : Streams(receiver.GetMessages()))
        EXPECT_EQ(stream.channels, 1);
    EXPECT_EQ(bench.SendingTo(), CScriptedReceiver::kName);
}

// The stream starts before the Ping's reply is read; a reply that is not the Ping's, or none
// within the read timeout, ends the connection there, and the next block tries again.
TEST(NetworkClientFilterMessagesTest, APingAnsweredWithAnythingButOkLeavesTheSenderUnconnected)
{
    for (const ReceiverFault fault : {ReceiverFault::PingAnsweredOK,
                                      ReceiverFault::PingAnsweredThreeBytes,
                                      ReceiverFault::PingUnanswered})
    {
        SCOPED_TRACE(static_cast<int>(fault));
        CScriptedReceiver receiver(2, 2, fault);
        CSendBench bench;
        StartTCP(bench, receiver.GetPort());
        // Every attempt is closed by the sender (this receiver closes none) and a new one
        // follows with a later block.
        ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                             [&]
                             {
                                 return receiver.GetEndedConnections() >= 2 &&
                                        receiver.GetConnections() >= 3;
                             }));
        const auto messages = receiver.GetMessages();
        int connection = 0;
        for (size_t index = 0; index < messages.size(); ++index)
        {
            const CReceivedMessage& message = messages[index];
            if (message.connection == connection)
            {
                EXPECT_TRUE(message.type == NetworkMessageType::Stream ||
                            message.type == NetworkMessageType::Flush);
                continue;
            }
            // Each connection opens with the Connect and the Ping.
            connection = message.connection;
            EXPECT_EQ(message.type, NetworkMessageType::Connect);
            // The newest connection's Ping may still be on its way.
            if (index + 1 == messages.size())
                break;
            EXPECT_EQ(messages[index + 1].type, NetworkMessageType::Ping);
            EXPECT_EQ(messages[index + 1].connection, connection);
            ++index;
        }
    }
}

TEST(NetworkClientFilterMessagesTest, AfterAResetTheFirstMessageAfterTheHandshakeIsFlush)
{
    CScriptedReceiver receiver(2, 2);
    CSendBench bench;
    StartTCP(bench, receiver.GetPort());
    bench.filter.Reset();
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return Streams(receiver.GetMessages()).size() >= 2; }));
    auto messages = receiver.GetMessages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0].type, NetworkMessageType::Connect);
    EXPECT_EQ(messages[1].type, NetworkMessageType::Ping);
    EXPECT_EQ(messages[2].type, NetworkMessageType::Flush);
    EXPECT_EQ(messages[3].type, NetworkMessageType::Stream);

    // A reset while streaming: the receiver hears the Flush before any audio that follows the
    // reset, however many Streams of the audio before it were still on their way. From the
    // reset on the bench sends a level its signal never reaches, so that each Stream tells
    // which side of the reset its audio comes from.
    constexpr float kAfterReset = 0.9f;
    const auto isAfterReset = [](const CReceivedMessage& message)
    {
        return message.type == NetworkMessageType::Stream &&
               std::any_of(message.firstChannel.begin(), message.firstChannel.end(),
                           [](float sample) { return std::fabs(sample - kAfterReset) < 0.01f; });
    };
    const size_t before = messages.size();
    bench.filter.Reset();
    bench.driver.SetInputSignal([](int, int) { return kAfterReset; });
    size_t firstAfter = 0;
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&]
                         {
                             messages = receiver.GetMessages();
                             for (firstAfter = before; firstAfter < messages.size(); ++firstAfter)
                                 if (isAfterReset(messages[firstAfter]))
                                     return true;
                             return false;
                         }));
    const auto first = messages.begin() + static_cast<std::ptrdiff_t>(before);
    const auto last = messages.begin() + static_cast<std::ptrdiff_t>(firstAfter);
    EXPECT_TRUE(std::any_of(first, last, [](const CReceivedMessage& message)
                            { return message.type == NetworkMessageType::Flush; }))
        << "no Flush between the reset and the first Stream of the audio after it";
}

TEST(NetworkClientFilterMessagesTest, AMisbehavingReceiverLeavesTheSenderConnectingUntilAGoodOne)
{
    // Where the exchange fails, and what "Sending To" shows between the attempts: a receiver
    // that answered the Connect keeps its name shown until the next attempt; one that took the
    // connection and closed it or stayed silent shows as busy; one that answered with what is
    // not a reply shows as connecting.
    const struct
    {
        ReceiverFault fault;
        const char* shown;
    } kCases[] = {
        {ReceiverFault::CloseAfterAccept, CNetworkClientFilter::kReceiverBusy},
        {ReceiverFault::CloseAfterConnect, CNetworkClientFilter::kReceiverBusy},
        {ReceiverFault::WrongMagic, CNetworkClientFilter::kConnecting},
        {ReceiverFault::HugeLength, CNetworkClientFilter::kConnecting},
        {ReceiverFault::CloseMidStream, CNetworkClientFilter::kReceiverBusy},
        {ReceiverFault::CloseAfterReply, CScriptedReceiver::kName},
        {ReceiverFault::CloseAfterPing, CScriptedReceiver::kName},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(static_cast<int>(testCase.fault));
        CScriptedReceiver bad(2, 2, testCase.fault);
        CSendBench bench;
        StartTCP(bench, bad.GetPort());
        // Attempt after attempt, one per block.
        ASSERT_TRUE(
            RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); }, [&]
                     { return bad.GetConnections() >= 3 && bench.SendingTo() == testCase.shown; }))
            << bench.SendingTo();
        if (testCase.fault != ReceiverFault::CloseMidStream)
        {
            EXPECT_TRUE(Streams(bad.GetMessages()).empty());
        }

        CScriptedReceiver good(2, 2);
        bench.driver.SetParam(kSendPortParam, good.GetPort());
        ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                             [&]
                             {
                                 return bench.SendingTo() == CScriptedReceiver::kName &&
                                        Streams(good.GetMessages()).size() >= 3;
                             }));
    }
}

TEST(NetworkClientFilterMessagesTest, UnusableRepliesKeepTheLastLatencyAndAnUnknownChannelCount)
{
    const ReceiverFault kFaults[] = {ReceiverFault::NaNLatency, ReceiverFault::NoChannels,
                                     ReceiverFault::NegativeChannels};
    for (const ReceiverFault fault : kFaults)
    {
        SCOPED_TRACE(static_cast<int>(fault));
        CScriptedReceiver receiver(2, 2, fault);
        CSendBench bench;
        StartTCP(bench, receiver.GetPort());
        ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                             [&] { return Streams(receiver.GetMessages()).size() >= 10; }));
        bench.Process(kNetworkClientFilterMessagesBlock);
        EXPECT_EQ(bench.filter.GetLatencySamples(), 0.0);
        // An unknown count: every channel goes.
        for (const auto& stream : Streams(receiver.GetMessages()))
            EXPECT_EQ(stream.channels, 2);
        EXPECT_EQ(bench.SendingTo(), CScriptedReceiver::kName);
    }
}

TEST(NetworkClientFilterMessagesTest, TheReceiversLatencyFeedsTheLatencyAndTheClock)
{
    CScriptedReceiver receiver(2, 2);
    receiver.SetLatencyMs(10.0);
    CSendBench bench;
    StartTCP(bench, receiver.GetPort());
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return bench.filter.GetLatencySamples() == 480.0; }));

    CPairedReceiver paired;
    paired.latency.store(480.0);
    paired.externalDelay.store(96.0);
    bench.filter.SetPairedReceiver(&paired);
    bench.filter.SetExternalDelay(48.0);
    CTestTransport transport;
    const struct
    {
        const char* name;
        bool hasTransport;
        double mode;
        bool isPairedReceiving;
        double offsetSamples;
    } kCases[] = {
        {"no transport", false, 3.0, true, 0.0},
        {"off", true, 0.0, true, 0.0},
        {"unaltered", true, 1.0, true, 96.0 - 48.0},
        {"ahead", true, 2.0, true, 480.0 + 96.0 - 48.0},
        {"roundtrip", true, 3.0, true, 480.0 + 480.0 + 96.0 - 48.0},
        {"roundtrip, receiver off", true, 3.0, false, 480.0 - 48.0},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.name);
        bench.driver.GetContext().transport = testCase.hasTransport ? &transport : nullptr;
        bench.driver.SetParam(kSendClockParam, testCase.mode);
        paired.isReceiving.store(testCase.isPairedReceiving);
        bench.Process(kNetworkClientFilterMessagesBlock);
        EXPECT_NEAR(bench.filter.GetClockOffsetSamples(), testCase.offsetSamples, 1e-6);
    }

    // "Latency Comp": the receiver's latency, unless the paired receiver receives synced.
    bench.driver.SetParam(kSendLatencyCompParam, 1.0);
    paired.isReceiving.store(true);
    bench.Process(kNetworkClientFilterMessagesBlock);
    EXPECT_EQ(bench.filter.GetLatency(), 480);
    paired.isSynced.store(true);
    EXPECT_EQ(bench.filter.GetLatency(), 0);
    bench.filter.SetPairedReceiver(nullptr);
    bench.driver.GetContext().transport = nullptr;
}

// A receiver that goes leaves no latency behind: while the sender tries again, nothing plays
// what it sends late, so the latency and what it reports with "Latency Comp" are 0; the next
// receiver's report counts from its first reply.
TEST(NetworkClientFilterMessagesTest, TheLatencyIsZeroOnceTheReceiverIsGone)
{
    auto receiver = std::make_unique<CScriptedReceiver>(2, 2);
    receiver->SetLatencyMs(10.0);
    CSendBench bench;
    StartTCP(bench, receiver->GetPort());
    bench.driver.SetParam(kSendLatencyCompParam, 1.0);
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return bench.filter.GetLatencySamples() == 480.0; }));
    EXPECT_EQ(bench.filter.GetLatency(), 480);
    receiver.reset();
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return bench.SendingTo() == CNetworkClientFilter::kConnecting; }))
        << bench.SendingTo();
    // Attempt after attempt, one per block: the latency stays 0 through them.
    for (int block = 0; block < 20; ++block)
    {
        bench.Process(kNetworkClientFilterMessagesBlock);
        ASSERT_EQ(bench.filter.GetLatencySamples(), 0.0) << "block " << block;
        ASSERT_EQ(bench.filter.GetLatency(), 0);
    }

    CScriptedReceiver next(2, 2);
    next.SetLatencyMs(5.0);
    bench.driver.SetParam(kSendPortParam, next.GetPort());
    ASSERT_TRUE(RunUntil([&] { bench.Process(kNetworkClientFilterMessagesBlock); },
                         [&] { return bench.filter.GetLatencySamples() == 240.0; }));
    EXPECT_EQ(bench.filter.GetLatency(), 240);
}

TEST(NetworkClientFilterMessagesTest, TheClockStartsAfreshOnlyAfterItWasTurnedOff)
{
    // The messages a clock sends when it starts, as opposed to the running pulses.
    const uint8_t kStarts[] = {0xF0, 0xF2, 0xFA, 0xFB};
    const auto startsIn = [&](const std::vector<CReceivedMessage>& streams)
    {
        int count = 0;
        for (const auto& stream : streams)
            for (const uint8_t status : kStarts)
                count += static_cast<int>(stream.statuses.count(status));
        return count;
    };
    CScriptedReceiver receiver(2, 2);
    CSendBench bench;
    CTestTransport transport;
    StartTCP(bench, receiver.GetPort());
    bench.driver.GetContext().transport = &transport;
    // The host position stands still while the clock is off, so that only a reset, not a jump
    // of the position, can make the clock start again.
    bool isMoving = true;
    const auto block = [&]
    {
        bench.Process(kNetworkClientFilterMessagesBlock);
        if (isMoving)
            transport.Advance(kNetworkClientFilterMessagesBlock, CSendBench::kRate);
    };
    const auto streamsAfter = [&](size_t first)
    {
        auto streams = Streams(receiver.GetMessages());
        streams.erase(streams.begin(), streams.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(first, streams.size())));
        return streams;
    };
    // Streams whose blocks were all made in the current mode: the mode changes between runs
    // of the sender, so one more Stream is skipped.
    const auto runMode = [&](double mode, size_t streams)
    {
        bench.driver.SetParam(kSendClockParam, mode);
        block();
        const size_t first = Streams(receiver.GetMessages()).size() + 1;
        EXPECT_TRUE(RunUntil(block, [&] { return streamsAfter(first).size() >= streams; }));
        return streamsAfter(first);
    };
    // Every Stream from the change on, the one that holds the change's first block included:
    // a loaded sender may pack that block with the blocks before it.
    const auto runModeFromChange = [&](double mode, size_t streams)
    {
        const size_t first = Streams(receiver.GetMessages()).size();
        bench.driver.SetParam(kSendClockParam, mode);
        EXPECT_TRUE(RunUntil(block, [&] { return streamsAfter(first).size() >= streams; }));
        return streamsAfter(first);
    };
    ASSERT_TRUE(RunUntil(block, [&] { return Streams(receiver.GetMessages()).size() >= 3; }));

    auto streams = runMode(1.0, 40);
    ASSERT_GT(CountWith(streams, "midi"), 0);
    // Running: only pulses once it has started.
    streams = runMode(2.0, 10);
    EXPECT_EQ(startsIn(streams), 0);
    EXPECT_GT(CountWith(streams, "midi"), 0);
    isMoving = false;
    streams = runMode(0.0, 5);
    EXPECT_EQ(CountWith(streams, "midi"), 0);
    isMoving = true;
    // Turned off, then on again: both generators begin as at the first block. The blocks made
    // while the clock was off carry no MIDI, so a start can only come from the new mode.
    streams = runModeFromChange(1.0, 10);
    EXPECT_GT(startsIn(streams), 0);
    bench.driver.GetContext().transport = nullptr;
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
