// The plan of an aggregate's latency: which sub-filters are asked at every read.
#include "Mirren/Audio/DSP/KeptLatency.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/LatencyRevision.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{

void CKeptLatency::StartPlan()
{
    steadyFilters.clear();
    liveFilters.clear();
    plannedCount = -1;
    isSteadyKept = false;
    isTotalKept = false;
}

void CKeptLatency::AddToPlan(const IFilter* filter)
{
    if (filter == nullptr)
        return;
    if (filter->HasLiveLatency())
        liveFilters.push_back(filter);
    else
        steadyFilters.push_back(filter);
}

int32_t CKeptLatency::Read() noexcept
{
    // Read before the sub-filters are asked: a change while they answer is taken next time.
    const uint64_t revision = GetLatencyRevision();
    if (!isSteadyKept || keptRevision != revision)
    {
        int32_t latency = 0;
        for (const IFilter* filter : steadyFilters)
            latency = Combine(latency, *filter);
        steadyLatency = latency;
        keptRevision = revision;
        isSteadyKept = true;
        isTotalKept = false;
    }
    if (!isTotalKept)
    {
        int32_t latency = steadyLatency;
        for (const IFilter* filter : liveFilters)
            latency = Combine(latency, *filter);
        totalLatency = latency;
        isTotalKept = true;
    }
    return totalLatency;
}

int32_t CKeptLatency::Combine(int32_t latency, const IFilter& filter) const noexcept
{
    const int32_t own = filter.GetLatency();
    return combination == ECombination::kSum ? latency + own : std::max(latency, own);
}

} // namespace Mirren::Audio::DSP
