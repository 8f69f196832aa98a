// A value the network filters report to a reader that keeps it: stored, and the reader's watch
// counter raised, only when it takes another value.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// RT: stores value into target when their bits differ, so that every value a reader could tell
// apart counts as a move, and then raises watch (null for none).
inline void StoreWatched(std::atomic<double>& target, double value,
                         std::atomic<uint64_t>* watch) noexcept
{
    if (std::bit_cast<uint64_t>(target.load(std::memory_order_relaxed)) ==
        std::bit_cast<uint64_t>(value))
        return;
    target.store(value);
    if (watch != nullptr)
        watch->fetch_add(1, std::memory_order_relaxed);
}

} // namespace Mirren::Audio::DSP::Filters
