// The newest copy of a value that one thread writes and another reads, handed over without a
// lock: the audio thread publishes what it designed, a reader thread takes the latest whole copy.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Mirren::Core
{

// Three slots: the writer fills its back slot and swaps it with the middle one; the reader swaps
// its front slot with the middle one when the middle holds a copy it has not taken. Neither side
// waits, and the reader never sees a copy the writer is still filling. One writer thread and one
// reader thread at a time; Reset and the copy need neither side running. T is copied whole by
// assignment: for the writer's side to stay free of allocation, T's assignment must not allocate
// (fixed-size members, or containers Reset has already sized).
template<class T>
class TTripleBuffer
{
public:
    TTripleBuffer() = default;
    // Not RT: every slot a copy of value, nothing pending.
    explicit TTripleBuffer(const T& value) { Reset(value); }
    // Not RT: the three slots and the pending state of other (neither side of other running).
    TTripleBuffer(const TTripleBuffer& other)
        : slots(other.slots), back(other.back), middle(other.middle.load()), front(other.front)
    {
    }
    TTripleBuffer& operator=(const TTripleBuffer&) = delete;

    // Not RT: every slot a copy of value, nothing pending.
    void Reset(const T& value)
    {
        for (T& slot : slots)
            slot = value;
        back = 0;
        middle.store(1);
        front = 2;
    }

    // Writer, RT: the slot to fill before Publish; it holds an older copy, not the last one.
    [[nodiscard]] T& GetBack() noexcept { return slots[back]; }
    // Writer, RT: hands the back slot over as the newest copy.
    void Publish(const T& value) noexcept
    {
        slots[back] = value;
        Publish();
    }
    void Publish() noexcept
    {
        back = middle.exchange(back | kFresh, std::memory_order_acq_rel) & kIndexMask;
    }

    // Reader: takes the newest copy into the front slot; false (the front unchanged) when the
    // writer published nothing since the last call.
    bool Fetch() noexcept
    {
        if ((middle.load(std::memory_order_relaxed) & kFresh) == 0)
            return false;
        front = middle.exchange(front, std::memory_order_acq_rel) & kIndexMask;
        return true;
    }
    // Reader: the copy the last Fetch took (the Reset value before any).
    [[nodiscard]] const T& GetFront() const noexcept { return slots[front]; }

private:
    static constexpr uint8_t kIndexMask = 3;
    static constexpr uint8_t kFresh = 4;

    std::array<T, 3> slots{};
    // Slot indices; the middle's kFresh bit says the writer put a copy there since the reader
    // last took one.
    uint8_t back = 0;
    std::atomic<uint8_t> middle{1};
    uint8_t front = 2;
};

} // namespace Mirren::Core
