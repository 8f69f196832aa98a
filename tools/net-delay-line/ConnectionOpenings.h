// The TCP connections opened across the delay line: each SYN that opens one (no ACK) and that the
// line carried, counted once however often its sender sends it again, so that a test can tell how
// many connections a program made through the link (not those it tried while the link was cut).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace Corvex::NetDelayLine
{

// A connection's opening SYN, read from an IPv4 or IPv6 packet.
struct CConnectionOpening
{
    std::string from;
    std::string to;
    int fromPort = 0;
    int toPort = 0;
    uint32_t sequence = 0;
};

// The opening SYN the packet carries; none for any other packet, a fragment, an IPv6 packet
// with extension headers before its TCP header, or one too short for its headers.
[[nodiscard]] std::optional<CConnectionOpening> ReadConnectionOpening(
    std::span<const uint8_t> packet);

// Counts the openings of one direction. Not thread-safe.
class CConnectionOpenings
{
public:
    // The opening the packet carries when it is one not seen before; none otherwise.
    std::optional<CConnectionOpening> Take(std::span<const uint8_t> packet);

    [[nodiscard]] size_t GetConnectionCount() const { return connectionCount; }
    // Every opening SYN, those sent again included.
    [[nodiscard]] size_t GetSynCount() const { return synCount; }

private:
    // Kept to tell a SYN sent again from a new connection; bounded, as the link may carry any
    // number of connections: past the bound each SYN counts as a new one.
    static constexpr size_t kMaxRemembered = 65536;
    std::set<std::string> seen;
    size_t connectionCount = 0;
    size_t synCount = 0;
};

} // namespace Corvex::NetDelayLine
