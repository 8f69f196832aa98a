// What an aggregate keeps of its sub-filters' latencies between changes, so that a latency read
// several times in every block asks its steady sub-filters only after a change, and the others
// once per block; and what a reader of one filter's latency keeps likewise.
#pragma once

#include "Mirren/Audio/DSP/LatencyRevision.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP
{

class IFilter;

// The plan holds the sub-filters; at every move of the latency revision they are sorted again
// into steady ones (their latency changes only together with the revision) and live ones
// (IFilter::HasLiveLatency, whose answer changes only together with the revision as well). What
// the steady ones combine to is kept with the revision it was taken at; the live ones are asked
// at every read, since their latency may change at any time, between two blocks of a
// sub-aggregate as well as between the aggregate's own. Owned by the aggregate and used on its
// thread: planning is not RT, the rest is.
class CKeptLatency
{
public:
    // How the sub-filters' latencies make the aggregate's: one after the other, or side by side.
    enum class ECombination
    {
        kSum,
        kLargest,
    };

    explicit CKeptLatency(ECombination combination) noexcept : combination(combination) {}
    // Nothing of other but the combination: its plan points into other's sub-filters. The copy
    // plans afresh.
    CKeptLatency(const CKeptLatency& other) noexcept : combination(other.combination) {}
    CKeptLatency& operator=(const CKeptLatency&) = delete;

    // Not RT: forgets the plan and what was kept.
    void StartPlan();
    // Not RT: the next sub-filter of the plan; null is left out.
    void AddToPlan(const IFilter* filter);
    // Not RT: the plan is complete for an aggregate of count sub-filters.
    void FinishPlan(int32_t count) noexcept { plannedCount = count; }
    // RT: false until a plan for count sub-filters was finished; the aggregate then asks every
    // sub-filter itself.
    [[nodiscard]] bool IsPlannedFor(int32_t count) const noexcept { return plannedCount == count; }
    // RT: the planned sub-filters' latencies combined: the steady ones' as kept while the
    // latency revision stays where it was, the live ones' as they answer now. Inline for the
    // common read, with nothing live and nothing moved since the steady part was kept.
    [[nodiscard]] int32_t Read() noexcept
    {
        if (liveCount == 0 && isSteadyKept && keptRevision == GetLatencyRevision())
            return steadyLatency;
        return ReadAgain();
    }

private:
    // RT: Read, sorting again when the revision moved and asking the live sub-filters.
    [[nodiscard]] int32_t ReadAgain() noexcept;
    [[nodiscard]] int32_t Combine(int32_t latency, const IFilter& filter) const noexcept;
    // RT: sorts the live sub-filters to the front and combines the steady ones.
    void SortAndCombineSteady() noexcept;

    ECombination combination;
    // The live ones first (liveCount of them), in no particular order.
    std::vector<const IFilter*> filters;
    size_t liveCount = 0;
    int32_t plannedCount = -1;
    bool isSteadyKept = false;
    uint64_t keptRevision = 0;
    int32_t steadyLatency = 0;
};

// One filter's latency, as read last, for a reader that asks it in every block (a bypass
// manager, a parallel group's branch): a steady latency is kept while the latency revision
// stands; a live one is asked at every read. Whether it is live is asked again at every move
// of the revision. Owned by the reader and used on its thread; the filter is the reader's to
// pass, the same one until Forget.
class CKeptFilterLatency
{
public:
    // RT: forgets what was read: the next read asks the filter.
    void Forget() noexcept { isRead = false; }
    // RT: the filter's latency. Inline for the common read: a steady latency while nothing
    // moved.
    [[nodiscard]] int32_t Read(const IFilter& filter) noexcept
    {
        if (isRead && !isLive && keptRevision == GetLatencyRevision())
            return latency;
        return ReadAgain(filter);
    }

private:
    // RT: Read, asking the filter.
    [[nodiscard]] int32_t ReadAgain(const IFilter& filter) noexcept;

    uint64_t keptRevision = 0;
    int32_t latency = 0;
    bool isRead = false;
    bool isLive = false;
};

} // namespace Mirren::Audio::DSP
