// The count of latency changes: a latency summed from sub-filters stays valid while the count
// has not moved since it was summed.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{

// RT, any thread: the number of changes of a filter's own latency so far, in this process.
[[nodiscard]] uint64_t GetLatencyRevision() noexcept;
// RT, any thread: moves the count; called after every change of a filter's own latency.
void NoteLatencyChange() noexcept;

} // namespace Mirren::Audio::DSP
