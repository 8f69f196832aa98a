// The signal core of the single-section second-order filters: one coefficient set that every
// channel runs through, with each channel's memories.
#pragma once

#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// The last two inputs and outputs of one channel; the outputs as stored after flushing.
struct BiquadState
{
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

// The owner writes the coefficients (its design) and sizes the memories at set-up; the audio
// thread runs frames through them. Not thread-safe: one owner at a time.
class BiquadFilterProc
{
public:
    // Not RT: channelsCount zeroed memories (none below 1) and zero coefficients, so that a
    // section that was never designed outputs silence.
    explicit BiquadFilterProc(int32_t channelsCount);

    // Not RT: existing memories keep their values, added ones start at zero; the storage is
    // trimmed to the count.
    void SetChannelsCount(int32_t count);
    [[nodiscard]] int32_t GetChannelsCount() const noexcept
    {
        return static_cast<int32_t>(states.size());
    }
    // RT: every channel's memories to zero; the coefficients stay.
    void ClearStates() noexcept;
    // RT: the first GetChannelsCount() samples of frame through the section, in place; the
    // samples beyond are left as they are. An output below 2^-1021 in magnitude is stored and
    // passed on as 0.
    void ProcessFrame(double* frame) noexcept;

    // Shared by every channel.
    Functions::BiquadCoefficients coefficients{0.0, 0.0, 0.0, 0.0, 0.0};

private:
    std::vector<BiquadState> states;
};

} // namespace Mirren::Audio::DSP::Filters
