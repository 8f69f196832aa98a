// The mixer's latency alignment, apart from the sub-filters it is applied to.
#include "PluginsFilters/MixerLatencyAlignment.h"

#include <algorithm>
#include <cmath>

namespace PluginsFilters
{

namespace
{

constexpr int32_t kFlagSend = 1;
constexpr int32_t kFlagReceive = 2;

// The integer nearest to value, halves away from zero.
[[nodiscard]] int32_t Nearest(double value) noexcept
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

CLatencyAlignment AlignLatencies(const CLatencyMeasures& measures) noexcept
{
    CLatencyAlignment result;
    // Clamping keeps the loops inside the fixed arrays; a negative count acts as zero, leaving the
    // per-strip or per-bus entries at 0.
    const int32_t inputs = std::clamp(measures.activeInputs, 0, kAlignedStrips);
    const int32_t busses = std::clamp(measures.activeBusses, 0, kAlignedBusses);
    double slowest = 0.0;
    for (int32_t bus = 0; bus < busses; ++bus)
        slowest = std::max(slowest, measures.sendLatency[static_cast<size_t>(bus)]);
    const int32_t offset = Nearest(measures.clockOffset);
    for (int32_t strip = 0; strip < inputs; ++strip)
    {
        const size_t index = static_cast<size_t>(strip);
        // Only an unsynced strip, and only while some strip is synced, has the slowest send added:
        // with slowest 100, chain 20 and clock offset 5 it gets 125, a synced one 25.
        const double waits = measures.anySynced && !measures.synced[index] ? slowest : 0.0;
        result.stripRecorderOffset[index] =
            Nearest(measures.stripChainLatency[index] + waits) + offset;
    }
    const double sent = measures.stripsLatency + (measures.anySynced ? slowest : 0.0);
    result.selfDelay = Nearest(slowest);
    result.externalDelay = sent;
    double behind = sent;
    // One round more than there are busses: entry 0 is written from sent alone, and each round
    // leaves in behind the value for the next entry. The break comes before the per-bus arrays,
    // which are one entry shorter, are read.
    for (int32_t bus = 0; bus <= busses; ++bus)
    {
        result.busRecorderOffset[static_cast<size_t>(bus)] = Nearest(behind + measures.clockOffset);
        if (bus == busses)
            break;
        const size_t index = static_cast<size_t>(bus);
        // Never negative, as slowest is the maximum over these same busses: sends of 30 and 100
        // give delays of 70 and 0.
        result.busDelay[index] = Nearest(slowest - measures.sendLatency[index]);
        const int32_t flags = measures.busFlags[index];
        // A synced receiver overrides both flags, so its entry holds only sent plus the clock
        // offset.
        if (measures.receiverSynced[index])
            behind = 0.0;
        else
            behind = ((flags & kFlagSend) != 0 ? measures.sendLatency[index] : 0.0) +
                     ((flags & kFlagReceive) != 0 ? measures.receiveLatency[index] : 0.0);
        behind += sent;
    }
    // Rounded once and shared, so master and aux differ only by their own rounded chain latencies.
    const int32_t outputs = Nearest(sent + measures.clockOffset + measures.bussesLatency);
    result.masterRecorderOffset = Nearest(measures.masterChainLatency) + outputs;
    result.auxRecorderOffset = Nearest(measures.auxChainLatency) + outputs;
    return result;
}

} // namespace PluginsFilters
