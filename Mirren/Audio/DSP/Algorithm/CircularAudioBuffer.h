// A power-of-two table of float samples with a mask and a position that its owner advances:
// the wave table of the LFO and the modulation effects.
#pragma once

#include <cstdint>
#include <memory>

namespace Mirren::Audio::DSP::Algorithm
{

// Sized off the audio thread; the owner then reads and writes data[position & mask]. Owned by
// one effect; not locked.
class CCircularAudioBuffer
{
public:
    // Not RT: a zeroed table of size rounded up to a power of two (nothing for 0 or less).
    explicit CCircularAudioBuffer(int32_t size = 0);
    // Not RT: same size, mask, position and samples.
    CCircularAudioBuffer(const CCircularAudioBuffer& other);
    CCircularAudioBuffer& operator=(const CCircularAudioBuffer&) = delete;
    virtual ~CCircularAudioBuffer() = default;

    // Not RT: a new uncleared table of n rounded up to a power of two (1 gives 2); 0 changes
    // nothing. True when the allocation failed: the size is then set but there is no table.
    [[nodiscard]] bool Allocate(uint32_t n);
    // Not RT: keeps a table of at least n samples; otherwise replaces it as Allocate does.
    [[nodiscard]] bool Reserve(int32_t n);
    // RT: zeroes the table when there is one.
    void Clear() noexcept;

    [[nodiscard]] float* GetData() noexcept { return data.get(); }
    [[nodiscard]] const float* GetData() const noexcept { return data.get(); }
    [[nodiscard]] int32_t GetSize() const noexcept { return size; }
    [[nodiscard]] int32_t GetMask() const noexcept { return mask; }
    [[nodiscard]] int32_t GetPosition() const noexcept { return position; }
    void SetPosition(int32_t newPosition) noexcept { position = newPosition; }

private:
    std::unique_ptr<float[]> data;
    int32_t size = 0;
    int32_t mask = 0;
    int32_t position = 0;
};

} // namespace Mirren::Audio::DSP::Algorithm
