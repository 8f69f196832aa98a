// One direction of the delay line: the bottleneck's schedule, the delay and jitter, and the
// packets held until they are due.
#include "tools/net-delay-line/LinkDirection.h"

#include <algorithm>

namespace Corvex::NetDelayLine
{

namespace
{
// Push settles a packet's fate the moment it arrives. The cut, random loss, the limit on held
// bytes and the bottleneck's queue may drop it, in that order; otherwise it gets an absolute due
// time and joins the heap. GetNextDueNs and PopDue then read the heap from its earliest packet.
// Since due times are fixed on arrival, a later rate, delay or cut touches only packets pushed
// after it.
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr uint32_t kPartsPerMillion = 1'000'000;
} // namespace

CLinkDirection::CLinkDirection(const CDirectionSettings& settings, uint32_t jitterSeed)
    : settings(settings), random(jitterSeed)
{
}

void CLinkDirection::SetRate(int64_t bytesPerSecond) noexcept
{
    rateBytesPerSecond = std::max<int64_t>(bytesPerSecond, 0);
}

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest packet there.
bool CLinkDirection::IsLater(const CHeldPacket& left, const CHeldPacket& right)
{
    if (left.dueNs != right.dueNs)
        return left.dueNs > right.dueNs;
    return left.sequence > right.sequence;
}

std::optional<int64_t> CLinkDirection::LeaveBottleneck(size_t bytes, int64_t nowNs)
{
    // Unlimited, the bottleneck still sends in order what it took at a lower rate before.
    const int64_t startNs = std::max(nowNs, bottleneckFreeNs);
    if (rateBytesPerSecond == 0)
    {
        bottleneckFreeNs = startNs;
        return startNs;
    }
    const int64_t sendNs = static_cast<int64_t>(
        static_cast<double>(bytes) * kNanosecondsPerSecond / static_cast<double>(rateBytesPerSecond));
    // The queue is measured in time, not bytes. With queueNs at 100 ms and 1500-byte packets at
    // 100,000 bytes per second (15 ms each), six arriving together fit; the seventh finds 90 ms of
    // backlog, and 90 + 15 exceeds 100.
    const int64_t backlogNs = startNs - nowNs;
    // An empty queue always takes a packet, however long sending it takes.
    if (backlogNs > 0 && backlogNs + sendNs > settings.queueNs)
        return std::nullopt;
    bottleneckFreeNs = startNs + sendNs;
    return bottleneckFreeNs;
}

bool CLinkDirection::Push(std::span<const uint8_t> packet, int64_t nowNs)
{
    if (isCut)
    {
        ++counters.cutDrops;
        return false;
    }
    if (settings.lossPpm > 0)
    {
        std::uniform_int_distribution<uint32_t> chance(0, kPartsPerMillion - 1);
        if (chance(random) < settings.lossPpm)
        {
            ++counters.lossDrops;
            return false;
        }
    }
    // Checked before LeaveBottleneck, which books sending time: a packet dropped here must not
    // delay those after it.
    if (heldBytes + packet.size() > settings.maxHeldBytes)
    {
        ++counters.heldDrops;
        return false;
    }
    const std::optional<int64_t> sentNs = LeaveBottleneck(packet.size(), nowNs);
    if (!sentNs)
    {
        ++counters.queueDrops;
        return false;
    }
    int64_t dueNs = *sentNs + settings.delayNs;
    if (settings.jitterNs > 0)
    {
        std::uniform_int_distribution<int64_t> jitter(-settings.jitterNs, settings.jitterNs);
        dueNs = std::max(dueNs + jitter(random), *sentNs);
    }
    // After a drop in delay, later packets share the last due time and their sequence keeps them
    // in order.
    if (!settings.isReordering)
        dueNs = std::max(dueNs, lastDueNs);
    lastDueNs = std::max(lastDueNs, dueNs);
    held.push_back({dueNs, nextSequence++, std::vector<uint8_t>(packet.begin(), packet.end())});
    std::push_heap(held.begin(), held.end(), IsLater);
    heldBytes += packet.size();
    ++counters.packetsTaken;
    counters.bytesTaken += packet.size();
    return true;
}

std::optional<int64_t> CLinkDirection::GetNextDueNs() const
{
    if (held.empty())
        return std::nullopt;
    return held.front().dueNs;
}

bool CLinkDirection::PopDue(int64_t nowNs, std::vector<uint8_t>& packet)
{
    if (held.empty() || held.front().dueNs > nowNs)
        return false;
    std::pop_heap(held.begin(), held.end(), IsLater);
    packet = std::move(held.back().bytes);
    held.pop_back();
    heldBytes -= packet.size();
    return true;
}

} // namespace Corvex::NetDelayLine
