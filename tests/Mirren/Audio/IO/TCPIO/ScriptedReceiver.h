// A receiver on loopback that follows a script, for the send filter's tests: it announces a
// chosen version and channel count, records every message it is sent, and can misbehave at a
// chosen step of the exchange.
#pragma once

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkByteStream.h"
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Platform/Sockets/Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>

#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO::Testing
{

enum class ReceiverFault
{
    None,
    CloseAfterAccept,
    CloseAfterConnect,
    CloseAfterReply,
    CloseAfterPing,
    CloseMidStream,
    // Closes its first connection after the third Stream, and serves every later one.
    CloseMidStreamOnce,
    WrongMagic,
    HugeLength,
    NaNLatency,
    NoChannels,
    NegativeChannels,
    PingAnsweredOK,
    PingAnsweredThreeBytes,
    // Reads every Ping and answers none.
    PingUnanswered,
    // Answers each connection's first Ping kLatePingReply late, reading nothing meanwhile, as a
    // machine held up during the handshake; every later one at once.
    FirstPingAnsweredLate,
    // Answers each connection's Connect kLatePingReply late, as a machine or link held up during
    // the handshake; every Ping at once.
    ConnectAnsweredLate,
};

// One message as the receiver got it: its type, the names of its entries and, for a Stream, the
// audio it carried.
struct CReceivedMessage
{
    NetworkMessageType type = NetworkMessageType::Unknown;
    std::set<std::string> entries;
    int channels = -1;
    int samples = -1;
    // The first channel's samples.
    std::vector<float> firstChannel;
    int events = 0;
    // The status byte of each event.
    std::set<uint8_t> statuses;
    int connection = 0;
    // How long after its host block began a Stream arrived, by its stamp; -1 without one.
    double ageMs = -1.0;
    // A Stream's "dly"; -1 without one.
    double delayMs = -1.0;
};

class CScriptedReceiver
{
public:
    static constexpr const char* kName = "scripted";
    static constexpr std::chrono::milliseconds kLatePingReply{200};

    // version: the "v" of the Connect reply (none: no "v").
    // receiveBufferBytes: the size asked for the connections' receive buffers (0: the system's),
    // small to stand for a link that holds little.
    CScriptedReceiver(std::optional<int32_t> version, int32_t channels,
                      ReceiverFault fault = ReceiverFault::None, int receiveBufferBytes = 0)
        : version(version), channels(channels), fault(fault)
    {
        if (receiveBufferBytes > 0)
            server.SetSocketOptions(
                [receiveBufferBytes](int socket)
                {
                    Platform::Sockets::SetDefaultSocketOptions(socket);
                    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes,
                               sizeof(receiveBufferBytes));
                    // Segments of an Ethernet link's size: loopback's 64 KiB ones would keep
                    // a window of one open whatever the buffer.
                    const int segmentBytes = 1448;
                    setsockopt(socket, IPPROTO_TCP, TCP_MAXSEG, &segmentBytes,
                               sizeof(segmentBytes));
                });
        server.SetReadTimeout(std::chrono::seconds(2));
        server.SetPollTimeout(std::chrono::milliseconds(50));
        server.SetConnectionHandler([this](INetworkByteStream& stream) { return Serve(stream); });
        thread = std::thread([this] { static_cast<void>(server.Listen("localhost", 0)); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.GetPort() <= 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CScriptedReceiver(const CScriptedReceiver&) = delete;
    CScriptedReceiver& operator=(const CScriptedReceiver&) = delete;
    ~CScriptedReceiver()
    {
        isStopping.store(true);
        server.Stop();
        thread.join();
    }

    [[nodiscard]] int GetPort() const { return server.GetPort(); }
    [[nodiscard]] std::vector<CReceivedMessage> GetMessages()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
    [[nodiscard]] int GetConnections()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return connections;
    }
    // Connections that have ended: the sender closed them, or the receiver did.
    [[nodiscard]] int GetEndedConnections()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return endedConnections;
    }
    // While paused the receiver reads nothing, as a peer held up or a link that stalls.
    void SetReadPaused(bool isPaused) { isReadPaused.store(isPaused); }
    // Reads at most this many bytes a second from now on (0: as fast as they come), as a link
    // slower than the stream.
    void SetReadRate(double bytesPerSecond) { readRate.store(bytesPerSecond); }
    // Every stream reply carries this latency from now on.
    void SetLatencyMs(double latencyMs)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        replyLatencyMs = latencyMs;
    }

private:
    static bool WriteRecord(INetworkByteStream& stream, const Serialization::CMemDataObject& record)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(record.GetBinaryImageSize()));
        uint64_t written = 0;
        return record.WriteBinaryImage(bytes.data(), bytes.size(), written) &&
               WriteNetworkFrame(stream, bytes.data(), static_cast<size_t>(written)) > 0;
    }

    static bool WriteRaw(INetworkByteStream& stream, const void* data, size_t size)
    {
        size_t transferred = 0;
        return stream.Write(data, size, transferred) == ByteStreamStatus::Done &&
               transferred == size;
    }

    bool Serve(INetworkByteStream& stream)
    {
        const bool result = ServeConnection(stream);
        const std::lock_guard<std::mutex> lock(mutex);
        ++endedConnections;
        return result;
    }

    bool ServeConnection(INetworkByteStream& stream)
    {
        int connection = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            connection = ++connections;
        }
        // After a close mid-stream the receiver stays unreachable: every later connection ends
        // at once.
        if (fault == ReceiverFault::CloseAfterAccept ||
            (fault == ReceiverFault::CloseMidStream && connection > 1))
            return false;
        std::vector<uint8_t> payload;
        int streams = 0;
        int pings = 0;
        CPace pace;
        while (WaitToRead(pace) && ReadNetworkFrame(stream, payload, 1) > 0)
        {
            pace.bytes += payload.size() + kNetworkFrameHeaderBytes;
            Serialization::CMemDataObject record;
            uint64_t size = payload.size();
            if (!record.ReadBinaryImage(payload.data(), size))
                return false;
            CReceivedMessage message = Describe(record);
            message.connection = connection;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                messages.push_back(message);
            }
            switch (message.type)
            {
            case NetworkMessageType::Connect:
                if (!AnswerConnect(stream))
                    return false;
                break;
            case NetworkMessageType::Ping:
                if (!AnswerPing(stream, ++pings))
                    return false;
                break;
            case NetworkMessageType::Stream:
                if ((fault == ReceiverFault::CloseMidStream ||
                     (fault == ReceiverFault::CloseMidStreamOnce && connection == 1)) &&
                    ++streams == 3)
                    return false;
                if (!AnswerStream(stream, message))
                    return false;
                break;
            default:
                break;
            }
        }
        return false;
    }

    // The reader's account of the rate it keeps.
    struct CPace
    {
        double rate = 0.0;
        std::chrono::steady_clock::time_point start;
        size_t bytes = 0;
    };

    // Waits out a pause, and the time the rate gives the bytes read so far; false when stopping.
    bool WaitToRead(CPace& pace)
    {
        while (isReadPaused.load() && !isStopping.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double rate = readRate.load();
        if (rate != pace.rate)
            pace = CPace{rate, std::chrono::steady_clock::now(), 0};
        if (rate > 0.0)
            std::this_thread::sleep_until(
                pace.start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(pace.bytes / rate)));
        return !isStopping.load();
    }

    bool AnswerConnect(INetworkByteStream& stream)
    {
        if (fault == ReceiverFault::CloseAfterConnect)
            return false;
        if (fault == ReceiverFault::ConnectAnsweredLate)
            std::this_thread::sleep_for(kLatePingReply);
        if (fault == ReceiverFault::WrongMagic)
        {
            const uint8_t header[12] = {'X', 'n', 'c', 'p', 4, 0, 0, 0, 0, 0, 0, 0};
            return WriteRaw(stream, header, sizeof header) && WriteRaw(stream, "abcd", 4);
        }
        if (fault == ReceiverFault::HugeLength)
        {
            const uint8_t header[12] = {'M', 'n', 'c', 'p', 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
            return WriteRaw(stream, header, sizeof header);
        }
        int32_t announced = channels;
        if (fault == ReceiverFault::NoChannels)
            announced = 0;
        else if (fault == ReceiverFault::NegativeChannels)
            announced = -5;
        Serialization::CMemDataObject reply;
        if (!BuildConnectReply(reply, kName, 2))
            return false;
        reply.RemoveEntry("chCount");
        static_cast<void>(reply.WriteInt32("chCount", announced));
        reply.RemoveEntry("v");
        if (version)
            static_cast<void>(reply.WriteInt32("v", *version));
        return WriteRecord(stream, reply) && fault != ReceiverFault::CloseAfterReply;
    }

    bool AnswerPing(INetworkByteStream& stream, int ping)
    {
        if (fault == ReceiverFault::FirstPingAnsweredLate && ping == 1)
            std::this_thread::sleep_for(kLatePingReply);
        if (fault == ReceiverFault::CloseAfterPing)
            return false;
        if (fault == ReceiverFault::PingAnsweredOK)
            return WriteNetworkFrame(stream, "OK", 2) > 0;
        if (fault == ReceiverFault::PingAnsweredThreeBytes)
            return WriteNetworkFrame(stream, "Okk", 3) > 0;
        if (fault == ReceiverFault::PingUnanswered)
            return true;
        return WriteNetworkFrame(stream, kPingReply, sizeof kPingReply) > 0;
    }

    bool AnswerStream(INetworkByteStream& stream, const CReceivedMessage& message)
    {
        std::optional<double> latencyMs;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            latencyMs = replyLatencyMs;
        }
        if (fault == ReceiverFault::NaNLatency)
            latencyMs = std::numeric_limits<double>::quiet_NaN();
        if (!latencyMs && message.entries.count("sendName") == 0)
            return true;
        Serialization::CMemDataObject reply;
        static_cast<void>(reply.WriteString("server", kName));
        if (latencyMs)
            static_cast<void>(reply.WriteDouble("serverLatency", *latencyMs));
        return WriteRecord(stream, reply);
    }

    CReceivedMessage Describe(Serialization::CMemDataObject& record)
    {
        CReceivedMessage message;
        message.type = ReadMessageType(record);
        for (const char* name : {"msgType", "client", "v", "sendName", "dly", "xdly", "synced",
                                 "clko", "wpsAudio", "audio", "midi", "cdly"})
            if (record.HasEntry(name))
                message.entries.insert(name);
        if (message.type != NetworkMessageType::Stream)
            return message;
        CNetworkMessageLimits limits;
        limits.maxSamples = 1 << 16;
        CStreamMessage stream;
        events.Clear();
        const bool isRead = ReadStreamMessage(record, limits, stream, events, scratch);
        if (isRead && stream.delayMs)
            message.delayMs = *stream.delayMs;
        if (isRead && stream.stamp)
            message.ageMs = static_cast<double>(
                                System::GetSystemPerformanceCounter().GetCount() -
                                stream.stamp->callCount) *
                            1000.0 / System::kPerformanceCountsPerSecond;
        if (isRead && stream.audio)
        {
            message.channels = stream.audio->GetChannelsCount();
            message.samples = static_cast<int>(stream.audio->GetSamplesCount());
            const auto& first = stream.audio->GetStreams().GetAt(0);
            for (int index = 0; index < message.samples; ++index)
                message.firstChannel.push_back(
                    first.IsSilent() ? 0.0f : first.GetData()[index * first.GetIncrement()]);
        }
        message.events = events.GetCount();
        for (int index = 0; index < events.GetCount(); ++index)
            message.statuses.insert(events.GetEventAt(index).GetData()[0]);
        return message;
    }

    const std::optional<int32_t> version;
    const int32_t channels;
    const ReceiverFault fault;
    CLightTCPServer server;
    std::thread thread;
    std::mutex mutex;
    std::vector<CReceivedMessage> messages;
    int connections = 0;
    int endedConnections = 0;
    std::optional<double> replyLatencyMs;
    std::atomic<bool> isStopping{false};
    std::atomic<bool> isReadPaused{false};
    std::atomic<double> readRate{0.0};
    // The server thread's.
    MIDI::CBufferMIDITarget events{4096};
    std::vector<int32_t> scratch;
};

} // namespace Mirren::Audio::IO::TCPIO::Testing
