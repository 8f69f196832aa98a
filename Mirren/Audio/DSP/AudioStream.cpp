// Buffer views with a silent flag. Zeroing on silence is what lets every other stream operation
// trust the flag: a silent stream reads as zeros whether or not a reader honours the flag.
#include "Mirren/Audio/DSP/AudioStream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace Mirren::Audio::DSP
{

void ZeroSamples(float* data, int count, int increment) noexcept
{
    if (data == nullptr || count < 1)
        return;
    // With an increment of 0 every index lands on the same float, so one store clears the stream
    // whatever count is.
    if (increment == 0)
    {
        *data = 0.0f;
        return;
    }
    if (increment == 1)
    {
        // A float whose bytes are all zero is 0.0f, so a contiguous run can be cleared bytewise.
        std::memset(data, 0, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    // Widening the stride makes each index product a ptrdiff_t, which a long buffer with a large
    // stride would overflow as int.
    const std::ptrdiff_t stride = increment;
    int index = 0;
    // With a count of 10 this loop runs for index 0 and 4, and the loop after it stores samples 8
    // and 9.
    for (; index + 4 <= count; index += 4)
    {
        data[index * stride] = 0.0f;
        data[(index + 1) * stride] = 0.0f;
        data[(index + 2) * stride] = 0.0f;
        data[(index + 3) * stride] = 0.0f;
    }
    for (; index < count; ++index)
        data[index * stride] = 0.0f;
}

CAudioStream::CAudioStream(const CAudioStream& other)
    : offset(other.offset), samplesCount(other.samplesCount), increment(other.increment),
      ownsData(other.ownsData), silent(other.silent), clearPending(other.clearPending),
      deferredClear(other.deferredClear)
{
    // For an owning stream, GetData also runs a clear still pending on other, so the floats copied
    // below are already zeroed.
    if (!other.ownsData || other.GetData() == nullptr)
    {
        data = other.data;
        ownsData = false;
        return;
    }
    // The count starts at the buffer's beginning, not at offset, so that offset stays valid in the
    // copy: 2 x 100 samples + offset 1 gives 201 floats.
    const long long floatsCount =
        static_cast<long long>(increment) * samplesCount + static_cast<long long>(offset);
    if (floatsCount <= 0)
    {
        ownsData = false;
        return;
    }
    auto copy = std::make_unique<float[]>(static_cast<size_t>(floatsCount));
    std::copy_n(other.data, floatsCount, copy.get());
    data = copy.release();
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other)
{
    if (this == &other)
        return *this;
    // The new buffer is allocated before the old one is released, so a failed allocation leaves
    // this stream unchanged.
    CAudioStream copy(other);
    ReleaseData();
    data = copy.data;
    ownsData = copy.ownsData;
    // Ownership has moved to this stream; without this, the destructor of copy would delete the
    // buffer just taken over.
    copy.ownsData = false;
    offset = copy.offset;
    samplesCount = copy.samplesCount;
    increment = copy.increment;
    silent = copy.silent;
    clearPending = copy.clearPending;
    deferredClear = copy.deferredClear;
    return *this;
}

CAudioStream::~CAudioStream()
{
    ReleaseData();
    offset = 0;
    samplesCount = 0;
    increment = 1;
    silent = false;
    clearPending = false;
    deferredClear = false;
}

float* CAudioStream::GetData() noexcept
{
    // The clear must come before the address is handed out, or it would later wipe what the caller
    // writes.
    PerformPendingClear();
    silent = false;
    return data == nullptr ? nullptr : data + offset;
}

const float* CAudioStream::GetData() const noexcept
{
    PerformPendingClear();
    return data == nullptr ? nullptr : data + offset;
}

void CAudioStream::SetSilent(bool newSilent) noexcept
{
    // A stream already marked silent has been zeroed or has its clear pending, so marking it again
    // costs nothing.
    if (newSilent == silent)
        return;
    silent = newSilent;
    if (!newSilent)
    {
        clearPending = false;
        return;
    }
    if (deferredClear)
    {
        clearPending = true;
        return;
    }
    clearPending = false;
    ZeroSamples(data == nullptr ? nullptr : data + offset, samplesCount, increment);
}

void CAudioStream::ReleaseData() noexcept
{
    if (ownsData)
        delete[] data;
    data = nullptr;
    ownsData = false;
}

void CAudioStream::PerformPendingClear() const noexcept
{
    if (!clearPending)
        return;
    // Resetting the flag makes the clear happen once per marking; the silent flag stays set, since
    // the samples now match it.
    clearPending = false;
    ZeroSamples(data == nullptr ? nullptr : data + offset, samplesCount, increment);
}

} // namespace Mirren::Audio::DSP
