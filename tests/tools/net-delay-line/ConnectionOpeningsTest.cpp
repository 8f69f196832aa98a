// The connections opened through the delay line: an opening SYN is read from IPv4 and IPv6
// packets, a SYN sent again counts once, and nothing else counts.
#include "tools/net-delay-line/ConnectionOpenings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Corvex::NetDelayLine
{

namespace
{

// Builds raw IP packets by hand and checks what is read from them. MakeTcpHeader makes the 20
// bytes of a TCP header, and MakeIpv4 or MakeIpv6 puts an IP header before it. The first two tests
// give such packets to ReadConnectionOpening, which keeps no state; the last gives them to one
// CConnectionOpenings, which remembers what it has seen. Lengths and checksums stay zero in the
// headers, so a reader that insisted on them would fail here.
constexpr uint8_t kSyn = 0x02;
constexpr uint8_t kAck = 0x10;

// A TCP header from port 40000 to 17600 with the flags and the sequence number.
std::vector<uint8_t> MakeTcpHeader(uint8_t flags, uint32_t sequence)
{
    std::vector<uint8_t> tcp(20, 0);
    // Ports in network byte order: 0x9c40 is 40000 and 0x44c0 is 17600.
    tcp[0] = 0x9c;
    tcp[1] = 0x40;
    tcp[2] = 0x44;
    tcp[3] = 0xc0;
    tcp[4] = static_cast<uint8_t>(sequence >> 24);
    tcp[5] = static_cast<uint8_t>(sequence >> 16);
    tcp[6] = static_cast<uint8_t>(sequence >> 8);
    tcp[7] = static_cast<uint8_t>(sequence);
    // The upper four bits give the header's length in 32-bit words: 5 words are the 20 bytes made
    // here.
    tcp[12] = 0x50;
    tcp[13] = flags;
    return tcp;
}

// From 10.200.0.1 to 10.200.0.2; protocol 6 (TCP) unless given.
std::vector<uint8_t> MakeIpv4(const std::vector<uint8_t>& payload, uint8_t protocol = 6,
                              uint16_t fragment = 0)
{
    // 0x45 is version 4 with a header of 5 words, 20 bytes, so the payload starts right after the
    // destination address. The fragment field takes bytes 6 and 7, the protocol byte 9.
    std::vector<uint8_t> packet = {0x45, 0, 0, 0, 0, 0, static_cast<uint8_t>(fragment >> 8),
                                   static_cast<uint8_t>(fragment), 64, protocol, 0, 0,
                                   10, 200, 0, 1, 10, 200, 0, 2};
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

// From fd00::1 to fd00::2.
std::vector<uint8_t> MakeIpv6(const std::vector<uint8_t>& payload, uint8_t nextHeader = 6)
{
    std::vector<uint8_t> packet(40, 0);
    // Version 6 in the upper four bits. The source address fills bytes 8 to 23 and the destination
    // bytes 24 to 39, so setting the first and last byte of each is enough.
    packet[0] = 0x60;
    packet[6] = nextHeader;
    packet[8] = 0xfd;
    packet[23] = 1;
    packet[24] = 0xfd;
    packet[39] = 2;
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

} // namespace

TEST(ConnectionOpeningsTest, ReadsTheOpeningSynOfEitherVersion)
{
    // Four different bytes in the sequence number make a wrong byte order show.
    const std::optional<CConnectionOpening> four =
        ReadConnectionOpening(MakeIpv4(MakeTcpHeader(kSyn, 0x01020304)));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->from, "10.200.0.1");
    EXPECT_EQ(four->to, "10.200.0.2");
    EXPECT_EQ(four->fromPort, 40000);
    EXPECT_EQ(four->toPort, 17600);
    EXPECT_EQ(four->sequence, 0x01020304u);
    const std::optional<CConnectionOpening> six =
        ReadConnectionOpening(MakeIpv6(MakeTcpHeader(kSyn, 5)));
    ASSERT_TRUE(six);
    EXPECT_EQ(six->from, "fd00::1");
    EXPECT_EQ(six->to, "fd00::2");
    EXPECT_EQ(six->toPort, 17600);
}

TEST(ConnectionOpeningsTest, OtherPacketsOpenNothing)
{
    std::vector<uint8_t> shortTcp = MakeIpv4(MakeTcpHeader(kSyn, 1));
    // One byte less leaves 19 of the 20 bytes of the TCP header, though the flags are still there
    // to be read.
    shortTcp.resize(shortTcp.size() - 1);
    // Most rows change one thing in a packet that would otherwise open a connection. The fragment
    // value 0x0010 is an offset of 16 units of 8 bytes, so what follows is not the start of a TCP
    // segment. The last row is long enough for either version, but its version bits say 1.
    const struct
    {
        const char* name;
        std::vector<uint8_t> packet;
    } kCases[] = {
        {"SYN with ACK (the answer)", MakeIpv4(MakeTcpHeader(kSyn | kAck, 1))},
        {"ACK", MakeIpv4(MakeTcpHeader(kAck, 1))},
        {"UDP", MakeIpv4(MakeTcpHeader(kSyn, 1), 17)},
        {"a later fragment", MakeIpv4(MakeTcpHeader(kSyn, 1), 6, 0x0010)},
        {"a TCP header cut short", shortTcp},
        {"IPv6 with an extension header", MakeIpv6(MakeTcpHeader(kSyn, 1), 0)},
        {"empty", {}},
        {"not IP", std::vector<uint8_t>(60, 0x11)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadConnectionOpening(c.packet));
    }
}

TEST(ConnectionOpeningsTest, SynSentAgainCountsOnce)
{
    CConnectionOpenings openings;
    EXPECT_TRUE(openings.Take(MakeIpv4(MakeTcpHeader(kSyn, 100))));
    EXPECT_FALSE(openings.Take(MakeIpv4(MakeTcpHeader(kSyn, 100))));
    EXPECT_FALSE(openings.Take(MakeIpv4(MakeTcpHeader(kAck, 101))));
    // A new connection from the same port has a new initial sequence number.
    EXPECT_TRUE(openings.Take(MakeIpv4(MakeTcpHeader(kSyn, 9000))));
    // Sequences 100 and 9000 make two connections; the repeated 100 adds a third SYN, and the ACK
    // adds to neither count.
    EXPECT_EQ(openings.GetConnectionCount(), 2u);
    EXPECT_EQ(openings.GetSynCount(), 3u);
}

} // namespace Corvex::NetDelayLine
