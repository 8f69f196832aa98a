// The TCP receive server against peers that would make it allocate what they never send, and
// against valid blocks that find no memory: the process's memory stays where a normal block
// leaves it, only that peer's connection ends, and the next sender is served.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Sockets/Socket.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/Support/AllocationLimit.h"
#include "tests/Support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using Platform::Sockets::SocketStatus;

constexpr double kThreadedTCPAudioMIDIServerMemoryRate = 48000.0;
constexpr int kCapacity = 8192;
constexpr int kBlockSamples = 256;

[[nodiscard]] std::vector<uint8_t> Frame(const Serialization::CMemDataObject& record)
{
    std::vector<uint8_t> payload(static_cast<size_t>(record.GetBinaryImageSize()));
    uint64_t written = 0;
    EXPECT_TRUE(record.WriteBinaryImage(payload.data(), payload.size(), written));
    payload.resize(static_cast<size_t>(written));
    std::vector<uint8_t> bytes = {'M', 'n', 'c', 'p'};
    for (int index = 0; index < 8; ++index)
        bytes.push_back(static_cast<uint8_t>(uint64_t{payload.size()} >> (8 * index)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A stereo clip marked silent whose interleaved buffer claims 2^26 floats (256 MiB) that no
// sample backs, in a message of a few hundred bytes.
class CSilentClaim : public virtual Serialization::ISerialize
{
public:
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool isWritten = stream.WriteInt32("channelsCount", 2) &&
                         stream.WriteInt64("samplesCount", kBlockSamples) &&
                         stream.WriteDouble("sampleRate", kThreadedTCPAudioMIDIServerMemoryRate) &&
                         stream.WriteBool("interleaved", true) &&
                         stream.WriteBool("silent", true) &&
                         stream.WriteInt64("interleavedDataLength", int64_t{1} << 26);
        for (int channel = 0; channel < 2; ++channel)
        {
            const std::string name = "audioChannel" + std::to_string(channel);
            isWritten = isWritten && stream.WriteBool((name + "Silent").c_str(), true) &&
                        stream.WriteInt32((name + "Increment").c_str(), 2) &&
                        stream.WriteInt32((name + "Offset").c_str(), channel);
        }
        return isWritten;
    }
};

class ThreadedTCPAudioMIDIServerMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ThreadedTCPAudioMIDIServer>(
            "127.0.0.1", 0, kThreadedTCPAudioMIDIServerMemoryRate);
        server->GetStreamBuffer()->Configure(2, kCapacity);
        ASSERT_TRUE(server->Start());
        server->Enable();
        port = server->GetListeningPort();
        ASSERT_GT(port, 0);
        Serialization::CMemDataObject record;
        ASSERT_TRUE(BuildConnectMessage(record, "sender"));
        connectFrame = Frame(record);
        ASSERT_TRUE(BuildPingMessage(record));
        pingFrame = Frame(record);
    }

    [[nodiscard]] int Open() const
    {
        return Platform::Sockets::ConnectSocket("127.0.0.1", port, 2s, nullptr, nullptr);
    }

    [[nodiscard]] static bool SendAll(int socket, const std::vector<uint8_t>& bytes)
    {
        size_t offset = 0;
        while (offset < bytes.size())
        {
            size_t sent = 0;
            if (Platform::Sockets::WriteSocket(socket, bytes.data() + offset, bytes.size() - offset,
                                               2s, nullptr, sent) != SocketStatus::Done)
                return false;
            offset += sent;
        }
        return true;
    }

    // Reads whole frames until the one whose payload has wantedBytes (the Ping reply has 2); the
    // payload of that frame.
    [[nodiscard]] static std::vector<uint8_t> ReadUntilFrameOf(int socket, size_t wantedBytes)
    {
        for (;;)
        {
            uint8_t header[12] = {};
            if (!ReadAll(socket, header, sizeof(header)))
                return {};
            uint64_t length = 0;
            for (int index = 0; index < 8; ++index)
                length |= uint64_t{header[4 + index]} << (8 * index);
            std::vector<uint8_t> payload(static_cast<size_t>(length));
            if (!ReadAll(socket, payload.data(), payload.size()))
                return {};
            if (payload.size() == wantedBytes)
                return payload;
        }
    }

    [[nodiscard]] static bool ReadAll(int socket, uint8_t* data, size_t size)
    {
        size_t total = 0;
        while (total < size)
        {
            size_t got = 0;
            if (Platform::Sockets::ReadSocket(socket, data + total, size - total, 5s, nullptr,
                                              got) != SocketStatus::Done)
                return false;
            total += got;
        }
        return true;
    }

    // The server ends the connection itself: past the answers it wrote (the Connect reply), the
    // peer's reads find it closed.
    static void ExpectClosedByServer(int socket)
    {
        uint8_t answers[256] = {};
        size_t got = 0;
        SocketStatus status = SocketStatus::Done;
        while (status == SocketStatus::Done)
            status = Platform::Sockets::ReadSocket(socket, answers, sizeof(answers), 5s, nullptr,
                                                   got);
        EXPECT_EQ(status, SocketStatus::Closed);
    }

    // The frames of a Connect and of a Stream of a stereo block of samples.
    [[nodiscard]] std::vector<uint8_t> ConnectAndStream(int samples) const
    {
        auto clip = Testing::MakeClip(2, samples, kThreadedTCPAudioMIDIServerMemoryRate);
        CStreamMessageFields fields;
        fields.audio = clip.get();
        Serialization::CMemDataObject record;
        EXPECT_TRUE(BuildStreamMessage(record, fields));
        std::vector<uint8_t> bytes = connectFrame;
        const std::vector<uint8_t> stream = Frame(record);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        return bytes;
    }

    // A sender of ours connects, streams one block and pings: the Ping's answer follows the
    // block's handling, so the block is in the buffer once it arrives.
    void ExpectSenderServed()
    {
        std::vector<uint8_t> bytes = ConnectAndStream(kBlockSamples);
        bytes.insert(bytes.end(), pingFrame.begin(), pingFrame.end());
        int socket = Open();
        ASSERT_GE(socket, 0);
        ASSERT_TRUE(SendAll(socket, bytes));
        const std::vector<uint8_t> answer = ReadUntilFrameOf(socket, sizeof(kPingReply));
        EXPECT_TRUE(IsPingReply(answer.data(), answer.size()));
        EXPECT_EQ(server->GetStreamBuffer()->GetFill(), kBlockSamples);
        Platform::Sockets::CloseSocket(socket);
    }

    std::unique_ptr<ThreadedTCPAudioMIDIServer> server;
    int port = -1;
    std::vector<uint8_t> connectFrame;
    std::vector<uint8_t> pingFrame;
};

