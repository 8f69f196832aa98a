// What the kernel tells of a connected TCP socket's transport: how it paces what it sends, and the
// round trip it measured from its own acknowledgements; and the congestion control it runs.
#pragma once

#include <string>

namespace Platform::Sockets
{

// How a connected TCP socket's sending side paces its data.
struct CTransportPacing
{
    // The congestion control the kernel runs for the socket ("cubic", "bbr", ...).
    std::string congestionControl;
    // The largest segment it sends, in bytes.
    int segmentBytes = 0;
};

// False on error (the values are then unspecified).
[[nodiscard]] bool GetTransportPacing(int socket, CTransportPacing& pacing);

// Makes a TCP socket run the congestion control named name from now on; on a connection, the new
// one takes over the window and the pacing the old one left. False when the kernel refuses (a
// name it has not, or one a process without the network administrator's capability may not
// choose: it may choose those net.ipv4.tcp_allowed_congestion_control lists); the socket then
// runs what it ran, and errno says why.
[[nodiscard]] bool SetCongestionControl(int socket, const std::string& name) noexcept;

// How a connected TCP socket's sending side is doing now.
struct CTransportFlow
{
    // The bytes written that the kernel has not sent yet (held back by its congestion or the
    // peer's window): a queue this side fills, where what a longer path holds in flight is sent.
    long unsentBytes = 0;
    // The segments sent that the peer has not acknowledged yet (what the congestion window
    // counts, whatever each carries), and the largest segment the socket sends, in bytes.
    long segmentsInFlight = 0;
    long segmentBytes = 0;
};

// False on error (the values are then unspecified).
[[nodiscard]] bool GetTransportFlow(int socket, CTransportFlow& flow) noexcept;

// The least round trip the kernel has measured on a connected TCP socket, from the peer's
// acknowledgements of what this side sent: the path's own, with no time the peer's program
// took to answer in it. -1 on error or while nothing was measured.
[[nodiscard]] double GetLeastRoundTripMs(int socket) noexcept;

// The round trip the kernel measures on a connected TCP socket now: its smoothed figure from the
// peer's latest acknowledgements, which follows a path that grew longer within a few round trips.
// -1 on error or while nothing was measured.
[[nodiscard]] double GetSmoothedRoundTripMs(int socket) noexcept;

} // namespace Platform::Sockets
