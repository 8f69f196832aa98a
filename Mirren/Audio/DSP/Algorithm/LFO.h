// The wavetable oscillator of the modulation effects: a power-of-two table of one cycle read with
// linear interpolation at a phase that grows by a fixed increment every sample.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/CircularAudioBuffer.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Algorithm
{

// Built and filled off the audio thread; then owned by one effect, which reads and writes
// increment, offset and phase directly. The phase is reduced only at block boundaries, so inside
// a block it may run past the table size: every read masks its index.
class CLFO
{
public:
    // Not RT: a zeroed table of size rounded up to a power of two (1 gives 2, 3 gives 4); 0 or
    // less gives no table, and then every fill does nothing and every read gives 0.
    explicit CLFO(int32_t size);
    // Not RT: same increment, offset, phase and points, in a table of its own.
    CLFO(const CLFO& other) = default;
    CLFO& operator=(const CLFO&) = delete;
    virtual ~CLFO() = default;

    // Not RT: a sine from minimum to maximum, starting at the midpoint and rising.
    void FillSine(float minimum, float maximum) noexcept;
    // Not RT: a triangle from -1 to 1 in sine phase: peak at N/4, trough at 3N/4.
    void FillTriangle() noexcept;
    // Not RT: any shape, as a function of the normalised phase in [0, 1); null does nothing.
    void FillFunction(double (*function)(double)) noexcept;

    // RT: the table interpolated at position (table points); negative positions and positions
    // past the end wrap. Positions must lie within the int32 range.
    [[nodiscard]] double ValueAt(double position) const noexcept;

    // RT: the value at the phase and offset shifted by shiftSamples of increments (the tempo
    // lock's offset); then the phase moves on by one increment.
    [[nodiscard]] double Step(double shiftSamples) noexcept
    {
        const double position = phase + offset + increment * shiftSamples;
        phase += increment;
        return ValueAt(position);
    }

    // RT: position within the current cycle, in samples, that many samples from now (0 while the
    // oscillator stands still or runs backwards).
    [[nodiscard]] double GetSamplesIntoCycle(double samplesAhead) const noexcept;
    // RT: the same as a fraction of the cycle (0 without a table).
    [[nodiscard]] double GetNormalizedPhase(double samplesAhead) const noexcept;
    // RT: the phase at that fraction of the cycle.
    void SetNormalizedPhase(double fraction) noexcept;
    // RT: the phase reached after that many samples from phase 0 (not reduced).
    void SetPosition(int64_t samples) noexcept;
    // RT: moves the phase on by that many samples and reduces it into the cycle.
    void Advance(int32_t samples) noexcept;
    // RT: reduces the phase into the cycle (keeping its sign).
    void WrapPhase() noexcept;

    [[nodiscard]] int32_t GetSize() const noexcept { return table.GetSize(); }
    [[nodiscard]] int32_t GetMask() const noexcept { return table.GetMask(); }
    [[nodiscard]] const float* GetPoints() const noexcept { return table.GetData(); }

    // Phase advance per sample, in table points: N x rate / sample rate.
    double increment = 0.0;
    // Constant phase offset in table points, added at every read.
    double offset = 0.0;

private:
    CCircularAudioBuffer table;

public:
    // Current phase in table points.
    double phase = 0.0;
};

} // namespace Mirren::Audio::DSP::Algorithm
