// One direction of the delay line: the packets of one host on their way to the other, through
// an optional bottleneck of limited rate and bounded queue, then the link's delay and jitter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace Corvex::NetDelayLine
{

struct CDirectionSettings
{
    // Every packet arrives this long after it left the bottleneck.
    int64_t delayNs = 0;
    // Plus a uniform random part in [-jitterNs, +jitterNs], never before it left the bottleneck.
    int64_t jitterNs = 0;
    // False: a packet never overtakes an earlier one, as on one path (it waits for the one
    // before it instead); true: each keeps its own time, and jitter reorders them.
    bool isReordering = false;
    // The bottleneck's buffer, as the time it takes to send what it holds at the current rate: a
    // packet that finds it full is dropped (a router's tail drop).
    int64_t queueNs = 100'000'000;
    // What the line holds at most in all (the delay's packets and the queue's): beyond it a
    // packet is dropped, so that a sender faster than any link cannot exhaust the memory.
    size_t maxHeldBytes = size_t{64} << 20;
    // Each packet is lost with this chance, in parts per million, before the bottleneck (a link
    // that corrupts or drops packets at random).
    uint32_t lossPpm = 0;
};

struct CDirectionCounters
{
    uint64_t packetsTaken = 0;
    uint64_t bytesTaken = 0;
    // Dropped at the bottleneck's full queue.
    uint64_t queueDrops = 0;
    // Dropped because the line already held maxHeldBytes.
    uint64_t heldDrops = 0;
    // Dropped while the link was cut, and lost at random.
    uint64_t cutDrops = 0;
    uint64_t lossDrops = 0;
};

// Owned by the delay line's loop; one thread. Times are the caller's monotonic clock in ns.
class CLinkDirection
{
public:
    CLinkDirection(const CDirectionSettings& settings, uint32_t jitterSeed);

    // The bottleneck's rate from now on, in bytes per second; 0 is unlimited. Packets already
    // taken keep the times they were given.
    void SetRate(int64_t bytesPerSecond) noexcept;
    // The delay of every packet taken from now on; packets already taken keep their times (and
    // one taken later never overtakes them unless the link reorders).
    void SetDelay(int64_t delayNs) noexcept { settings.delayNs = delayNs; }
    // While cut, every packet taken is dropped (a cable pulled); packets already taken keep
    // their times.
    void SetCut(bool isCutNow) noexcept { isCut = isCutNow; }

    // Takes a copy of a packet that arrived at nowNs and gives it its time of arrival at the
    // other end. False when it is dropped (the queue full, or the line holding too much).
    bool Push(std::span<const uint8_t> packet, int64_t nowNs);

    // When the next packet is due; none while the line is empty.
    [[nodiscard]] std::optional<int64_t> GetNextDueNs() const;

    // Moves the next packet due at or before nowNs into packet; false when none is due.
    bool PopDue(int64_t nowNs, std::vector<uint8_t>& packet);

    [[nodiscard]] const CDirectionCounters& GetCounters() const { return counters; }
    [[nodiscard]] size_t GetHeldBytes() const { return heldBytes; }

private:
    struct CHeldPacket
    {
        int64_t dueNs = 0;
        // Keeps packets of equal time in their order of arrival.
        uint64_t sequence = 0;
        std::vector<uint8_t> bytes;
    };
    static bool IsLater(const CHeldPacket& left, const CHeldPacket& right);
    // When a packet of the given size that arrived at nowNs has left the bottleneck; none when
    // the queue is full.
    std::optional<int64_t> LeaveBottleneck(size_t bytes, int64_t nowNs);

    CDirectionSettings settings;
    std::mt19937 random;
    int64_t rateBytesPerSecond = 0;
    bool isCut = false;
    // When the bottleneck has sent everything it took.
    int64_t bottleneckFreeNs = 0;
    // The latest time given so far, which an in-order packet may not precede.
    int64_t lastDueNs = 0;
    uint64_t nextSequence = 0;
    // A min-heap on (dueNs, sequence).
    std::vector<CHeldPacket> held;
    size_t heldBytes = 0;
    CDirectionCounters counters;
};

} // namespace Corvex::NetDelayLine
