// The sending end of a TCP stream: one connection to a receiver, opened again on demand, carrying
// one frame per call.
#pragma once

#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/TransportInfo.h"
#include "Platform/Sockets/WakeEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

// Used by one thread, except Interrupt and ClearInterrupt, which any thread may call.
class CTCPClientConnection
{
public:
    static constexpr Platform::Sockets::Timeout kDefaultTimeout = std::chrono::seconds(2);

    CTCPClientConnection(std::string host, int port);
    CTCPClientConnection(const CTCPClientConnection&) = delete;
    CTCPClientConnection& operator=(const CTCPClientConnection&) = delete;
    ~CTCPClientConnection();

    void SetConnectTimeout(Platform::Sockets::Timeout timeout) { connectTimeout = timeout; }
    // A connect unanswered this long sends a new handshake beside the earlier ones, so that a
    // receiver back from an outage is found within it, not at TCP's resend seconds later; zero
    // (the default) leaves the resends to TCP. Longer than the path's round trip, or each
    // handshake is answered twice.
    void SetConnectRenewal(Platform::Sockets::Timeout renewal) { connectRenewal = renewal; }
    void SetReadTimeout(Platform::Sockets::Timeout timeout) { readTimeout = timeout; }
    void SetWriteTimeout(Platform::Sockets::Timeout timeout) { writeTimeout = timeout; }
    [[nodiscard]] Platform::Sockets::Timeout GetReadTimeout() const noexcept { return readTimeout; }
    [[nodiscard]] Platform::Sockets::Timeout GetWriteTimeout() const noexcept { return writeTimeout; }
    void SetSocketOptions(Platform::Sockets::SocketOptionsFunction options)
    {
        socketOptions = std::move(options);
    }

    // Closes a socket that is broken (an error pending, the peer gone) and connects when none is
    // open. Whether a socket is open afterwards. A working socket is kept however full its send
    // buffer is: a write waits for room, up to the write timeout.
    [[nodiscard]] bool EnsureConnected();
    // Whether the open socket is past use (an error pending, the peer gone); true without one.
    [[nodiscard]] bool IsBroken() const noexcept { return Platform::Sockets::IsBroken(socket); }
    // One frame each way, connecting first when no socket is open. A frame that fails (a write
    // or read that cannot finish within its timeout, an error, the peer's close) leaves the
    // stream out of step, so the socket is closed; an open socket is never replaced by a frame,
    // a broken one failing its write. A caller that speaks a protocol on the connection checks
    // IsOpen before a frame, as a new socket needs its handshake first.
    [[nodiscard]] bool SendFrame(const void* payload, size_t size);
    [[nodiscard]] bool ReceiveFrame(std::vector<uint8_t>& payload, int retries);
    // Whether the last ReceiveFrame failed with nothing of a frame read: the peer closed or
    // stayed silent, rather than sending what is not a frame.
    [[nodiscard]] bool WasLastReceiveUnanswered() const noexcept { return isUnanswered; }
    // Whether the last attempt to connect failed because the host name did not resolve.
    [[nodiscard]] bool WasHostNotFound() const noexcept { return isHostNotFound; }
    // Whether a socket is open and has something to read now.
    [[nodiscard]] bool HasData();
    // The bytes sent on the open socket that the peer has not acknowledged yet; -1 without one.
    [[nodiscard]] long GetUnacknowledgedBytes() const noexcept
    {
        return IsOpen() ? Platform::Sockets::GetUnacknowledgedBytes(socket) : -1;
    }
    void Close() noexcept;
    [[nodiscard]] bool IsOpen() const noexcept { return socket != Platform::Sockets::kInvalidSocket; }
    // Whether the open socket leads to this machine (a loopback address or one of its own);
    // false without one.
    [[nodiscard]] bool IsPeerOnThisMachine() const noexcept
    {
        return IsOpen() && Platform::Sockets::IsPeerOnThisMachine(socket);
    }

    // How the open socket paces what it sends; false without one.
    [[nodiscard]] bool GetTransportPacing(Platform::Sockets::CTransportPacing& pacing) const
    {
        return IsOpen() && Platform::Sockets::GetTransportPacing(socket, pacing);
    }
    // The round trip the kernel measures on the open socket now (its smoothed figure); -1
    // without one or while nothing was measured.
    [[nodiscard]] double GetSmoothedRoundTripMs() const noexcept
    {
        return IsOpen() ? Platform::Sockets::GetSmoothedRoundTripMs(socket) : -1.0;
    }

    // The least round trip the kernel measured on the open socket; -1 without one or while
    // nothing was measured.
    [[nodiscard]] double GetLeastRoundTripMs() const noexcept
    {
        return IsOpen() ? Platform::Sockets::GetLeastRoundTripMs(socket) : -1.0;
    }
    // Makes the open socket run the congestion control named name; false without one or when the
    // kernel refuses (errno says why).
    [[nodiscard]] bool SetCongestionControl(const std::string& name) const noexcept
    {
        return IsOpen() && Platform::Sockets::SetCongestionControl(socket, name);
    }

    // What the open socket has not sent yet; false without one.
    [[nodiscard]] bool GetTransportFlow(Platform::Sockets::CTransportFlow& flow) const noexcept
    {
        return IsOpen() && Platform::Sockets::GetTransportFlow(socket, flow);
    }

    // Ends the current wait and fails every later one at once, until cleared: a stopping sender
    // never waits out a connect or read timeout.
    void Interrupt() noexcept { wake.Raise(); }
    void ClearInterrupt() noexcept { wake.Clear(); }
    [[nodiscard]] bool IsInterrupted() const noexcept { return wake.IsRaised(); }

private:
    const std::string host;
    const int port;
    Platform::Sockets::Timeout connectTimeout = kDefaultTimeout;
    Platform::Sockets::Timeout connectRenewal = Platform::Sockets::Timeout::zero();
    Platform::Sockets::Timeout readTimeout = kDefaultTimeout;
    Platform::Sockets::Timeout writeTimeout = kDefaultTimeout;
    Platform::Sockets::SocketOptionsFunction socketOptions = Platform::Sockets::SetDefaultSocketOptions;
    Platform::Sockets::CWakeEvent wake;
    int socket = Platform::Sockets::kInvalidSocket;
    bool isUnanswered = false;
    bool isHostNotFound = false;
};

} // namespace Mirren::Audio::IO::TCPIO
