// Allocation and copies of the power-of-two sample table.
#include "Mirren/Audio/DSP/Algorithm/CircularAudioBuffer.h"

#include "Mirren/Core/CircularBuffer.h"

#include <algorithm>
#include <new>

namespace Mirren::Audio::DSP::Algorithm
{

// Allocates, replaces and copies a float table whose length stays a power of two, so that position
// & mask wraps around it. The constructor and Reserve both go through Allocate, where true means
// failure, so the constructor clears the table on false. Size and mask are set before the memory
// is requested, hence data, not size, tells whether a table exists.
CCircularAudioBuffer::CCircularAudioBuffer(int32_t initialSize)
{
    if (initialSize > 0 && !Allocate(static_cast<uint32_t>(initialSize)))
        Clear();
}

CCircularAudioBuffer::CCircularAudioBuffer(const CCircularAudioBuffer& other)
    : size(other.size), mask(other.mask), position(other.position)
{
    if (other.data == nullptr)
        return;
    data = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(size));
    std::copy_n(other.data.get(), size, data.get());
}

bool CCircularAudioBuffer::Allocate(uint32_t n)
{
    if (n == 0)
        return false;
    // Sizes beyond the int32 range cannot be indexed with a mask of that type.
    const int32_t requested = n > 0x40000000u ? 0x40000000 : static_cast<int32_t>(n);
    size = Core::TCircularBuffer<float>::RoundLength(requested);
    mask = size - 1;
    data.reset(new (std::nothrow) float[static_cast<size_t>(size)]);
    return data == nullptr;
}

bool CCircularAudioBuffer::Reserve(int32_t n)
{
    if (size >= n)
        return false;
    // Freed first, so that the old and new tables never take up memory together; the old samples
    // are lost even when the allocation fails.
    data.reset();
    return Allocate(static_cast<uint32_t>(n));
}

void CCircularAudioBuffer::Clear() noexcept
{
    if (data != nullptr)
        std::fill_n(data.get(), size, 0.0f);
}

} // namespace Mirren::Audio::DSP::Algorithm
