// The count of latency changes: a latency summed from sub-filters stays valid while the count
// has not moved since it was summed.
#pragma once

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::DSP
{

namespace LatencyRevisionDetail
{

// The count itself (LatencyRevision.cpp), read and moved only through the functions below.
extern constinit std::atomic<uint64_t> latencyRevision;

} // namespace LatencyRevisionDetail

// RT, any thread: the number of changes of a filter's own latency so far, in this process.
// Inline: every bypass manager and every aggregate reads it in every block.
[[nodiscard]] inline uint64_t GetLatencyRevision() noexcept
{
    return LatencyRevisionDetail::latencyRevision.load(std::memory_order_relaxed);
}
// RT, any thread: moves the count; called after every change of a filter's own latency.
void NoteLatencyChange() noexcept;

} // namespace Mirren::Audio::DSP
