// A contiguous stream that owns a growable buffer: the work buffers of chains, of the bypass
// manager and of delay lines.
#pragma once

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Core/DynamicVector.h"

#include <typeinfo>

namespace Mirren::Audio::DSP
{

// Any change of the silent flag zeroes the samples (at once, or before they are next handed
// out when deferred clearing is on), so a stream that turns audible again never shows what it
// held before it went silent. Resizing keeps the first samples; the content of added samples
// is undefined until written. Final, so that code holding one by its own type (work buffers,
// branch and sum streams) calls it without virtual calls, inline.
class CDynamicAudioStream final : public virtual IAudioStream
{
public:
    CDynamicAudioStream() = default;
    // Not RT. Samples, silent flag and pending clear; a copy starts with deferred clearing off.
    CDynamicAudioStream(const CDynamicAudioStream& other);
    // Not RT. Samples, silent flag and pending clear; this stream's deferred clearing stays.
    CDynamicAudioStream& operator=(const CDynamicAudioStream& other);
    // Out of line: the class's one place for its virtual table and type information, which
    // AsDynamicAudioStream compares against.
    ~CDynamicAudioStream() override;

    [[nodiscard]] float* GetData() noexcept override
    {
        PerformPendingClear();
        silent = false;
        return samples.GetData();
    }
    [[nodiscard]] const float* GetData() const noexcept override
    {
        PerformPendingClear();
        return samples.GetData();
    }
    [[nodiscard]] int GetSamplesCount() const noexcept override { return samples.GetCount(); }
    [[nodiscard]] int GetIncrement() const noexcept override { return 1; }
    [[nodiscard]] bool IsSilent() const noexcept override { return silent; }
    void SetSilent(bool newSilent) noexcept override
    {
        if (newSilent == silent)
            return;
        silent = newSilent;
        clearPending = true;
        if (!deferredClear)
            PerformPendingClear();
    }

    // Growing first makes the stream audible. Not RT when the count exceeds the capacity (the
    // buffer is reallocated; std::bad_alloc leaves the stream as it was) or when a shrink is
    // allowed to release memory.
    void SetSamplesCount(int count, bool allowShrink);
    [[nodiscard]] int GetCapacity() const noexcept { return samples.GetCapacity(); }
    // RT: zeroes every sample at once and drops a pending clear; the flag is left alone.
    void Clear() noexcept;

    [[nodiscard]] bool IsClearDeferred() const noexcept { return deferredClear; }
    void SetClearDeferred(bool deferred) noexcept { deferredClear = deferred; }
    [[nodiscard]] bool IsClearPending() const noexcept { return clearPending; }

private:
    void PerformPendingClear() const noexcept
    {
        if (!clearPending)
            return;
        clearPending = false;
        ZeroSamples(samples.GetData(), samples.GetCount(), 1);
    }

    bool deferredClear = false;
    // Mutable: the read-only accessor performs a pending clear, which no reader can observe.
    mutable Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TMemoryCopier> samples;
    bool silent = false;
    mutable bool clearPending = false;
};

// RT: the stream as a dynamic stream when that is its type, else null. One load and compare
// instead of a cast through the virtual base, so that the stream functions read work streams'
// fields inline rather than through the interface. The test compares type information by
// address: should a copy of it exist elsewhere, the stream takes the interface, never the
// wrong fields.
[[nodiscard]] inline const CDynamicAudioStream*
AsDynamicAudioStream(const IAudioStream& stream) noexcept
{
    if (&typeid(stream) != &typeid(CDynamicAudioStream))
        return nullptr;
    // The most derived object is the dynamic stream.
    return static_cast<const CDynamicAudioStream*>(dynamic_cast<const void*>(&stream));
}

[[nodiscard]] inline CDynamicAudioStream* AsDynamicAudioStream(IAudioStream& stream) noexcept
{
    if (&typeid(stream) != &typeid(CDynamicAudioStream))
        return nullptr;
    return static_cast<CDynamicAudioStream*>(dynamic_cast<void*>(&stream));
}

} // namespace Mirren::Audio::DSP
