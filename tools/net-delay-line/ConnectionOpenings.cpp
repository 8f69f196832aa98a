// Reading a TCP connection's opening SYN from an IP packet as a TUN device gives it (no link
// header), and counting each connection once.
#include "tools/net-delay-line/ConnectionOpenings.h"

#include <arpa/inet.h>
#include <sys/socket.h>

namespace Corvex::NetDelayLine
{

namespace
{

// IP and TCP header fields (RFC 791, RFC 8200, RFC 9293).
constexpr uint8_t kProtocolTcp = 6;
constexpr size_t kIpv4MinHeaderBytes = 20;
constexpr size_t kIpv6HeaderBytes = 40;
constexpr size_t kTcpMinHeaderBytes = 20;
constexpr uint8_t kTcpSyn = 0x02;
constexpr uint8_t kTcpAck = 0x10;
constexpr uint16_t kIpv4FragmentMask = 0x3fff;

uint16_t ReadBigEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

std::string FormatAddress(int family, const uint8_t* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(family, address, text, sizeof(text)) == nullptr)
        return "?";
    return text;
}

// The TCP header's offset and the addresses; none when the packet carries no whole TCP header
// at its start (a later fragment carries none).
std::optional<size_t> FindTcpHeader(std::span<const uint8_t> packet, CConnectionOpening& opening)
{
    if (packet.empty())
        return std::nullopt;
    const int version = packet[0] >> 4;
    size_t offset = 0;
    if (version == 4 && packet.size() >= kIpv4MinHeaderBytes)
    {
        offset = size_t{packet[0] & 0x0fu} * 4;
        if (offset < kIpv4MinHeaderBytes || packet[9] != kProtocolTcp ||
            (ReadBigEndian16(&packet[6]) & kIpv4FragmentMask) != 0)
            return std::nullopt;
        opening.from = FormatAddress(AF_INET, &packet[12]);
        opening.to = FormatAddress(AF_INET, &packet[16]);
    }
    else if (version == 6 && packet.size() >= kIpv6HeaderBytes && packet[6] == kProtocolTcp)
    {
        offset = kIpv6HeaderBytes;
        opening.from = FormatAddress(AF_INET6, &packet[8]);
        opening.to = FormatAddress(AF_INET6, &packet[24]);
    }
    else
        return std::nullopt;
    if (packet.size() < offset + kTcpMinHeaderBytes)
        return std::nullopt;
    return offset;
}

} // namespace

std::optional<CConnectionOpening> ReadConnectionOpening(std::span<const uint8_t> packet)
{
    CConnectionOpening opening;
    const std::optional<size_t> offset = FindTcpHeader(packet, opening);
    if (!offset)
        return std::nullopt;
    const uint8_t* tcp = &packet[*offset];
    if ((tcp[13] & (kTcpSyn | kTcpAck)) != kTcpSyn)
        return std::nullopt;
    opening.fromPort = ReadBigEndian16(&tcp[0]);
    opening.toPort = ReadBigEndian16(&tcp[2]);
    opening.sequence = ReadBigEndian32(&tcp[4]);
    return opening;
}

std::optional<CConnectionOpening> CConnectionOpenings::Take(std::span<const uint8_t> packet)
{
    std::optional<CConnectionOpening> opening = ReadConnectionOpening(packet);
    if (!opening)
        return std::nullopt;
    ++synCount;
    // A SYN sent again has the same ends and the same initial sequence number.
    const std::string key = opening->from + " " + std::to_string(opening->fromPort) + " " +
                            opening->to + " " + std::to_string(opening->toPort) + " " +
                            std::to_string(opening->sequence);
    if (seen.count(key) != 0)
        return std::nullopt;
    if (seen.size() < kMaxRemembered)
        seen.insert(key);
    ++connectionCount;
    return opening;
}

} // namespace Corvex::NetDelayLine
