// A sender written out by hand for the latency tests: it connects with or without naming its
// clock, reads that clock off by a chosen offset, sends blocks with the stamps and delay entries
// a test chooses, and waits until the receiver has taken them; and the receive server it talks
// to, pulled by the test as a host would.
#pragma once

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/ClockIdentity.h"
#include "Mirren/System/PerformanceCounter.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO::Testing
{

// This process's clock and process, as the send filter names them.
[[nodiscard]] inline CClockIdentity OwnClockIdentity()
{
    return {System::GetPerformanceCounterIdentity(), System::GetProcessIdentity()};
}

class CStampedPeer
{
public:
    // clockOffsetNs is added to every reading of the clock the peer sends (its Ping and the
    // stamps made by Now): a computer whose clock runs that far apart.
    CStampedPeer(int port, int64_t clockOffsetNs = 0)
        : client("127.0.0.1", port), clockOffsetNs(clockOffsetNs)
    {
        client.SetConnectTimeout(std::chrono::seconds(2));
        client.SetReadTimeout(std::chrono::seconds(2));
        client.SetWriteTimeout(std::chrono::seconds(2));
    }

    // The peer's clock now.
    [[nodiscard]] int64_t Now() const
    {
        return System::GetSystemPerformanceCounter().GetCount() + clockOffsetNs;
    }

    // Connect at version 2, naming identity when given, and pingHold after the reply the Ping
    // with the peer's clock; with isPinged false, no Ping.
    [[nodiscard]] bool Connect(const std::optional<CClockIdentity>& identity,
                               std::chrono::nanoseconds pingHold = {}, bool isPinged = true)
    {
        Serialization::CMemDataObject record;
        std::vector<uint8_t> answer;
        if (!BuildConnectMessage(record, "stamped", identity ? &*identity : nullptr))
            return false;
        const auto connected = std::chrono::steady_clock::now();
        if (!Send(record) || !client.ReceiveFrame(answer, 1))
            return false;
        if (!isPinged)
            return true;
        if (pingHold.count() > 0)
            std::this_thread::sleep_for(pingHold);
        if (!BuildPingMessage(record, Now()) || !Send(record) || !ReadUntilPingReply())
            return false;
        handshakeTime = std::chrono::steady_clock::now() - connected - pingHold;
        return true;
    }

    // A Ping with the peer's clock now, whenever it comes.
    [[nodiscard]] bool PingWithClock()
    {
        Serialization::CMemDataObject record;
        return BuildPingMessage(record, Now()) && Send(record) && ReadUntilPingReply();
    }

    // One Stream of clip with the stamp and the delay entries given.
    [[nodiscard]] bool SendBlock(const CAudioData& clip, const std::optional<CSenderStamp>& stamp,
                                 std::optional<double> delayMs = std::nullopt,
                                 std::optional<double> clientDelayMs = std::nullopt)
    {
        CStreamMessageFields fields;
        fields.audio = &clip;
        fields.stamp = stamp;
        fields.delayMs = delayMs;
        fields.clientDelayMs = clientDelayMs;
        Serialization::CMemDataObject record;
        return BuildStreamMessage(record, fields) && Send(record);
    }

    // Returns once the receiver has handled everything sent before (it answers a Ping in
    // order); the latencies it told meanwhile are kept.
    [[nodiscard]] bool Sync()
    {
        Serialization::CMemDataObject record;
        return BuildPingMessage(record) && Send(record) && ReadUntilPingReply();
    }

    // Every "serverLatency" told so far, in ms.
    std::vector<double> toldLatenciesMs;
    // How long the Connect's exchange took beyond what the peer chose to wait: from the Connect
    // sent to the Ping's answer, less the Ping held back. An idle machine takes well under a
    // millisecond; a busy one that holds the peer's thread up lengthens the receiver's own round
    // trip so.
    std::chrono::steady_clock::duration handshakeTime{};

private:
    [[nodiscard]] bool Send(const Serialization::CMemDataObject& record)
    {
        const std::vector<uint8_t> bytes = RecordImage(record);
        return client.SendFrame(bytes.data(), bytes.size());
    }

    [[nodiscard]] bool ReadUntilPingReply()
    {
        std::vector<uint8_t> answer;
        while (client.ReceiveFrame(answer, 1))
        {
            if (IsPingReply(answer.data(), answer.size()))
                return true;
            // Read raw, past the checks a sender applies: whatever the receiver told counts.
            Serialization::CMemDataObject parsed;
            uint64_t size = answer.size();
            double latencyMs = 0.0;
            if (parsed.ReadBinaryImage(answer.data(), size) &&
                parsed.ReadDouble("serverLatency", latencyMs))
                toldLatenciesMs.push_back(latencyMs);
        }
        return false;
    }

    CTCPClientConnection client;
    const int64_t clockOffsetNs;
};

// A receive server on a loopback port of the system's choice, enabled, with its two-channel
// buffer sized and filled up to requestedFill before it plays; pulled a block at a time.
class CStampedReceiver
{
public:
    CStampedReceiver(double rate, int capacity, int requestedFill, int block)
        : server("127.0.0.1", 0, rate), buffer(*server.GetStreamBuffer()), block(block),
          data(2 * static_cast<size_t>(block)),
          streams{DSP::CAudioStream(data.data(), block),
                  DSP::CAudioStream(data.data() + block, block)},
          outputs(2, streams.data(), false)
    {
        buffer.Configure(2, capacity);
        buffer.SetRequestedFill(requestedFill);
        buffer.Reset(rate);
        isStarted = server.Start();
        server.Enable();
    }

    // One host block, whose host's call began at callCount (-1: now); true when it played in
    // full.
    [[nodiscard]] bool Pull(int64_t hostPosition = -1, int64_t callCount = -1)
    {
        return buffer.Pull(outputs, block, nullptr, hostPosition, callCount);
    }
    // The first channel's sample at index of the last pull.
    [[nodiscard]] float SampleAt(int index) const { return data[static_cast<size_t>(index)]; }
    // The latency as the receive filter asks for it.
    [[nodiscard]] double Latency() const
    {
        return buffer.ComputeLatency(server.GetClientDelay() +
                                     std::max(server.GetNetworkDelay(), 0.0));
    }

    ThreadedTCPAudioMIDIServer server;
    CAudioMIDIStreamBuffer& buffer;
    bool isStarted = false;

private:
    const int block;
    std::vector<float> data;
    std::vector<DSP::CAudioStream> streams;
    DSP::CAudioStreams outputs;
};

} // namespace Mirren::Audio::IO::TCPIO::Testing
