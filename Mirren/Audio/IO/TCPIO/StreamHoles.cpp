// The queue of the holes in a sender's stream between the writer and the reader.
#include "Mirren/Audio/IO/TCPIO/StreamHoles.h"

namespace Mirren::Audio::IO::TCPIO
{

void CStreamHoles::Note(int64_t position, int64_t samples) noexcept
{
    if (samples == 0)
        return;
    noted += samples;
    const uint64_t next = head.load(std::memory_order_relaxed);
    if (next - tail.load(std::memory_order_acquire) >= kKept)
    {
        // Full: the newest kept hole, which the reader has not reached, takes this one's total.
        holes[(next - 1) % kKept].total.store(noted, std::memory_order_release);
        return;
    }
    CHole& hole = holes[next % kKept];
    hole.position.store(position, std::memory_order_relaxed);
    hole.total.store(noted, std::memory_order_relaxed);
    head.store(next + 1, std::memory_order_release);
}

int64_t CStreamHoles::Pass(int64_t read) noexcept
{
    uint64_t first = tail.load(std::memory_order_relaxed);
    const uint64_t last = head.load(std::memory_order_acquire);
    for (; first < last; ++first)
    {
        const CHole& hole = holes[first % kKept];
        if (hole.position.load(std::memory_order_relaxed) > read)
            break;
        passed = hole.total.load(std::memory_order_acquire);
    }
    tail.store(first, std::memory_order_release);
    return passed;
}

} // namespace Mirren::Audio::IO::TCPIO