TEST_F(ThreadedTCPAudioMIDIServerMemoryTest, SilentClipClaimingGigabytesIsRefusedUnallocated)
{
    Serialization::CMemDataObject record;
    ASSERT_TRUE(record.WriteString("msgType", "Stream"));
    ASSERT_TRUE(record.WriteObject("audio", CSilentClaim()));
    const std::vector<uint8_t> hostile = Frame(record);
    EXPECT_LE(hostile.size(), 512u);
    ExpectSenderServed();

    const Mirren::Testing::CPeakResidentMeter meter;
    ASSERT_TRUE(meter.IsStarted());
    int socket = Open();
    ASSERT_GE(socket, 0);
    std::vector<uint8_t> bytes = connectFrame;
    bytes.insert(bytes.end(), hostile.begin(), hostile.end());
    ASSERT_TRUE(SendAll(socket, bytes));
    ExpectClosedByServer(socket);
    Platform::Sockets::CloseSocket(socket);
    const long growthKiB = meter.GetGrowthKiB();
    std::printf("peak resident size grew by %ld KiB while the message was read\n", growthKiB);
    // The claim was 256 MiB; a refusal before allocating leaves the peak within a few MiB.
    EXPECT_LT(growthKiB, 4 * 1024);

    ExpectSenderServed();
}

TEST_F(ThreadedTCPAudioMIDIServerMemoryTest, BlockThatFindsNoMemoryEndsOnlyItsConnection)
{
    // The largest block the ring takes, valid in every respect.
    const std::vector<uint8_t> bytes = ConnectAndStream(kCapacity);
    int socket = Open();
    ASSERT_GE(socket, 0);
    {
        // A host under a memory limit: the block's buffers cannot be had.
        const Mirren::Testing::CAllocationLimit limit(16 * 1024);
        EXPECT_THROW(::operator delete(::operator new(32 * 1024)), std::bad_alloc);
        ASSERT_TRUE(SendAll(socket, bytes));
        ExpectClosedByServer(socket);
    }
    Platform::Sockets::CloseSocket(socket);
    ExpectSenderServed();
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
