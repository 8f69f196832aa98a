// The plan of an aggregate's latency: which sub-filters are asked at every read; one filter's
// latency kept for a reader of it.
#include "Mirren/Audio/DSP/KeptLatency.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/LatencyRevision.h"

#include <algorithm>
#include <utility>

namespace Mirren::Audio::DSP
{

void CKeptLatency::StartPlan()
{
    filters.clear();
    liveCount = 0;
    plannedCount = -1;
    isSteadyKept = false;
}

void CKeptLatency::AddToPlan(const IFilter* filter)
{
    if (filter != nullptr)
        filters.push_back(filter);
}

void CKeptLatency::SortAndCombineSteady() noexcept
{
    // Swaps within the plan: nothing is allocated.
    liveCount = 0;
    int32_t latency = 0;
    for (size_t index = 0; index < filters.size(); ++index)
    {
        if (filters[index]->HasLiveLatency())
            std::swap(filters[index], filters[liveCount++]);
        else
            latency = Combine(latency, *filters[index]);
    }
    steadyLatency = latency;
}

int32_t CKeptLatency::ReadAgain() noexcept
{
    // Read before the sub-filters are asked: a change while they answer is taken next time.
    const uint64_t revision = GetLatencyRevision();
    if (!isSteadyKept || keptRevision != revision)
    {
        // A sub-filter that turns live or steady moves the revision: the sorting follows it.
        SortAndCombineSteady();
        keptRevision = revision;
        isSteadyKept = true;
    }
    int32_t latency = steadyLatency;
    for (size_t index = 0; index < liveCount; ++index)
        latency = Combine(latency, *filters[index]);
    return latency;
}

int32_t CKeptLatency::Combine(int32_t latency, const IFilter& filter) const noexcept
{
    const int32_t own = filter.GetLatency();
    return combination == ECombination::kSum ? latency + own : std::max(latency, own);
}

int32_t CKeptFilterLatency::ReadAgain(const IFilter& filter) noexcept
{
    // Read before the filter is asked: a change while it answers is taken next time.
    const uint64_t revision = GetLatencyRevision();
    if (!isRead || keptRevision != revision)
    {
        // Turning live or steady moves the revision.
        isLive = filter.HasLiveLatency();
        keptRevision = revision;
        isRead = true;
    }
    latency = filter.GetLatency();
    return latency;
}

} // namespace Mirren::Audio::DSP
