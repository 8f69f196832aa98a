// A sender written out by hand for the latency tests: it connects with or without naming its
// clock, reads that clock off by a chosen offset, sends blocks with the stamps and delay entries
// a test chooses, and waits until the receiver has taken them.
#pragma once

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/ClockIdentity.h"
#include "Mirren/System/PerformanceCounter.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <chrono>
#include <cstdint>
#include <optional>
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

    // Connect at version 2, naming identity when given, and the Ping with the peer's clock.
    [[nodiscard]] bool Connect(const std::optional<CClockIdentity>& identity)
    {
        Serialization::CMemDataObject record;
        std::vector<uint8_t> answer;
        if (!BuildConnectMessage(record, "stamped", identity ? &*identity : nullptr) ||
            !Send(record) || !client.ReceiveFrame(answer, 1))
            return false;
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

} // namespace Mirren::Audio::IO::TCPIO::Testing
