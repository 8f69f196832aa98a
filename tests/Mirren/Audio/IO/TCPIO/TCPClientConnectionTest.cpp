// The sender's connection keeps a working socket, however full its send buffer, and replaces only
// one that is broken.
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"

#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/TransportInfo.h"

#include <gtest/gtest.h>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
namespace Sockets = Platform::Sockets;

// Small socket buffers, so that a receiver that stops reading fills them with a few frames.
void SetSmallBuffers(int socket)
{
    Sockets::SetDefaultSocketOptions(socket);
    const int bytes = 4096;
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

// A loopback listener whose connections the test accepts, reads and closes itself.
class CRawListener
{
public:
    CRawListener() : socket(Sockets::CreateListeningSocket("127.0.0.1", 0, 0, SetSmallBuffers)) {}
    ~CRawListener()
    {
        Sockets::CloseSocket(accepted);
        Sockets::CloseSocket(socket);
    }
    CRawListener(const CRawListener&) = delete;
    CRawListener& operator=(const CRawListener&) = delete;

    [[nodiscard]] int GetPort() const { return Sockets::GetLocalPort(socket); }
    [[nodiscard]] bool HasPendingConnection() const
    {
        return Sockets::WaitReadable(socket, 0us, nullptr) == Sockets::SocketStatus::Done;
    }
    [[nodiscard]] bool Accept()
    {
        if (Sockets::WaitReadable(socket, 2s, nullptr) != Sockets::SocketStatus::Done)
            return false;
        return Sockets::AcceptSocket(socket, accepted) == Sockets::SocketStatus::Done;
    }
    // Reads what the accepted connection holds, for at most the time given.
    size_t Drain(std::chrono::milliseconds time)
    {
        size_t total = 0;
        std::vector<uint8_t> buffer(65536);
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < deadline)
        {
            size_t moved = 0;
            if (Sockets::ReadSocket(accepted, buffer.data(), buffer.size(), 10ms, nullptr, moved) ==
                Sockets::SocketStatus::Done)
                total += moved;
        }
        return total;
    }
    void CloseAccepted() { Sockets::CloseSocket(accepted); }

private:
    int socket = Sockets::kInvalidSocket;
    int accepted = Sockets::kInvalidSocket;
};

TEST(TCPClientConnectionTest, AFullSendBufferKeepsTheConnection)
{
    CRawListener listener;
    CTCPClientConnection client("127.0.0.1", listener.GetPort());
    client.SetSocketOptions(SetSmallBuffers);
    client.SetWriteTimeout(100ms);
    const std::vector<uint8_t> payload(256, 0x5A);
    // How many frames fit while the receiver reads nothing: the first that does not fit within
    // its timeout leaves the stream out of step, and that socket is closed.
    ASSERT_TRUE(client.EnsureConnected());
    ASSERT_TRUE(listener.Accept());
    int fitting = 0;
    while (client.SendFrame(payload.data(), payload.size()))
        ASSERT_LT(++fitting, 100000);
    EXPECT_FALSE(client.IsOpen());
    listener.CloseAccepted();
    ASSERT_GT(fitting, 8);
    // A new connection filled nearly as far: its send buffer is too full for a poll to report
    // it writable, as a long link's is while its window opens.
    ASSERT_TRUE(client.EnsureConnected());
    ASSERT_TRUE(listener.Accept());
    for (int frame = 0; frame < fitting - 4; ++frame)
        ASSERT_TRUE(client.SendFrame(payload.data(), payload.size())) << frame;
    ASSERT_GT(client.GetUnacknowledgedBytes(), 0);
    // What waits for the receiver's window is not sent yet, and is owed.
    Sockets::CTransportFlow flow;
    ASSERT_TRUE(client.GetTransportFlow(flow));
    EXPECT_GT(flow.unsentBytes, 0);
    EXPECT_LE(flow.unsentBytes, client.GetUnacknowledgedBytes());
    EXPECT_GT(flow.segmentBytes, 0);
    // Checked before the next frame, the socket is kept and nothing new is dialled.
    EXPECT_TRUE(client.EnsureConnected());
    EXPECT_FALSE(listener.HasPendingConnection());
    // The receiver reads again: the frames wait for room and go out on the same socket.
    client.SetWriteTimeout(2s);
    std::thread reader([&] { (void)listener.Drain(1500ms); });
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_TRUE(client.SendFrame(payload.data(), payload.size()));
    reader.join();
    EXPECT_TRUE(client.IsOpen());
    EXPECT_FALSE(listener.HasPendingConnection());
    EXPECT_EQ(client.GetUnacknowledgedBytes(), 0);
    ASSERT_TRUE(client.GetTransportFlow(flow));
    EXPECT_EQ(flow.unsentBytes, 0);
    EXPECT_EQ(flow.segmentsInFlight, 0);
}

TEST(TCPClientConnectionTest, ABrokenConnectionIsReplaced)
{
    CRawListener listener;
    CTCPClientConnection client("127.0.0.1", listener.GetPort());
    ASSERT_TRUE(client.EnsureConnected());
    ASSERT_TRUE(listener.Accept());
    EXPECT_FALSE(listener.HasPendingConnection());
    // The receiver hangs up: the next check finds it and dials again.
    listener.CloseAccepted();
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(client.EnsureConnected());
    EXPECT_TRUE(listener.Accept());
}

// The segments a connected socket has sent, as TCP counts them.
uint32_t SegmentsSent(int socket)
{
    tcp_info info{};
    socklen_t length = sizeof(info);
    return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 ? info.tcpi_segs_out : 0;
}

TEST(TCPClientConnectionTest, AFrameLeavesInOneSegmentWithItsHeader)
{
    CRawListener listener;
    CTCPClientConnection client("127.0.0.1", listener.GetPort());
    int opened = Sockets::kInvalidSocket;
    client.SetSocketOptions([&](int socket) { Sockets::SetDefaultSocketOptions(socket); opened = socket; });
    ASSERT_TRUE(client.EnsureConnected());
    ASSERT_TRUE(listener.Accept());
    // A block's record: well within one loopback segment, as a stereo block is within two of an
    // Ethernet link's. Each frame is read whole before the next is written, so that no two can
    // share a segment: what is counted is how each frame leaves.
    const std::vector<uint8_t> payload(2000, 0x3C);
    constexpr int kFrames = 20;
    const uint32_t before = SegmentsSent(opened);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        ASSERT_TRUE(client.SendFrame(payload.data(), payload.size()));
        ASSERT_EQ(listener.Drain(20ms), payload.size() + kNetworkFrameHeaderBytes);
    }
    EXPECT_EQ(SegmentsSent(opened) - before, static_cast<uint32_t>(kFrames));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
