// One count for the whole process: latencies change seldom (set-up, a parameter that moves a
// delay), so a change anywhere may make every aggregate sum its steady sub-filters once more.
#include "Mirren/Audio/DSP/LatencyRevision.h"

namespace Mirren::Audio::DSP
{

// Relaxed: a filter and the aggregate that reads its latency run on one thread at a time, and
// whatever hands a filter from one thread to another orders its fields as well.
constinit std::atomic<uint64_t> LatencyRevisionDetail::latencyRevision{0};

void NoteLatencyChange() noexcept
{
    LatencyRevisionDetail::latencyRevision.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Mirren::Audio::DSP
