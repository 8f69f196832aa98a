// Whether the mixer's groups may spread their branches over cores: branches that exchange MIDI
// through the router must run one after the other.
#include "PluginsFilters/NetMixer.h"

#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "PluginsFilters/NetMixerEndpoint.h"

#include <array>
#include <cstdint>

namespace PluginsFilters
{

namespace
{

using Mirren::Audio::DSP::CMultiCoreFilterParallelizer;

// Port 0 carries the host's own MIDI, which every branch may read and write at once.
constexpr uint32_t kSharedPortMask = 1u;
// The strip and bus groups stay parallel while fewer of their branches than this depend.
constexpr int32_t kMaxDependentBranches = 7;

struct CGroupLayout
{
    CMultiCoreFilterParallelizer* group;
    // The group's first slot-list entry, its branch count and whether the entry after its first
    // branch (the mixer's own MIDI endpoint) lies inside its range.
    int32_t firstSlot;
    int32_t branches;
    bool skipsEndpoint;
};

// The branch of group that holds slot-list entry slot; -1 when none does.
int32_t BranchOf(const CGroupLayout& layout, int32_t slot) noexcept
{
    int32_t position = slot - layout.firstSlot;
    if (position < 0)
        return -1;
    if (layout.skipsEndpoint)
    {
        if (position == CNetMixer::kSlotsPerChain)
            return -1;
        if (position > CNetMixer::kSlotsPerChain)
            --position;
    }
    const int32_t branch = position / CNetMixer::kSlotsPerChain;
    return branch < layout.branches ? branch : -1;
}

bool IsPort(int32_t port) noexcept
{
    return port >= 0 && port < CNetMixer::kChainsCount;
}

// Declares the dependencies of one group; whether it may still run in parallel.
bool DecideGroup(const CGroupLayout& layout,
                 const Mirren::Audio::MIDI::IConstMIDIRoutingTable* table) noexcept
{
    using namespace Mirren::Audio::MIDI;
    layout.group->ClearBranchDependencies();
    std::array<uint32_t, CNetMixer::kStripsCount> reads{};
    std::array<uint32_t, CNetMixer::kStripsCount> writes{};
    const int32_t count = table != nullptr ? table->GetConnectionCount() : 0;
    for (int32_t index = 0; index < count; ++index)
    {
        const MIDIConnection& route = table->GetConnection(index);
        if (route.sourceType == kMIDIRouteBus && route.destinationType == kMIDIRouteSlot &&
            IsPort(route.sourceIndex))
        {
            const int32_t branch = BranchOf(layout, route.destinationIndex);
            if (branch >= 0)
                reads[static_cast<size_t>(branch)] |= 1u << route.sourceIndex;
        }
        else if (route.sourceType == kMIDIRouteSlot && route.destinationType == kMIDIRouteBus &&
                 IsPort(route.destinationIndex))
        {
            const int32_t branch = BranchOf(layout, route.sourceIndex);
            if (branch >= 0)
                writes[static_cast<size_t>(branch)] |= 1u << route.destinationIndex;
        }
    }
    std::array<bool, CNetMixer::kStripsCount> dependent{};
    for (int32_t first = 0; first < layout.branches; ++first)
    {
        for (int32_t second = first + 1; second < layout.branches; ++second)
        {
            const size_t a = static_cast<size_t>(first);
            const size_t b = static_cast<size_t>(second);
            const uint32_t shared =
                ((writes[a] & reads[b]) | (writes[b] & reads[a])) & ~kSharedPortMask;
            if (shared == 0)
                continue;
            (void)layout.group->AddBranchDependency(first, second);
            dependent[a] = true;
            dependent[b] = true;
        }
    }
    int32_t dependentCount = 0;
    for (int32_t branch = 0; branch < layout.branches; ++branch)
        dependentCount += dependent[static_cast<size_t>(branch)] ? 1 : 0;
    if (layout.branches == CNetMixer::kStripsCount)
        return dependentCount < kMaxDependentBranches;
    return dependentCount == 0;
}

} // namespace

void CNetMixer::DecideMulticore() noexcept
{
    // The routes and the switch change rarely; the dependencies are declared again only then.
    if (!multicoreDirty)
        return;
    multicoreDirty = false;
    const CGroupLayout layouts[] = {
        {stripGroup, 0, kStripsCount, false},
        {busGroup, kSlotsPerChain * kSelfChain, kStripsCount, false},
        {outputGroup, kSlotsPerChain * kMasterChain, 2, true},
    };
    bool anyParallel = false;
    for (const CGroupLayout& layout : layouts)
    {
        const bool parallel = multicore && DecideGroup(layout, endpoint->router.GetRoutingTable());
        layout.group->SetMultiCoreEnabled(parallel);
        anyParallel |= parallel;
    }
    endpoint->router.SetLocking(anyParallel);
}

} // namespace PluginsFilters
