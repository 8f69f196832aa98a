// A power-of-two ring of samples with a write position: the history of one channel of a latency
// delay, indexed with a mask so that the per-sample path never divides or branches.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

namespace Mirren::Core
{

// Lengths are 0 or a power of two of at least 2. Storage added by a change of length is not
// cleared: its owner clears it. The storage may be longer than the ring (Reserve), so that the
// audio thread can lengthen the ring without allocating while the pages beyond it cost no
// memory until a ring reaches them. Owned by one thread; not locked.
template<class T>
class TCircularBuffer
{
public:
    // Not RT: a ring of RoundLength(length) elements.
    explicit TCircularBuffer(int32_t length = 0) { SetCount(length); }
    // Not RT: same length, write position and elements.
    TCircularBuffer(const TCircularBuffer& other) : position(other.position)
    {
        SetCount(other.length);
        std::copy_n(other.data.get(), length, data.get());
    }
    TCircularBuffer& operator=(const TCircularBuffer&) = delete;

    // The longest ring: the largest power of two an int32 length and mask can hold.
    static constexpr int32_t kMaxLength = int32_t{1} << 30;

    // The length a request is rounded to: 0 stays 0, 1 becomes 2, a power of two stays, any
    // other value becomes the next power of two (3 gives 4, 513 gives 1024); requests above
    // kMaxLength get kMaxLength, whose next power of two would not fit the length.
    [[nodiscard]] static constexpr int32_t RoundLength(int32_t requested) noexcept
    {
        if (requested <= 0)
            return 0;
        if (requested == 1)
            return 2;
        if (requested >= kMaxLength)
            return kMaxLength;
        return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(requested)));
    }

    [[nodiscard]] int32_t GetCount() const noexcept { return length; }
    // Not RT: resizes to RoundLength(count); an unchanged length does nothing, any other
    // replaces the storage (uninitialised) by one of that length. The write position is kept.
    void SetCount(int32_t count)
    {
        const int32_t rounded = RoundLength(count);
        if (rounded == length)
            return;
        Allocate(rounded);
        length = rounded;
        mask = rounded > 0 ? rounded - 1 : 0;
    }
    // Not RT: storage for rings up to RoundLength(count). A longer storage than the present one
    // replaces it (uninitialised; the ring keeps its length and write position, its elements
    // are the owner's to clear); a shorter request does nothing.
    void Reserve(int32_t count)
    {
        const int32_t rounded = RoundLength(count);
        if (rounded > storageLength)
            Allocate(rounded);
    }
    // RT: the ring becomes RoundLength(count) long, at most the storage, without allocating;
    // its elements are the owner's to clear. The write position is masked to the new length.
    void SetLength(int32_t count) noexcept
    {
        length = std::min(RoundLength(count), storageLength);
        mask = length > 0 ? length - 1 : 0;
        position &= mask;
    }
    // The longest ring the storage holds.
    [[nodiscard]] int32_t GetStorageLength() const noexcept { return storageLength; }

    // RT: zeroes every element of the ring and moves the write position to 0.
    void Clear() noexcept
    {
        std::fill_n(data.get(), length, T{});
        position = 0;
    }

    [[nodiscard]] T* GetData() noexcept { return data.get(); }
    [[nodiscard]] const T* GetData() const noexcept { return data.get(); }
    [[nodiscard]] int32_t GetMask() const noexcept { return mask; }
    // Index of the most recently written element.
    [[nodiscard]] int32_t GetPosition() const noexcept { return position; }
    void SetPosition(int32_t newPosition) noexcept { position = newPosition & mask; }

    // RT: advances the write position and stores value there.
    void Push(T value) noexcept
    {
        position = (position + 1) & mask;
        data[position] = value;
    }
    // RT: the element written delay pushes ago (0 is the latest); masked, so a delay beyond the
    // length wraps instead of reading outside the ring.
    [[nodiscard]] T GetDelayed(int32_t delay) const noexcept
    {
        return data[(position - delay) & mask];
    }

    // RT: count pushes at once, values[0] first; the same ring as count calls of Push. A count
    // beyond the length keeps only the last length values, as the single pushes would.
    void PushSpan(const T* values, int32_t count) noexcept
    {
        if (count <= 0 || length == 0)
            return;
        if (count > length)
        {
            position = (position + count - length) & mask;
            values += count - length;
            count = length;
        }
        const int32_t start = (position + 1) & mask;
        const int32_t firstRun = std::min(count, length - start);
        std::copy_n(values, firstRun, data.get() + start);
        std::copy_n(values + firstRun, count - firstRun, data.get());
        position = (position + count) & mask;
    }
    // RT: adds onto destination[i] (i below count) what GetDelayed(delay) gave right after the
    // push of the (i + 1)-th of the last count values: the last count pushes heard delay pushes
    // late. Exact while delay + count is not beyond the length; longer spans wrap.
    void AddDelayedSpan(int32_t delay, int32_t count, T* destination) const noexcept
    {
        if (count <= 0 || length == 0)
            return;
        const int32_t start = (position - delay - count + 1) & mask;
        const int32_t firstRun = std::min(count, length - start);
        const T* source = data.get() + start;
        for (int32_t index = 0; index < firstRun; ++index)
            destination[index] += source[index];
        source = data.get();
        for (int32_t index = firstRun; index < count; ++index)
            destination[index] += source[index - firstRun];
    }

private:
    void Allocate(int32_t rounded)
    {
        data = rounded > 0 ? std::make_unique_for_overwrite<T[]>(static_cast<size_t>(rounded))
                           : nullptr;
        storageLength = rounded;
    }

    std::unique_ptr<T[]> data;
    int32_t storageLength = 0;
    int32_t mask = 0;
    int32_t position = 0;
    int32_t length = 0;
};

} // namespace Mirren::Core
