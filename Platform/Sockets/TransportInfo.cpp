// The kernel's own figures of a TCP connection, read through its full TCP_INFO record (the C
// library's copy of the record stops before the least round trip).
#include "Platform/Sockets/TransportInfo.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Platform::Sockets
{

namespace
{

// The kernel names its congestion controls in at most this many bytes.
constexpr size_t kCongestionNameBytes = 16;

[[nodiscard]] bool ReadInfo(int socket, tcp_info& info) noexcept
{
    info = {};
    socklen_t length = sizeof(info);
    return socket >= 0 && getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0;
}

} // namespace

bool GetTransportPacing(int socket, CTransportPacing& pacing)
{
    char name[kCongestionNameBytes] = {};
    socklen_t nameLength = sizeof(name);
    if (socket < 0 || getsockopt(socket, IPPROTO_TCP, TCP_CONGESTION, name, &nameLength) != 0)
        return false;
    pacing.congestionControl.assign(name, strnlen(name, std::min<size_t>(nameLength, sizeof(name))));
    tcp_info info;
    if (!ReadInfo(socket, info))
        return false;
    pacing.segmentBytes = static_cast<int>(info.tcpi_snd_mss);
    return true;
}

bool SetCongestionControl(int socket, const std::string& name) noexcept
{
    if (socket < 0 || name.empty() || name.size() >= kCongestionNameBytes)
    {
        errno = EINVAL;
        return false;
    }
    return setsockopt(socket, IPPROTO_TCP, TCP_CONGESTION, name.c_str(),
                      static_cast<socklen_t>(name.size())) == 0;
}

bool GetTransportFlow(int socket, CTransportFlow& flow) noexcept
{
    tcp_info info;
    if (!ReadInfo(socket, info))
        return false;
    flow.unsentBytes = static_cast<long>(info.tcpi_notsent_bytes);
    flow.segmentsInFlight = static_cast<long>(info.tcpi_unacked);
    flow.segmentBytes = static_cast<long>(info.tcpi_snd_mss);
    return true;
}

double GetLeastRoundTripMs(int socket) noexcept
{
    tcp_info info;
    // Before its first measurement the kernel reports the largest value (or none at all).
    if (!ReadInfo(socket, info) || info.tcpi_min_rtt == 0 || info.tcpi_min_rtt == ~0U)
        return -1.0;
    return info.tcpi_min_rtt / 1000.0;
}

double GetSmoothedRoundTripMs(int socket) noexcept
{
    tcp_info info;
    if (!ReadInfo(socket, info) || info.tcpi_rtt == 0)
        return -1.0;
    return info.tcpi_rtt / 1000.0;
}

} // namespace Platform::Sockets
